/*
 * Turns an SCML document, or another node's tree, into folders of images and entities of
 * animations, then drives the current entity. Both loading routes empty the old tree, fill folders
 * before entities and end by scheduling updates. After that the engine calls update to advance the
 * entity, and visit followed by draw to render it. Playback and colour calls are forwarded to the
 * current entity and do nothing when the tree is empty.
 */
#include "animation/SpriterNode.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"

#include <tinyxml2.h>

#include <cstring>

using SCMLHelper::Animation;
using SCMLHelper::Entity;
using SCMLHelper::Folder;

// useFrameCache has to be set before loading, because each Folder receives it while it is being
// parsed. Opacity follows loading since setOpacity passes it to the current entity, and PoseNow
// comes last because it copies that opacity into the animation.
SpriterNode* SpriterNode::create(const char* file, bool useFrameCache) {
    SpriterNode* node = eng::createWith<SpriterNode>([&](SpriterNode* n) {
        n->useFrameCache = useFrameCache;
        return n->initWithFile(file);
    });
    if (!node) return nullptr;
    node->setOpacity(255);
    node->PoseNow();
    return node;
}

// The copy takes the base's useFrameCache but not its opacity or timebase: it starts at opacity
// 255 and normal speed, whatever the base is doing.
SpriterNode* SpriterNode::createFromBase(SpriterNode* base) {
    if (!base) return nullptr;
    SpriterNode* node = eng::createWith<SpriterNode>([&](SpriterNode* n) {
        n->useFrameCache = base->useFrameCache;
        return n->initWithBase(base);
    });
    if (!node) return nullptr;
    node->setOpacity(255);
    node->PoseNow();
    return node;
}

// The scheduled flag stops a second unschedule when cleanup has already done it.
SpriterNode::~SpriterNode() {
    // The director may already be gone at process end; it then took every schedule with it.
    if (scheduled && eng::Director::exists()) unscheduleUpdate();
    scheduled = false;
}

// Entities go first because their objects took their sprites from the folders. Resetting the index
// makes GetEntity pick the first entity of whatever is loaded next.
void SpriterNode::ClearTree() {
    entities.Clear();
    folders.Clear();
    currentEntity = 0;
}

void SpriterNode::StartUpdates() {
    scheduleUpdate();
    scheduled = true;
}

// Opacity and blink state live on the entity and must be handed to the animation before it poses.
// An empty tree, or an entity with no current animation, is left alone.
void SpriterNode::PoseNow() {
    Entity* entity = GetEntity();
    if (!entity) return;
    if (Animation* animation = entity->CurrentAnimation()) {
        animation->opacity = entity->opacity;
        animation->blinkOn = entity->blinkOn;
        animation->Pose();
    }
}

// --- loading -----------------------------------------------------------------------------------------------------

bool SpriterNode::initWithFile(const char* path) {
    // A failed read returns before the tree is cleared, so a node that was already loaded keeps
    // its old folders and entities, with the index back at 0.
    currentEntity = 0;
    if (!path) return false;
    auto* files = eng::FileUtils::getInstance();
    unsigned long size = 0;
    unsigned char* data = files->getFileData(files->fullPathForFilename(path).c_str(), "rb", &size);
    if (!data) return false;
    bool ok = initWithData(reinterpret_cast<const char*>(data), size, path);
    // The file buffer belongs to the caller and was allocated as an array. It can go now because
    // the parsed document was local to initWithData.
    delete[] data;
    return ok;
}

// Returns true whatever the bytes hold, so only a null path or an unreadable file makes
// initWithFile fail. Calling it again replaces the earlier tree.
bool SpriterNode::initWithData(const char* data, size_t size, const char* path) {
    ClearTree();
    tinyxml2::XMLDocument doc;
    // A document that does not parse leaves an empty tree: the node loads, plays and draws nothing.
    if (data && size > 0 && doc.Parse(data, size) == tinyxml2::XML_SUCCESS) {
        if (const tinyxml2::XMLElement* root = doc.FirstChildElement("spriter_data")) {
            for (const auto* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
                if (std::strcmp(child->Name(), "folder") == 0) {
                    auto* folder = new Folder();
                    folder->Init(child, useFrameCache);
                    folders.Add(folder);
                } else if (std::strcmp(child->Name(), "entity") == 0) {
                    auto* entity = new Entity();
                    // An entity whose id is missing or not a number gets id 0.
                    int32_t id = 0;
                    int v = 0;
                    if (child->QueryIntAttribute("id", &v) == tinyxml2::XML_SUCCESS) id = v;
                    entity->SetId(id);
                    const char* name = child->Attribute("name");
                    entity->SetName(name ? name : "");
                    // Objects resolve their sprites from the folders read so far. The editor's other children of
                    // an entity (object infos, character maps, variables) are not animations.
                    for (const tinyxml2::XMLNode* a = child->FirstChild(); a; a = a->NextSibling()) {
                        const tinyxml2::XMLElement* e = a->ToElement();
                        if (e && std::strcmp(e->Name(), "animation") != 0) {
                            entity->hasEditorNodes = true;
                            continue;
                        }
                        auto* animation = new Animation();
                        animation->Init(e, this);
                        entity->AddAnimation(animation);
                    }
                    // Runs once per entity, after its last child, when its animation list and
                    // hasEditorNodes are complete.
                    entity->DecideReading();
                    entities.Add(entity);
                }
            }
        }
    }
    fileName = path ? path : "";
    StartUpdates();
    return true;
}

bool SpriterNode::initWithBase(SpriterNode* base) {
    // Copying a node onto itself is refused, because ClearTree would empty the source before it
    // was read.
    if (!base || base == this) return false;
    ClearTree();
    for (int i = 0; i < base->folders.Count(); ++i) {
        auto* folder = new Folder();
        folder->Clone(base->folders.At(i));
        folders.Add(folder);
    }
    // As in parsing, the folders are already in place when each entity's Clone is handed this
    // node.
    for (int i = 0; i < base->entities.Count(); ++i) {
        auto* entity = new Entity();
        entity->Clone(base->entities.At(i), this);
        entities.Add(entity);
    }
    fileName = base->fileName;
    StartUpdates();
    return true;
}

// Positions count from 0 in the order the folders were read; they are not looked up by an id.
const SCMLHelper::File* SpriterNode::getFile(int folder, int file) const {
    const Folder* f = folders.At(folder);
    return f ? f->GetFile(file) : nullptr;
}

eng::Sprite* SpriterNode::getSprite(int folder, int file) const {
    const SCMLHelper::File* record = getFile(folder, file);
    return record ? record->sprite : nullptr;
}

// --- engine-driven -----------------------------------------------------------------------------------------------

void SpriterNode::update(float dt) {
    Entity* entity = GetEntity();
    // The timebase divides the elapsed time, so larger values play slower: with dt 0.02, a
    // timebase of 2 advances the entity by 0.01 and a timebase of 0.5 by 0.04.
    if (!entity) return;
    // A time base of zero (or one that is not a number) holds the animation instead of dividing by it.
    const float step = timebase > 0 ? dt / timebase : 0.0f;
    // A callback may remove this node from the scene; it stays alive until the update has finished.
    retain();
    entity->Update(step);
    release();
}

void SpriterNode::cleanup() {
    if (scheduled) {
        unscheduleUpdate();
        scheduled = false;
    }
    eng::Sprite::cleanup();
}

void SpriterNode::visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld, uint8_t parentOpacity,
                        const eng::Color3B& parentColor) {
    // The parts' own opacity already carries this node's; only what cascades from above is added when drawing.
    m_parentOpacity = parentOpacity;
    eng::Sprite::visit(renderer, parentToWorld, parentOpacity, parentColor);
}

void SpriterNode::draw(eng::Renderer& renderer, const eng::AffineTransform& toWorld) {
    const Entity* entity = GetEntity();
    if (!entity) return;
    if (!flipped) {
        entity->Render(renderer, toWorld, m_parentOpacity, displayedColor());
        return;
    }
    // Negates x in the node's own space before the world transform is applied: a point at (10, 5)
    // is placed as if it were at (-10, 5).
    const eng::AffineTransform mirror{-1, 0, 0, 1, 0, 0};
    entity->Render(renderer, mirror.concat(toWorld), m_parentOpacity, displayedColor());
}

// The entity only receives the value if one is loaded, which is why the create functions call this
// after loading.
void SpriterNode::setOpacity(uint8_t opacity) {
    if (Entity* entity = GetEntity()) entity->setOpacity(opacity);
    // Kept in step so that fades that start from the current opacity read the right one.
    eng::Sprite::setOpacity(opacity);
}

void SpriterNode::setFlipX(bool flag) {
    if (flag == flipped) return;
    flipped = flag;
    eng::Sprite::setFlipX(flag);
}

// --- playback ----------------------------------------------------------------------------------------------------

template <class F>
void SpriterNode::Playing(F play) {
    // Shared by all the Play calls. The depth is 0 outside any play, so with a limit of 8 a ninth
    // play nested inside eight others returns without effect.
    Entity* entity = GetEntity();
    if (!entity || m_playDepth >= kMaxNestedPlays) return;
    ++m_playDepth;
    retain(); // a callback fired by the restart may remove this node
    play(entity);
    // The depth is restored before release, because release may drop the last reference and
    // destroy this node.
    --m_playDepth;
    release();
}

void SpriterNode::Play(int index) {
    Playing([index](Entity* e) { e->PlayAnimation(index); });
}

void SpriterNode::Play(const char* name) {
    Playing([name](Entity* e) { e->PlayAnimation(name); });
}

void SpriterNode::Play(const char* name, bool loop) {
    Playing([name, loop](Entity* e) { e->PlayAnimation(name, loop); });
}

void SpriterNode::PlayNext() {
    Playing([](Entity* e) { e->NextAnimation(); });
}

// Leaves the entity's own advance out of it, so the timebase has no influence here; seconds goes
// to the animation as given.
void SpriterNode::PoseAt(float seconds) {
    Entity* entity = GetEntity();
    Animation* animation = entity ? entity->CurrentAnimation() : nullptr;
    if (!animation) return;
    animation->opacity = entity->opacity;
    animation->blinkOn = entity->blinkOn;
    animation->PoseAt(seconds);
}

std::string SpriterNode::GetActionName() const {
    const Entity* entity = GetEntity();
    return entity ? entity->GetActionName() : std::string();
}

// Gives -1 when there is no entity.
int SpriterNode::CurFrame(int index) const {
    const Entity* entity = GetEntity();
    return entity ? entity->CurFrame(index) : -1;
}

// A node with an empty tree never reports that it has finished, so code that waits for the end
// must not rely on this alone.
bool SpriterNode::Finish() const {
    const Entity* entity = GetEntity();
    return entity && entity->Finish();
}

void SpriterNode::Blink(float duration, float interval) {
    if (Entity* entity = GetEntity()) entity->SetColorAction(duration, interval);
}

void SpriterNode::BlinkReset() {
    if (Entity* entity = GetEntity()) entity->SetColorReset();
}

void SpriterNode::SetRGBColor(const eng::Color3B& color) {
    if (Entity* entity = GetEntity()) entity->SetRGBColor(color);
}

void SpriterNode::SetBlend() {
    if (Entity* entity = GetEntity()) entity->SetBlend();
}

// Callbacks are registered on the current entity, not on the node, so they must be set after
// loading; with no entity the call is dropped. The same holds for the two setters below.
void SpriterNode::SetCallbackFunc(AnimationCallback fn, void* a, void* b) {
    if (Entity* entity = GetEntity()) entity->SetCallbackFunc(fn, a, b);
}

void SpriterNode::SetTimeCallbackFunc(AnimationCallback fn, float time, void* a, void* b) {
    if (Entity* entity = GetEntity()) entity->SetTimeCallbackFunc(fn, time, a, b);
}

void SpriterNode::SetActionEndCallbackFunc(AnimationCallback fn, void* a, void* b) {
    if (Entity* entity = GetEntity()) entity->SetActionEndCallbackFunc(fn, a, b);
}
