// The shipped animations ("Boss.SCML", "Ready_Go.scml") pose exactly as recorded: every animation is played
// with the game's fixed step and with a coarse step, and every drawn quad (corners, image, colour) is compared
// with golden/shipped_poses.txt.
//
// To record the golden file anew (only when a change of the shipped poses is intended):
//   PLUMTARN_WRITE_GOLDEN=1 build/tests/animation/test_animation --gtest_filter='GoldenPoses.*'
#include "AnimKit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace animkit;

namespace {

const char* kGoldenPath = PLUMTARN_TEST_SOURCE_DIR "/golden/shipped_poses.txt";

class GoldenPoses : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        eng::FileUtils::getInstance()->setResourceRoot(PLUMTARN_TEST_SOURCE_DIR "/../../resources/Data");
        SprX_Manager::Create();
    }
};

class QuadRecorder : public eng::Renderer {
public:
    std::string text;
    int quads = 0;
    void beginFrame(const eng::Color4B&) override {}
    void endFrame() override {}
    void drawQuad(eng::Texture2D*, const eng::Vertex v[4], const eng::BlendFunc&) override {
        // A quad is a parallelogram: one corner and two edges say it all.
        char line[256];
        std::snprintf(line, sizeof line, " | %.3f %.3f %.3f %.3f %.3f %.3f uv %.4f %.4f c %02x%02x%02x%02x", v[0].pos.x,
                      v[0].pos.y, v[1].pos.x - v[0].pos.x, v[1].pos.y - v[0].pos.y, v[2].pos.x - v[0].pos.x,
                      v[2].pos.y - v[0].pos.y, v[0].uv.x, v[0].uv.y, v[0].color.r, v[0].color.g, v[0].color.b,
                      v[0].color.a);
        text += line;
        ++quads;
    }
    void fillQuad(const eng::Vec2[4], const eng::Color4B&, const eng::BlendFunc&) override {}
    void pushClip(const eng::Rect&) override {}
    void popClip() override {}
};

// Every animation of the file, played from its start with steps of `dt` for `passes` times its length; every
// `stride`-th step is written.
void Record(SpriterNode* node, const char* file, float dt, const char* stepName, float passes, int stride,
            std::string& out) {
    const int animations = node->GetEntity()->animations.Count();
    for (int a = 0; a < animations; ++a) {
        node->Play(a);
        const float length = node->GetEntity()->CurrentAnimation()->length;
        const int steps = int(std::ceil(length * passes / dt));
        for (int step = 0; step <= steps; ++step) {
            if (step > 0) node->update(dt);
            if (step % stride != 0) continue;
            QuadRecorder r;
            node->visit(r, eng::AffineTransform::identity(), 255, eng::Color3B::white());
            out += std::string(file) + " " + node->GetActionName() + " " + stepName + " " + std::to_string(step) +
                " key " + std::to_string(node->CurFrame(a)) + " quads " + std::to_string(r.quads) + r.text + "\n";
        }
    }
}

std::string RecordShipped() {
    std::string out;
    const struct {
        const char* file;
        const char* sheet;
    } files[] = {{"Boss.SCML", "Boss"}, {"Ready_Go.scml", "Ready_Go"}};
    for (const auto& f : files) {
        eng::RefPtr<SpriterNode> node(SprX_Manager::Share()->GetSprX(f.file, f.sheet));
        if (!node || !node->GetEntity()) return "cannot load " + std::string(f.file) + "\n";
        Record(node.get(), f.file, 1.0f / 60, "1/60", 1.6f, 2, out);
        Record(node.get(), f.file, 0.045f, "0.045", 2.2f, 1, out);
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Words equal, numbers within the rounding of the recording.
bool SameLine(const std::string& a, const std::string& b) {
    std::istringstream wa(a), wb(b);
    std::string x, y;
    while (true) {
        bool moreA = bool(wa >> x), moreB = bool(wb >> y);
        if (moreA != moreB) return false;
        if (!moreA) return true;
        if (x == y) continue;
        char* endX = nullptr;
        char* endY = nullptr;
        double vx = std::strtod(x.c_str(), &endX), vy = std::strtod(y.c_str(), &endY);
        if (*endX || *endY || std::fabs(vx - vy) > 0.0025) return false;
    }
}

TEST_F(GoldenPoses, ShippedAnimationsPoseAsRecorded) {
    const std::string now = RecordShipped();
    if (std::getenv("PLUMTARN_WRITE_GOLDEN")) {
        FILE* f = std::fopen(kGoldenPath, "wb");
        ASSERT_NE(f, nullptr) << kGoldenPath;
        std::fwrite(now.data(), 1, now.size(), f);
        std::fclose(f);
        GTEST_SKIP() << "recorded " << kGoldenPath;
    }
    std::ifstream in(kGoldenPath, std::ios::binary);
    ASSERT_TRUE(in) << kGoldenPath;
    std::ostringstream golden;
    golden << in.rdbuf();
    const auto want = Lines(golden.str()), got = Lines(now);
    ASSERT_GT(want.size(), 200u);
    ASSERT_EQ(got.size(), want.size());
    int differences = 0;
    for (size_t i = 0; i < want.size() && differences < 5; ++i) {
        if (SameLine(got[i], want[i])) continue;
        ++differences;
        ADD_FAILURE() << "line " << i + 1 << "\nwant: " << want[i] << "\n got: " << got[i];
    }
}

} // namespace
