#pragma once
// The one release of everything the engine keeps in the process: the director and its scenes, the sprite-frame,
// texture and font caches, the release pool, the view, the file utility, the notification centre, the audio, the
// application's identity and language, the message box handler, the fixed seed.
// What starts after it in the same process starts as in a new one (the next test, the lab's next run). Safe to
// call when nothing was made. The game's ReleaseGameWorld releases its own part first and then this.
namespace eng {

void releaseEngineWorld();

} // namespace eng
