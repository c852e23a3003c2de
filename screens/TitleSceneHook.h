#pragma once
// How the game screen leaves for the title screen without depending on the title code: the title code (or the
// application) registers the maker of its scene once; "back to menu" asks for a fresh one each time.
#include <functional>

namespace eng {
class Scene;
}

using TitleSceneFactory = std::function<eng::Scene*()>;

// Null (or never set): leaving the game screen builds StartLayer::scene() itself.
void SetTitleSceneFactory(TitleSceneFactory factory);
// A fresh title scene, or null when no maker is registered.
eng::Scene* CreateTitleScene();
