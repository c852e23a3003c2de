#pragma once
// The desktop host: an SDL2 window with SDL_mixer sound.
#include "engine/Host.h"

#include <memory>
#include <string>

namespace eng {

// The window host; null (with the reason) when no display can be opened.
std::unique_ptr<Host> createWindowHost(const HostOptions& options, std::string& error);

} // namespace eng
