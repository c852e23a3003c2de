/*
 * Turns sprite-sheet plists into named texture rectangles and draws them as textured quads.
 * Loading a file settles the texture's name, gets the texture from the texture cache and hands
 * both text and texture to the parser, which registers one frame per entry. The sprite
 * initialisers that take a file, texture, name or frame lead to setSpriteFrame(), which also sets
 * the content size, and draw() gets its corners and texture coordinates from quadGeometry().
 * Ownership is by reference count: a frame retains its texture, while the cache and each sprite
 * retain their frames.
 */
#include "engine/Sprite.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

// --- frames ----------------------------------------------------------------------------------------------------

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* f = new SpriteFrame();
    f->m_texture = texture;
    if (texture) texture->retain();
    f->m_rect = rect;
    f->m_rotated = rotated;
    f->m_offset = offset;
    f->m_originalSize = originalSize;
    // The caller gets no reference of its own and must retain the frame to keep it.
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    // A plain rectangle counts as untrimmed: no offset, and the original size is the rectangle's
    // own.
    return create(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame::~SpriteFrame() {
    if (m_texture) m_texture->release();
}

// --- plist parsing ---------------------------------------------------------------------------------------------

namespace {

SpriteFrameCache* g_frameCache = nullptr;

// "{{x,y},{w,h}}", "{x,y}": the numbers in order.
int parseNumbers(const char* text, float* out, int max) {
    // "{{2,3},{10,20}}" fills out with 2, 3, 10, 20 and returns 4. Slots without a number keep
    // what the caller put there, so callers set them to 0 first.
    int n = 0;
    const char* p = text ? text : "";
    while (*p && n < max) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            out[n++] = std::strtof(p, &end);
            // A lone sign or dot converts to 0 and leaves end at p. Without the break the same
            // character would fill the remaining slots with zeros.
            if (end == p) break;
            p = end;
        } else {
            ++p;
        }
    }
    return n;
}

// A plist <dict> as key → element of its value.
std::map<std::string, const tinyxml2::XMLElement*> readDict(const tinyxml2::XMLElement* dict) {
    // Keys and values alternate as siblings. The map points into the XML document and is valid
    // only as long as that document lives; when a key occurs twice, the later value wins.
    std::map<std::string, const tinyxml2::XMLElement*> out;
    if (!dict) return out;
    for (const auto* e = dict->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "key") != 0 || !e->GetText()) continue;
        const auto* value = e->NextSiblingElement();
        if (!value) break;
        out[e->GetText()] = value;
        // Stepping onto the value makes the loop's own step land on the next key.
        e = value;
    }
    return out;
}

// Null stands both for a missing key and for an element without text.
const char* textOf(const std::map<std::string, const tinyxml2::XMLElement*>& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end() || !it->second->GetText()) return nullptr;
    return it->second->GetText();
}

float numberOf(const std::map<std::string, const tinyxml2::XMLElement*>& d, const char* key) {
    const char* t = textOf(d, key);
    return t ? std::strtof(t, nullptr) : 0.0f;
}

// Plist booleans are empty elements, <true/> or <false/>, so the element's name is the value and
// textOf() cannot read it.
bool boolOf(const std::map<std::string, const tinyxml2::XMLElement*>& d, const char* key) {
    auto it = d.find(key);
    return it != d.end() && std::strcmp(it->second->Name(), "true") == 0;
}

// Keeps the slash: "ui/sheet.plist" gives "ui/", and a bare file name gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_frameCache) g_frameCache = new SpriteFrameCache();
    return g_frameCache;
}

// The destructor releases the cached frames; the next getInstance() starts with an empty cache.
void SpriteFrameCache::destroyInstance() {
    delete g_frameCache;
    g_frameCache = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return addSpriteFramesWithFile(plist, ""); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    // The plist's path alone decides, so a second call with another texture file returns true and
    // changes nothing.
    if (m_loadedFiles.count(plist)) return true;
    bool ok = false;
    std::string text = FileUtils::getInstance()->getContents(plist, &ok);
    if (!ok) {
        debugLog("SpriteFrameCache: cannot read %s", plist.c_str());
        return false;
    }
    std::string texName = textureFile;
    if (texName.empty()) {
        tinyxml2::XMLDocument doc;
        // A parse error is not reported here: the name falls back to the .png one, and the parse
        // in addSpriteFramesWithData() returns false for the same text.
        if (doc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS) {
            auto root = readDict(doc.RootElement() ? doc.RootElement()->FirstChildElement("dict") : nullptr);
            auto meta = root.find("metadata");
            if (meta != root.end()) {
                auto m = readDict(meta->second);
                if (const char* t = textOf(m, "textureFileName")) texName = t;
                else if (const char* r = textOf(m, "realTextureFileName")) texName = r;
            }
        }
        // "ui/sheet.plist" gives "ui/sheet.png". This name already has its folder, so only a name
        // read from the plist gets the folder put in front.
        if (texName.empty()) {
            auto dot = plist.find_last_of('.');
            texName = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
        } else {
            // The plist names its texture relative to its own folder.
            texName = folderOf(plist) + texName;
        }
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texName);
    if (!texture) return false;
    if (!addSpriteFramesWithData(text, texture)) return false;
    // Recorded only after success, so a failed load can be tried again.
    m_loadedFiles[plist] = true;
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithData(const std::string& plistText, Texture2D* texture) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(plistText.data(), plistText.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) return false;
    auto root = readDict(doc.RootElement()->FirstChildElement("dict"));
    auto framesIt = root.find("frames");
    if (framesIt == root.end()) return false;
    // A sheet without metadata or without a format entry is read as format 0.
    int format = 0;
    auto metaIt = root.find("metadata");
    if (metaIt != root.end()) {
        // Formats are small whole numbers; anything else (3e9, inf, nan) is an unknown one, not an int.
        const float number = numberOf(readDict(metaIt->second), "format");
        format = number > -1 && number < 100 ? static_cast<int>(number) : -1;
    }

    const auto* frames = framesIt->second;
    for (const auto* e = frames->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "key") != 0 || !e->GetText()) continue;
        const auto* value = e->NextSiblingElement("dict");
        if (!value) break;
        std::string name = e->GetText();
        auto d = readDict(value);
        e = value;
        // Skipped before parsing, so a name that is already cached keeps its first frame.
        if (m_frames.count(name)) continue;

        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        float v[4] = {0, 0, 0, 0};
        if (format == 0) {
            // Format 0 gives every number its own key and knows no rotation; the sign of the
            // original size is dropped.
            rect = Rect(numberOf(d, "x"), numberOf(d, "y"), numberOf(d, "width"), numberOf(d, "height"));
            offset = Vec2(numberOf(d, "offsetX"), numberOf(d, "offsetY"));
            original = Size(std::abs(numberOf(d, "originalWidth")), std::abs(numberOf(d, "originalHeight")));
        } else if (format == 1 || format == 2) {
            parseNumbers(textOf(d, "frame"), v, 4);
            rect = Rect(v[0], v[1], v[2], v[3]);
            float o[2] = {0, 0};
            parseNumbers(textOf(d, "offset"), o, 2);
            offset = Vec2(o[0], o[1]);
            float s[2] = {0, 0};
            // Both numbers are needed; otherwise original stays empty and the rectangle's size
            // replaces it below.
            if (parseNumbers(textOf(d, "sourceSize"), s, 2) == 2) original = Size(s[0], s[1]);
            rotated = format == 2 && boolOf(d, "rotated");
        } else if (format == 3) {
            parseNumbers(textOf(d, "textureRect"), v, 4);
            rect = Rect(v[0], v[1], v[2], v[3]);
            float o[2] = {0, 0};
            parseNumbers(textOf(d, "spriteOffset"), o, 2);
            offset = Vec2(o[0], o[1]);
            float s[2] = {0, 0};
            if (parseNumbers(textOf(d, "spriteSourceSize"), s, 2) == 2) original = Size(s[0], s[1]);
            rotated = boolOf(d, "textureRotated");
        } else {
            // The format is the same for the whole sheet, so this is reached at the first new
            // frame, before any has been added.
            debugLog("SpriteFrameCache: unsupported plist format %d", format);
            return false;
        }
        if (original.width <= 0 || original.height <= 0) original = rect.size;
        addSpriteFrame(SpriteFrame::create(texture, rect, rotated, offset, original), name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || m_frames.count(name)) return;
    frame->retain();
    m_frames[name] = frame;
}

// The pointer is borrowed from the cache; a caller that keeps it beyond removeSpriteFrames() must
// retain it.
SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second;
}

// Sprites that show one of these frames keep it through their own reference. Clearing
// m_loadedFiles as well is what lets the same plists load again.
void SpriteFrameCache::removeSpriteFrames() {
    for (auto& e : m_frames) e.second->release();
    m_frames.clear();
    m_loadedFiles.clear();
}

// --- sprite ----------------------------------------------------------------------------------------------------

Sprite* Sprite::create() { return createNode<Sprite>(); }
Sprite* Sprite::create(const char* file) { return createWith<Sprite>(&Sprite::initWithFile, file); }
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createWith<Sprite>(&Sprite::initWithSpriteFrame, frame);
}
Sprite* Sprite::createWithSpriteFrameName(const char* name) {
    return createWith<Sprite>(&Sprite::initWithSpriteFrameName, name);
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    // The texture is tested before its size is read, so a null one makes the initialiser fail.
    return createWith<Sprite>([texture](Sprite* s) {
        return texture && s->initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
    });
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWith<Sprite>(&Sprite::initWithTexture, texture, rect);
}

Sprite::~Sprite() {
    if (m_frame) m_frame->release();
}

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const char* file) {
    if (!file) return false;
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    // init() is virtual, so a subclass's override runs here, on a new sprite before any frame is
    // set.
    init();
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const char* name) {
    if (!name) return false;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        debugLog("Sprite: no sprite frame named %s", name);
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return false;
    return initWithSpriteFrame(SpriteFrame::create(texture, rect));
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Null is ignored, so a frame can be replaced but not taken away. Setting the current frame
    // again leaves the content size as it is.
    if (!frame || frame == m_frame) return;
    frame->retain();
    if (m_frame) m_frame->release();
    m_frame = frame;
    // The untrimmed size is used, so frames trimmed differently from equal originals give the node
    // the same size.
    setContentSize(frame->getOriginalSize());
}

Texture2D* Sprite::getTexture() const { return m_frame ? m_frame->getTexture() : nullptr; }

// Needs a frame; draw() checks that before calling. For example, a 60x40 rectangle in a 100x80
// original with offset (5, -10) gives x0 = 20 + 5 = 25, y0 = 20 - 10 = 10, x1 = 85 and y1 = 50.
void Sprite::quadGeometry(Vec2 pos[4], Vec2 uv[4]) const {
    const Rect& r = m_frame->getRect();
    const Size& orig = m_frame->getOriginalSize();
    const Vec2& off = m_frame->getOffset();
    float w = r.size.width, h = r.size.height;
    // The trimmed picture sits centred in the untrimmed size, moved by the offset.
    float x0 = (orig.width - w) / 2 + off.x;
    float y0 = (orig.height - h) / 2 + off.y;
    float x1 = x0 + w, y1 = y0 + h;
    if (m_flipX) {
        // Mirror: the picture's left edge is drawn at the right.
        float cw = m_contentSize.width;
        // With a width of 100, x0 = 25 and x1 = 85 become 75 and 15, so an off-centre trim is
        // mirrored too.
        x0 = cw - x0;
        x1 = cw - x1;
    }
    if (m_flipY) {
        float ch = m_contentSize.height;
        y0 = ch - y0;
        y1 = ch - y1;
    }
    // The corner order must match picture[] below. Flipping swaps positions only; the texture
    // coordinates stay as they are, and that mirrors the image.
    pos[0] = {x0, y0};
    pos[1] = {x1, y0};
    pos[2] = {x0, y1};
    pos[3] = {x1, y1};

    Texture2D* t = m_frame->getTexture();
    float tw = t ? float(t->getPixelsWide()) : 1, th = t ? float(t->getPixelsHigh()) : 1;
    // Picture corners (y down inside the picture): bottom-left, bottom-right, top-left, top-right.
    const Vec2 picture[4] = {{0, h}, {w, h}, {0, 0}, {w, 0}};
    for (int i = 0; i < 4; ++i) {
        // For a turned 60x40 picture the stored block is 40 wide and 60 high: the bottom-left
        // corner (0, 40) reads from (0, 0), and the top-right (60, 0) from (40, 60).
        float px = picture[i].x, py = picture[i].y;
        // Stored turned 90° clockwise: the picture's (x, y) lands at (h - y, x) of the stored block.
        float sx = m_frame->isRotated() ? h - py : px;
        float sy = m_frame->isRotated() ? px : py;
        uv[i] = {(r.origin.x + sx) / tw, (r.origin.y + sy) / th};
    }
}

void Sprite::draw(Renderer& renderer, const AffineTransform& toWorld) {
    // A sprite made by the plain create() has no frame yet and draws nothing.
    if (!m_frame || !m_frame->getTexture()) return;
    Vec2 pos[4], uv[4];
    quadGeometry(pos, uv);
    const Color3B& c = displayedColor();
    Color4B color(c.r, c.g, c.b, displayedOpacity());
    Vertex v[4];
    // Corners are moved to world space here, so the renderer receives finished positions; one
    // colour serves all four.
    for (int i = 0; i < 4; ++i) v[i] = Vertex{toWorld.apply(pos[i]), uv[i], color};
    renderer.drawQuad(m_frame->getTexture(), v, m_blend);
}

} // namespace eng
