#pragma once
// The engine's part of the one reset between tests is the engine's own releaseEngineWorld
// (engine/EngineWorld.h). A test of the engine alone ends with it; the game's tests end with ReleaseGameWorld
// (GameWorld.h), which runs it too. The kits reach the engine's singletons through the headers below.
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EngineWorld.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

inline void ReleaseEngineWorld() { eng::releaseEngineWorld(); }
