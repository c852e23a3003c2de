// plumtarn: the desktop executable. Opens a window, or runs headless (--headless, or when no display can be
// opened), and runs the game.
#include "app/GameApp.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "engine/Layer.h"
#include "engine/backend/headless/HeadlessHost.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    eng::HostOptions options;
    std::string error;
    bool help = false;
    const std::string gameHelp;
    if (!eng::parseHostOptions(argc, argv, {}, options, error, help)) {
        std::fprintf(stderr, "plumtarn: %s\n%s\n", error.c_str(), eng::hostUsage(argv[0], gameHelp).c_str());
        return 2;
    }
    if (help) {
        std::printf("%s\n", eng::hostUsage(argv[0], gameHelp).c_str());
        return 0;
    }
    eng::applyCommonOptions(options, argv[0]);

    int status = 0;
    {
        GameApp app;
        std::unique_ptr<eng::Host> host;
        if (!options.headless) {
            host = eng::createWindowHost(options, error);
            if (!host) {
                // No display: show what the game does anyway.
                if (options.screenshot.empty()) options.screenshot = "plumtarn-demo.png";
                if (options.frames < 0 && options.script.empty()) options.frames = 600;
                std::printf("plumtarn: no display available (%s); running a %ld-frame headless demo, screenshot: %s\n",
                            error.c_str(), options.frames, options.screenshot.c_str());
            }
        }
        if (!host) host.reset(new eng::HeadlessHost(options));
        status = host->run(app);
        eng::Director::destroyInstance();
    }
    return status;
}
