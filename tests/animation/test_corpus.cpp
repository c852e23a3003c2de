// Every file of the fuzzing seed corpus (our SCML content and fixtures) loads, copies, plays and draws.
#include "AnimKit.h"

#include <algorithm>

using namespace animkit;

namespace {

class CorpusTest : public AnimTest {};

TEST_F(CorpusTest, EverySeedLoadsPlaysAndDraws) {
    std::vector<std::string> files;
    if (DIR* d = opendir(PLUMTARN_SCML_CORPUS)) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') files.push_back(std::string(PLUMTARN_SCML_CORPUS) + "/" + e->d_name);
        closedir(d);
    }
    // readdir promises no order; sorting makes repeated runs take the files in the same sequence.
    std::sort(files.begin(), files.end());
    // A missing or empty folder fails here instead of passing with nothing tested.
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        SCOPED_TRACE(path);
        eng::RefPtr<SpriterNode> node(SpriterNode::create(path.c_str(), true));
        ASSERT_TRUE(node);
        eng::RefPtr<SpriterNode> copy(SpriterNode::createFromBase(node.get()));
        ASSERT_TRUE(copy);
        for (SpriterNode* n : {node.get(), copy.get()}) {
            // A node without an entity counts as zero animations, so such a file is checked for
            // loading and copying alone.
            const int animations = n->GetEntity() ? n->GetEntity()->animations.Count() : 0;
            for (int a = 0; a < animations; ++a) {
                n->Play(a);
                // Twenty steps of 1/15 s cover about 1.33 s, enough to pass the end of a 1000 ms
                // animation.
                for (int i = 0; i < 20; ++i) {
                    n->update(1.0f / 15);
                    Draw(n);
                }
            }
        }
    }
}

} // namespace
