/*
 * Gives scenes and layers the window's size, keeps a layer's input registrations in step with its
 * flags, and draws layers of one colour. The enabling setters record the flag and touch a
 * dispatcher only while the layer runs. onEnter registers for whatever is enabled by then, and
 * onExit withdraws from all three dispatchers but leaves the flags, so entering again restores the
 * same input.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace eng {

Scene* Scene::create() { return createNode<Scene>(); }

bool Scene::init() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer* Layer::create() { return createNode<Layer>(); }

bool Layer::init() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::~Layer() {
    // Asks first, because the director may already be gone when the last layers are destroyed.
    if (!Director::exists()) return;
    Director* d = Director::getInstance();
    d->getTouchDispatcher()->removeDelegate(this);
    d->getKeypadDispatcher()->removeDelegate(this);
    d->getAccelerometer()->removeDelegate(this);
}

void Layer::registerWithTouchDispatcher() {
    // Priority and swallowing are handed over here, so set them before the layer enters or before
    // touch is enabled on a running layer.
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
}

void Layer::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    // Outside the running state the flag is enough, since onEnter registers from it; registering
    // here as well would add the layer twice.
    if (!m_running) return;
    if (enabled) {
        registerWithTouchDispatcher();
    } else {
        Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (m_keypadEnabled == enabled) return;
    m_keypadEnabled = enabled;
    if (!m_running) return;
    if (enabled) {
        Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
    } else {
        Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
    }
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (m_accelerometerEnabled == enabled) return;
    m_accelerometerEnabled = enabled;
    if (!m_running) return;
    if (enabled) {
        Director::getInstance()->getAccelerometer()->addDelegate(this);
    } else {
        Director::getInstance()->getAccelerometer()->removeDelegate(this);
    }
}

void Layer::onEnter() {
    Director* d = Director::getInstance();
    // Goes through the virtual method, so a subclass can register in its own way.
    if (m_touchEnabled) registerWithTouchDispatcher();
    if (m_keypadEnabled) d->getKeypadDispatcher()->addDelegate(this);
    if (m_accelerometerEnabled) d->getAccelerometer()->addDelegate(this);
    Node::onEnter();
}

void Layer::onExit() {
    Director* d = Director::getInstance();
    // Removal ignores the flags, so the dispatchers must accept a delegate that was never added or
    // is already removed.
    d->getTouchDispatcher()->removeDelegate(this);
    d->getKeypadDispatcher()->removeDelegate(this);
    d->getAccelerometer()->removeDelegate(this);
    Node::onExit();
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createWith<LayerColor>(&LayerColor::initWithColor, color, width, height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Must come first: it sets the window's size, which the next line replaces.
    Layer::init();
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    // Alpha becomes the node's opacity, so draw picks up later fades through displayedOpacity.
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& toWorld) {
    const Size& s = getContentSize();
    // The corners go row by row, not around the edge: for 200 by 100 they are (0, 0), (200, 0),
    // (0, 100), (200, 100).
    Vec2 corners[4] = {toWorld.apply({0, 0}), toWorld.apply({s.width, 0}), toWorld.apply({0, s.height}),
                       toWorld.apply({s.width, s.height})};
    const Color3B& c = displayedColor();
    renderer.fillQuad(corners, Color4B(c.r, c.g, c.b, displayedOpacity()), m_blend);
}

} // namespace eng
