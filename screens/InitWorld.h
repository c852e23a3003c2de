#pragma once
// The splash: the maker's logo on white for about three seconds. While the logo is held it makes what the
// menus and the game need and the launch did not (animation cache, preloaded sounds, the player's progress),
// then hands over to the title screen. Shown once per run.
#include "engine/Layer.h"

namespace eng {
class Node;
class Ref;
class Scene;
} // namespace eng

class InitWorld : public eng::Layer {
public:
    static constexpr int kBackgroundTag = 0;
    static constexpr int kLogoTag = 1;
    static constexpr float kFadeTime = 0.5f;
    static constexpr float kHoldTime = 2.0f;

    // A scene holding the splash; the scene alone when the splash cannot be set up.
    static eng::Scene* scene();

    bool init() override;
    void cleanup() override;

    // Lays the splash out afresh and starts its timeline.
    void ResetMenu();
    // The hold is over: make the process-wide objects, then fade out.
    void menuCallbackNext(eng::Node* sender);
    // The title screen replaces the splash, with no transition.
    void menuNextScene(eng::Node* sender);
};
