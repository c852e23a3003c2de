#pragma once
// The application object: brings the game up (view, resources, language, timing) and follows the
// application through the background and back.
#include "engine/Application.h"
#include "engine/Types.h"

#include <functional>

namespace eng {
class Scene;
}

class GameApp : public eng::Application {
public:
    GameApp();
    ~GameApp() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The design area for a window of w × h points: 640 wide and as tall as the screen's shape asks (at least
    // 1136), or 1136 tall and up to 768 wide on squatter screens.
    static eng::Size DesignSizeFor(float w, float h);

    // The scene the launch ends with, made by the screens above this layer: the executable sets it (the splash,
    // or the level of the desktop's --level). Without one the game opens on an empty scene.
    using SceneFactory = std::function<eng::Scene*()>;
    static void SetFirstScene(SceneFactory factory);
};
