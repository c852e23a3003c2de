#include "animation/SprX_Manager.h"

#include "animation/SpriterNode.h"
#include "engine/Sprite.h"

namespace {
SprX_Manager* g_sprX = nullptr;
}

SprX_Manager* SprX_Manager::Create() {
    if (!g_sprX) g_sprX = new SprX_Manager();
    return g_sprX;
}

SprX_Manager* SprX_Manager::Share() { return g_sprX; }

void SprX_Manager::Destroy() {
    delete g_sprX;
    g_sprX = nullptr;
}

SprX_Manager::~SprX_Manager() { Clean(); }

void SprX_Manager::Clean() {
    // Taken out first: a prototype's release must not find itself still listed.
    std::map<std::string, SpriterNode*> old;
    old.swap(prototypes);
    for (auto& entry : old)
        if (entry.second) entry.second->release();
}

SpriterNode* SprX_Manager::GetSprX(const char* file, const char* sheet) {
    if (!file) return nullptr;
    SpriterNode* prototype = nullptr;
    auto it = prototypes.find(file);
    if (it == prototypes.end()) {
        bool frames = sheet && *sheet;
        if (frames) {
            std::string base(sheet);
            // A sheet that cannot be read still lets the file load; its images are then simply not drawn.
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(base + ".plist", base + ".png");
        }
        prototype = new SpriterNode(); // the cache's own reference, never autoreleased
        prototype->useFrameCache = frames;
        if (!prototype->initWithFile(file)) {
            prototype->release();
            return nullptr;
        }
        prototype->setOpacity(255);
        prototypes[file] = prototype;
    } else {
        prototype = it->second;
        if (!prototype) return nullptr;
    }
    return SpriterNode::createFromBase(prototype);
}
