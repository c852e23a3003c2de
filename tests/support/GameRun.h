#pragma once
// The whole game in this process, as the executable runs it headless: the application object, the headless
// host over the build's packed archive, progress in a folder of the test's. For tests that play the game
// through, kill it, or walk its menus.
#include "app/GameApp.h"
#include "board/BubbleManager.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "screens/GameScene.h"
#include "tests/support/GameWorld.h"

#include <memory>
#include <string>

class GameRun {
public:
    // dataDir holds the progress; a non-empty resources folder is read before the archive (a level table of
    // the test's own, say). Launches at once; the first scene comes from `first`.
    GameRun(const std::string& dataDir, const std::string& resources, GameApp::SceneFactory first, unsigned seed) {
        eng::HostOptions options;
        options.headless = true;
        options.dataDir = dataDir;
        options.resources = resources;
        options.seedSet = true;
        options.seed = seed;
        eng::applyCommonOptions(options, nullptr);
        const std::string zip = PLUMTARN_RESOURCES_ZIP;
        eng::FileUtils::getInstance()->setArchiveDirectory(zip.substr(0, zip.find_last_of('/')));
        GameApp::SetFirstScene(std::move(first));
        // The blink countdown lives as long as the process; each run stands for a fresh process.
        GameScene::s_flashCountdown = 0;
        m_app.reset(new GameApp());
        m_host.reset(new eng::HeadlessHost(options));
        m_launched = m_host->launch(*m_app);
    }
    ~GameRun() {
        eng::Director::destroyInstance();
        m_host.reset();
        m_app.reset();
        GameApp::SetFirstScene(nullptr);
        ReleaseGameWorld();
        eng::setFixedRandomSeed(false, 0);
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    bool launched() const { return m_launched; }
    eng::HeadlessHost& host() { return *m_host; }
    // One frame, drawn or not (drawing every frame of a long run costs more than the game itself); dt < 0 is
    // one frame interval.
    void frame(bool drawn = true, double dt = -1) {
        eng::Director::getInstance()->setDrawsEveryFrame(drawn);
        m_host->frame(dt);
    }

    static eng::Scene* Scene() { return eng::Director::getInstance()->getRunningScene(); }
    static GameScene* Game() {
        eng::Scene* scene = Scene();
        return scene ? dynamic_cast<GameScene*>(scene->getChildByTag(GameScene::kTag)) : nullptr;
    }
    static BubbleManager* Board() {
        GameScene* game = Game();
        return game ? game->m_manager : nullptr;
    }

private:
    std::unique_ptr<GameApp> m_app;
    std::unique_ptr<eng::HeadlessHost> m_host;
    bool m_launched = false;
};
