#pragma once
// Starting one level directly, without the menus (the desktop's --level flag), the outcome of a run as a
// small JSON object (its --report flag), and the reset that lets one process play game after game.
#include <string>

namespace eng {
class Scene;
}

// A scene holding the game layer (tag 888) and its HUD (tag 889) of level `level` (1-based) over the title
// screen's sky and land, with the level's music; it opens on the level's rules card. It first makes
// what the splash screen would have made: the player's progress (restored from the store), the animation
// cache and the preloaded sounds. Call it once the application has launched (the level table is loaded).
eng::Scene* CreateLevelScene(int level);

// The board's counters as the last game layer left them: level, result, score, birds on the board, freed
// birds and target, star birds left, goal type, time limit and time played, boss hit points, chains burst
// and the longest of them, frames run.
// {"level":0,...,"result":"none"} when no level has run.
std::string LevelReportJson();

// Releases everything the process keeps of a game: the director, the caches, the store and the progress, the
// level table, the language, the sound settings, the engine's instances, the bridge's values, the scene
// factories, the seed, the last report. The next game in this process then starts as a new process would
// (the lab's many runs in one process, every test). Call it once the host and the application object are gone;
// safe when nothing was made.
void ReleaseGameWorld();
