#pragma once
// The browser host: the page's canvas with a WebGL 1 context drawn by the OpenGL ES renderer, the browser's
// animation frames driving the director with their measured times, touch and mouse as one finger in design
// points, Escape/Backspace as the back key, device motion and orientation as tilt and shake, the page hidden
// or shown as background and foreground, Web Audio sound, and the writable folder kept in the browser's
// IndexedDB. The page's script (web_host.js, loaded before the program) does what only JavaScript can.
#include "engine/Host.h"

#include <functional>
#include <memory>

namespace eng {

class Application;

// After every frame: the game looks at what it shows (to tell the page a level's outcome, say).
using AfterFrameHook = std::function<void()>;

// A host for the canvas "#canvas" of the page. With options.script, the script's input drives the run as it
// drives a headless one, frame by frame at the script's frame times, and its screenshot lines keep the frame's
// picture for the page (web_host.js: screenshots). With steadyFrames every animation frame takes one frame
// interval, as in a headless run, whatever time it measured: a seeded run then repeats a headless one exactly.
std::unique_ptr<Host> createWebHost(const HostOptions& options, bool steadyFrames, AfterFrameHook afterFrame);

} // namespace eng
