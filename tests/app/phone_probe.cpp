// The phone tests' look into the game (com.Velmora.engine.PhoneProbe): what the Java test host cannot see
// through the native entry points. It links the library under test, so it reads the one game of the process:
// which card is up, where a button or a chain of birds is in surface pixels (where a finger lands), the board's
// score and chain, the language and folder the game chose. It changes nothing.
#include "data/LocalizedString.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "screens/GameScene.h"
#include "screens/ScreenView.h"
#include "screens/StartLayer.h"

#include <jni.h>

#include <string>
#include <vector>

namespace {

// A design point (y up) as a surface pixel (y down).
eng::Vec2 ToPixel(const eng::Vec2& design) {
    const eng::View* view = eng::View::getInstance();
    const eng::Rect& port = view->getViewport();
    return {port.getMinX() + design.x * view->getScaleX(),
            view->getFrameSize().height - (port.getMinY() + design.y * view->getScaleY())};
}

jfloatArray Floats(JNIEnv* env, const std::vector<float>& values) {
    if (values.empty()) return nullptr;
    jfloatArray out = env->NewFloatArray(static_cast<jsize>(values.size()));
    if (out) env->SetFloatArrayRegion(out, 0, static_cast<jsize>(values.size()), values.data());
    return out;
}

jfloatArray Point(JNIEnv* env, const eng::Vec2& design) {
    const eng::Vec2 p = ToPixel(design);
    return Floats(env, {p.x, p.y});
}

GameScene* Game() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<GameScene*>(scene->getChildByTag(GameScene::kTag)) : nullptr;
}

// The first node with this tag under `node`, nearest first.
eng::Node* FindTag(eng::Node* node, int tag) {
    for (eng::Node* child : node->getChildren())
        if (child->getTag() == tag) return child;
    for (eng::Node* child : node->getChildren())
        if (eng::Node* found = FindTag(child, tag)) return found;
    return nullptr;
}

// Extends a path of same-coloured touching birds to n birds, depth first.
bool Extend(const BoardSeen& board, std::vector<const BirdSeen*>& path, size_t n) {
    if (path.size() == n) return true;
    const BirdSeen* tail = path.back();
    const float reach = board.birdRadius * 2.2f;
    for (const BirdSeen& b : board.birds) {
        if (b.waiting || b.colour != tail->colour) continue;
        if ((b.position - tail->position).length() > reach) continue;
        bool used = false;
        for (const BirdSeen* p : path) used = used || p == &b;
        if (used) continue;
        path.push_back(&b);
        if (Extend(board, path, n)) return true;
        path.pop_back();
    }
    return false;
}

} // namespace

extern "C" {

// "none" (no game screen), "rules", "countdown", "playing", "paused" or "result".
JNIEXPORT jstring JNICALL Java_com_Velmora_engine_PhoneProbe_card(JNIEnv* env, jclass) {
    return env->NewStringUTF(CardName(SeeScreen().card));
}

// The centre of the title's button with this tag, or of the rules card's play button for -1; null unless it is
// on the screen and answers.
JNIEXPORT jfloatArray JNICALL Java_com_Velmora_engine_PhoneProbe_button(JNIEnv* env, jclass, jint tag) {
    if (tag == -1) {
        const ScreenSeen screen = SeeScreen();
        return screen.play.shown && screen.play.enabled ? Point(env, screen.play.at) : nullptr;
    }
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren()) {
        auto* title = dynamic_cast<StartLayer*>(child);
        auto* menu = title ? dynamic_cast<eng::Menu*>(title->getChildByTag(StartLayer::kMainMenuTag)) : nullptr;
        eng::Node* button = menu && menu->isEnabled() ? FindTag(menu, tag) : nullptr;
        if (!button) continue;
        const eng::Size& size = button->getContentSize();
        return Point(env, button->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
    }
    return nullptr;
}

// n birds of one colour, each touching the one before, in surface pixels (x, y, x, y, ...); null when the board
// has no such chain.
JNIEXPORT jfloatArray JNICALL Java_com_Velmora_engine_PhoneProbe_chain(JNIEnv* env, jclass, jint n) {
    const BoardSeen board = SeeScreen().board;
    for (const BirdSeen& first : board.birds) {
        if (first.waiting) continue;
        std::vector<const BirdSeen*> path{&first};
        if (!Extend(board, path, static_cast<size_t>(n))) continue;
        std::vector<float> out;
        for (const BirdSeen* b : path) {
            const eng::Vec2 p = ToPixel(b->position);
            out.push_back(p.x);
            out.push_back(p.y);
        }
        return Floats(env, out);
    }
    return nullptr;
}

// The birds linked now (tinted, on the chain line).
JNIEXPORT jint JNICALL Java_com_Velmora_engine_PhoneProbe_linked(JNIEnv*, jclass) {
    return static_cast<jint>(SeeScreen().board.chain.size());
}

JNIEXPORT jint JNICALL Java_com_Velmora_engine_PhoneProbe_birds(JNIEnv*, jclass) {
    return static_cast<jint>(SeeScreen().board.birds.size());
}

JNIEXPORT jint JNICALL Java_com_Velmora_engine_PhoneProbe_score(JNIEnv*, jclass) {
    GameScene* game = Game();
    return game && game->m_manager ? game->m_manager->m_score : -1;
}

// The language folder the game reads its texts from ("EN", "TW", ...).
JNIEXPORT jstring JNICALL Java_com_Velmora_engine_PhoneProbe_languageFolder(JNIEnv* env, jclass) {
    const char* folder = LocalizedString::Share()->GetResourcesPath();
    return env->NewStringUTF(folder ? folder : "");
}

JNIEXPORT jstring JNICALL Java_com_Velmora_engine_PhoneProbe_writablePath(JNIEnv* env, jclass) {
    return env->NewStringUTF(eng::FileUtils::getInstance()->getWritablePath().c_str());
}

// Before the first native init: every random seeding uses seed, so a run repeats.
JNIEXPORT void JNICALL Java_com_Velmora_engine_PhoneProbe_seed(JNIEnv*, jclass, jint seed) {
    eng::setFixedRandomSeed(true, static_cast<unsigned>(seed));
}

JNIEXPORT jlong JNICALL Java_com_Velmora_engine_PhoneProbe_steps(JNIEnv*, jclass) {
    return static_cast<jlong>(eng::Director::getInstance()->getStepCount());
}

JNIEXPORT jlong JNICALL Java_com_Velmora_engine_PhoneProbe_framesRun(JNIEnv*, jclass) {
    return static_cast<jlong>(eng::Director::getInstance()->getFrameCount());
}

} // extern "C"
