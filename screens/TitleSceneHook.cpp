/*
 * Holds one replaceable scene maker for the whole program and calls it for each title scene
 * requested.
 */
#include "screens/TitleSceneHook.h"

namespace {
TitleSceneFactory& TitleFactory() {
    static TitleSceneFactory factory;
    return factory;
}
} // namespace

void SetTitleSceneFactory(TitleSceneFactory factory) { TitleFactory() = std::move(factory); }

eng::Scene* CreateTitleScene() { return TitleFactory() ? TitleFactory()() : nullptr; }
