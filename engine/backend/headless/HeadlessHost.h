#pragma once
// The headless host: no window and no audio device. It draws into an offscreen surface (real pixels for
// screenshots), records audio calls, message boxes and the links the game would open, takes input from a script
// or from a test, and advances exactly one frame interval per frame unless told otherwise.
#include "engine/Host.h"
#include "engine/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Application;
class RecordingAudioBackend;
class SdlRenderer;
class Touch;

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(const HostOptions& options);
    ~HeadlessHost() override;

    // Sets up view and audio, then launches the application. False when the script cannot be read.
    bool launch(Application& app);
    // One frame; dt < 0 means the script's "dt" for this frame, else one frame interval. Script events of this
    // frame come first, then the before-frame hook (Host::setBeforeFrame).
    void frame(double dt = -1);
    int run(Application& app) override;

    // Input in design points, as a finger would give it.
    void touchDown(float x, float y);
    void touchMove(float x, float y);
    void touchUp(float x, float y);
    void keyBack();
    void keyMenu();
    void accelerate(double x, double y);
    void enterBackground();
    void enterForeground();

    bool screenshot(const std::string& path);
    long framesRun() const { return m_frames; }
    const std::vector<std::string>& messageBoxes() const { return m_messages; }
    const std::vector<std::string>& links() const { return m_links; }
    RecordingAudioBackend* audio() const { return m_audio; }
    // The offscreen surface's renderer, made (and given to the director) on the first call; null when no surface
    // can be made (error() says why).
    SdlRenderer* renderer();
    const std::string& error() const { return m_error; }

private:
    void apply(const ScriptEvent& e);

    HostOptions m_options;
    Application* m_app = nullptr;
    std::unique_ptr<SdlRenderer> m_renderer;
    RecordingAudioBackend* m_audio = nullptr;
    std::vector<ScriptEvent> m_script;
    size_t m_nextEvent = 0;
    long m_frames = 0;
    bool m_quit = false;
    bool m_launchRefused = false;
    bool m_inBackground = false;
    std::unique_ptr<Touch> m_touch;
    struct Tilt {
        double x, y;
    };
    std::unique_ptr<Tilt> m_tilt; // the held reading of "tilt", if any
    std::vector<std::string> m_messages;
    std::vector<std::string> m_links;
    std::string m_error;
};

} // namespace eng
