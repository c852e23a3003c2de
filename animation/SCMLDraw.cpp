// Drawing: the posed sprites of the current mainline key, each in the node's space, tinted (red while a blink
// shows) and blended as the animation asks. Reading the records is in SCMLHelper.cpp, posing them in
// SCMLPose.cpp.
#include "animation/SCMLHelper.h"

#include "animation/SCMLParts.h"
#include "engine/Sprite.h"

namespace SCMLHelper {

void Animation::Render(eng::Renderer& renderer, const eng::AffineTransform& toWorld, uint8_t parentOpacity,
                       const eng::Color3B& parentColor) const {
    if (!mainline) return;
    if (followTimelines) RenderTimelines(renderer, toWorld, parentOpacity, parentColor);
    else RenderPairs(renderer, toWorld, parentOpacity, parentColor);
}

void Animation::RenderTimelines(eng::Renderer& renderer, const eng::AffineTransform& toWorld, uint8_t parentOpacity,
                                const eng::Color3B& parentColor) const {
    const Key* key = mainline->GetKeyframe(currentKey);
    if (!key) return;
    // Each object's pose goes onto its sprite just before it is drawn, so objects that show the same image
    // each appear with their own.
    for (int i = 0; i < key->GetObjectRefCount(); ++i) {
        const ObjectRef* ref = key->GetObjectRef(i);
        if (!ref->posed || !ref->sprite) continue;
        eng::Sprite* s = ref->sprite;
        s->setPosition(eng::Vec2(offset.x + ref->world.x / g_fSpriterScale, offset.y + ref->world.y / g_fSpriterScale));
        s->setRotation(-ref->world.angle);
        s->setScaleX(ref->world.scale_x);
        s->setScaleY(ref->world.scale_y);
        s->setOpacity(ToOpacity(ref->world.a * opacity));
        s->setAnchorPoint(ref->pivot);
        s->setColor(blinkOn ? eng::Color3B::red() : color);
        if (blend) s->setBlendFunc(eng::BlendFunc::additive());
        s->visit(renderer, toWorld, parentOpacity, parentColor);
    }
}

void Animation::RenderPairs(eng::Renderer& renderer, const eng::AffineTransform& toWorld, uint8_t parentOpacity,
                            const eng::Color3B& parentColor) const {
    const Key* key = mainline->GetKeyframe(currentKey);
    if (!key) return;
    for (int i = 0; i < key->GetObjectRefCount(); ++i) {
        const Object* object = FirstObject(key->GetObjectRef(i));
        if (!object || !object->sprite) continue;
        eng::Sprite* s = object->sprite;
        s->setColor(blinkOn ? eng::Color3B::red() : color);
        if (blend) s->setBlendFunc(eng::BlendFunc::additive());
        s->visit(renderer, toWorld, parentOpacity, parentColor);
    }
}

void Entity::Render(eng::Renderer& renderer, const eng::AffineTransform& toWorld, uint8_t parentOpacity,
                    const eng::Color3B& parentColor) const {
    if (const Animation* animation = CurrentAnimation())
        animation->Render(renderer, toWorld, parentOpacity, parentColor);
}

} // namespace SCMLHelper
