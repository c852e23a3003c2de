#pragma once
// Scenes are the roots of what is shown; layers are full-screen nodes that can take touches, keys and tilt.
#include "engine/Node.h"
#include "engine/Touch.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

class Layer : public Node, public TouchDelegate, public KeypadDelegate, public AccelerometerDelegate {
public:
    static Layer* create();
    bool init() override;
    ~Layer() override;

    // Touch handling uses the targeted dispatcher; a layer registers itself with registerWithTouchDispatcher.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    virtual void registerWithTouchDispatcher();
    void setTouchPriority(int priority) { m_touchPriority = priority; }
    int getTouchPriority() const { return m_touchPriority; }
    void setSwallowsTouches(bool swallows) { m_swallowsTouches = swallows; }

    virtual void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return m_accelerometerEnabled; }

    void onEnter() override;
    void onExit() override;

protected:
    bool m_touchEnabled = false;
    bool m_keypadEnabled = false;
    bool m_accelerometerEnabled = false;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& toWorld) override;
    void setBlendFunc(const BlendFunc& b) { m_blend = b; }

private:
    BlendFunc m_blend = BlendFunc::alphaNonPremultiplied();
};

} // namespace eng
