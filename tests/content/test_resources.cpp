// Every picture, font, string table, animation and sound the game names, loaded from the archive alone
// through the game's own loaders.
#include "ContentKit.h"

#include "animation/SprX_Manager.h"
#include "animation/SpriterNode.h"
#include "board/Bubble.h"
#include "data/Stage.h"
#include "data/xnExtstrMini.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/backend/sdl/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace {

using namespace content;

// --- pictures --------------------------------------------------------------------------------------------------

class PicturesTest : public ArchiveTest {
protected:
    // The frame lies within its texture (turned when stored rotated) and has pixels.
    static void ExpectInside(const std::string& sheet, const std::string& name, const eng::SpriteFrame* f) {
        // A frame stored rotated keeps its unturned width and height in the rect, so the sides are
        // swapped to get the area it covers in the texture: a rotated frame of 100 x 40 covers 40
        // across and 100 down. The origin needs no swap.
        const eng::Rect& r = f->getRect();
        const float w = f->isRotated() ? r.size.height : r.size.width;
        const float h = f->isRotated() ? r.size.width : r.size.height;
        EXPECT_TRUE(w > 0 && h > 0) << sheet << ": frame " << name << " is empty";
        // The far edges are exclusive: a frame at x = 2000 that is 48 wide ends at 2048 and still
        // fits a texture of that width.
        EXPECT_TRUE(r.origin.x >= 0 && r.origin.y >= 0 && r.origin.x + w <= f->getTexture()->getPixelsWide() &&
                    r.origin.y + h <= f->getTexture()->getPixelsHigh())
            << sheet << ": frame " << name << " reaches outside the texture";
    }
};

TEST_F(PicturesTest, SheetHoldsEveryNamedFrame) {
    ReadFromArchive("plumtarn.plist");
    ReadFromArchive("plumtarn.png");
    auto* frames = eng::SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("plumtarn.plist"));
    eng::Texture2D* sheet = eng::TextureCache::getInstance()->textureForKey("plumtarn.png");
    ASSERT_NE(sheet, nullptr) << "plumtarn.plist does not use plumtarn.png";
    EXPECT_LE(sheet->getPixelsWide(), 2048);
    EXPECT_LE(sheet->getPixelsHigh(), 2048);

    // Each bird adds two names to the sheet's list, its own and the one with "b_" in front, so
    // both variants go through the same checks below.
    std::vector<std::string> names = SheetFrames();
    for (const char* bird : g_bubbleFrameNames) {
        names.push_back(bird);
        names.push_back(std::string("b_") + bird);
    }
    for (const std::string& name : names) {
        eng::SpriteFrame* f = frames->spriteFrameByName(name);
        // A missing frame is recorded and the loop goes on, so one run lists all the missing
        // names. The continue also keeps the null frame away from the dereferences below.
        if (!f) {
            ADD_FAILURE() << "plumtarn.plist has no frame " << name;
            continue;
        }
        EXPECT_EQ(f->getTexture(), sheet) << name << " is not a frame of plumtarn.png";
        ExpectInside("plumtarn.plist", name, f);
    }

    // A bird is a circle of 1.5 m, 96 px across; its blink variant replaces it in place.
    for (const char* bird : g_bubbleFrameNames) {
        // Both frames are looked up again by name. A missing one was already reported by the loop
        // above, so this loop just skips the pair instead of failing twice or reading through
        // null.
        const eng::SpriteFrame* open = frames->spriteFrameByName(bird);
        const eng::SpriteFrame* blink = frames->spriteFrameByName(std::string("b_") + bird);
        if (!open || !blink) continue;
        // The tolerance lets each side run from 90 to 102 px. 96 px for 1.5 m comes to 64 px per
        // metre.
        const eng::Size& s = open->getOriginalSize();
        EXPECT_TRUE(std::fabs(s.width - 96) <= 6 && std::fabs(s.height - 96) <= 6)
            << bird << " is " << s.width << " x " << s.height << ", a bird is about 96 px across";
        // The blink frame gets no tolerance of its own: a difference in size would make the bird
        // jump each time the two frames are swapped.
        EXPECT_EQ(blink->getOriginalSize(), s) << "b_" << bird << " differs in size from " << bird;
    }
}

// The win banner leaves its middle to the result screen, which draws the stars a win earned there: no gold star
// is part of its picture (the star frames themselves show what gold is).
TEST_F(PicturesTest, TheWinBannerHasNoStarsOfItsOwn) {
    ReadFromArchive("plumtarn.plist");
    ReadFromArchive("plumtarn.png");
    auto* frames = eng::SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("plumtarn.plist"));
    // The two star frames are the control for the colour test. Without them, a test that
    // recognises no gold at all would let the banner pass.
    const struct {
        const char* name;
        bool gold;
    } cases[] = {{"Win.png", false}, {"Result_Star.png", true}, {"List_Star.png", true}};
    for (const auto& c : cases) {
        const eng::SpriteFrame* f = frames->spriteFrameByName(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        const eng::Rect& r = f->getRect();
        // As in ExpectInside, a rotated frame has its sides swapped, so the loops below walk the
        // area the frame really covers in the texture. Counting pixels does not depend on which
        // way the picture is turned.
        const int w = int(f->isRotated() ? r.size.height : r.size.width);
        const int h = int(f->isRotated() ? r.size.width : r.size.height);
        int gold = 0;
        for (int y = int(r.origin.y); y < int(r.origin.y) + h; ++y)
            for (int x = int(r.origin.x); x < int(r.origin.x) + w; ++x) {
                const eng::Color4B p = f->getTexture()->pixelAt(x, y);
                // The comparison yields 0 or 1 and is added as such. An opaque pixel of red 255,
                // green 200, blue 40 counts; white fails on green and blue, and a faint edge pixel
                // fails on alpha.
                gold += p.a > 200 && p.r > 220 && p.g > 170 && p.g < 235 && p.b < 120;
            }
        // A star must be gold over more than a tenth of its rectangle, so one of 100 x 100 needs
        // at least 1001 such pixels. The banner may not have a single one.
        if (c.gold) EXPECT_GT(gold, w * h / 10) << c.name;
        else EXPECT_EQ(gold, 0) << c.name;
    }
}

TEST_F(PicturesTest, LoosePicturesDecodeAtTheirSizes) {
    for (const LoosePicture& p : LoosePictures()) {
        ReadFromArchive(p.name);
        eng::Texture2D* t = eng::TextureCache::getInstance()->addImage(p.name);
        if (!t) {
            ADD_FAILURE() << p.name << " does not decode";
            continue;
        }
        // A width of 0 marks a picture with no fixed size, and its listed height is then not
        // looked at. Three pixels each way is the least that gives two borders and a middle.
        if (p.width) {
            EXPECT_EQ(t->getPixelsWide(), p.width) << p.name;
            EXPECT_EQ(t->getPixelsHigh(), p.height) << p.name;
        } else {
            // Nine-slice pictures need a middle to stretch.
            EXPECT_TRUE(t->getPixelsWide() >= 3 && t->getPixelsHigh() >= 3) << p.name << " is too small to slice";
        }
    }
}

// --- animations ------------------------------------------------------------------------------------------------

class AnimationsTest : public PicturesTest {
protected:
    // The base fixture comes first, then the view gets its size and is handed to the director, and
    // one frame of 1/60 s is run with an empty scene. If the sheet does not load, the assertion
    // leaves SetUp before the manager is created, and the test framework then skips the test body.
    void SetUp() override {
        PicturesTest::SetUp();
        eng::View::getInstance()->setFrameSize(640, 1136);
        auto* director = eng::Director::getInstance();
        director->setView(eng::View::getInstance());
        director->runWithScene(eng::Scene::create());
        director->mainLoop(1.0 / 60);
        // The game has its own sheet loaded when the animations are first asked for.
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plumtarn.plist"));
        SprX_Manager::Create();
    }
    // Returns the first animation whose name matches exactly, letter case included, or null when
    // there is none. The entity must not be null. Callers hold the node in a RefPtr for as long as
    // they use the result.
    static const SCMLHelper::Animation* Find(const SCMLHelper::Entity* e, const std::string& name) {
        for (int i = 0; i < e->animations.Count(); ++i)
            if (e->animations.At(i)->name == name) return e->animations.At(i);
        return nullptr;
    }
    // Timelines whose object moves, turns, scales or fades between keys.
    static int MovingParts(const SCMLHelper::Animation* a) {
        // Counts timelines, not keys: a part with ten differing keys adds 1, and a timeline with a
        // single key adds 0.
        int moving = 0;
        for (int t = 0; t < a->timelines.Count(); ++t) {
            const SCMLHelper::Timeline* tl = a->timelines.At(t);
            const SCMLHelper::Object* first = nullptr;
            bool moves = false;
            for (int k = 0; k < tl->GetKeyframeCount(); ++k) {
                // Each key is represented by its object 0, and a key without one is passed over.
                // Later objects are compared with the first one found, not with their neighbour,
                // so x values of 0, 5, 0 count as movement because of the middle key.
                const SCMLHelper::Object* o = tl->GetKeyframe(k)->GetObject(0);
                if (!o) continue;
                if (!first) first = o;
                else if (o->x != first->x || o->y != first->y || o->angle != first->angle ||
                         o->scale_x != first->scale_x || o->scale_y != first->scale_y || o->a != first->a)
                    moves = true;
            }
            moving += moves;
        }
        return moving;
    }
};

TEST_F(AnimationsTest, BothFilesFindEveryImageInTheirSheets) {
    for (const Animation& anim : Animations()) {
        const std::string scml = anim.scml;
        std::string text = ReadFromArchive(scml);
        ReadFromArchive(std::string(anim.sheet) + ".plist");
        ReadFromArchive(std::string(anim.sheet) + ".png");
        // The search is for the opening of the tag, so longer tag names that begin the same way,
        // such as bone_ref, are caught too.
        EXPECT_EQ(text.find("<bone"), std::string::npos) << scml << " uses bones, which the loader does not read";

        eng::RefPtr<SpriterNode> node(SprX_Manager::Share()->GetSprX(anim.scml, anim.sheet));
        ASSERT_TRUE(node) << scml << " does not load";
        eng::Texture2D* sheet = eng::TextureCache::getInstance()->textureForKey(std::string(anim.sheet) + ".png");
        ASSERT_NE(sheet, nullptr) << "sheet " << anim.sheet << " was not loaded";
        EXPECT_TRUE(node->useFrameCache);

        // Counted so that a file without images cannot pass: the loops below would then have
        // nothing to check and report nothing.
        int images = 0;
        for (int fo = 0; fo < node->folders.Count(); ++fo) {
            const SCMLHelper::Folder* folder = node->folders.At(fo);
            for (int fi = 0; fi < folder->GetFileCount(); ++fi) {
                const SCMLHelper::File* file = folder->GetFile(fi);
                ++images;
                const eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName(file->name);
                // Two things must hold: the loader has attached a sprite to the file entry, and
                // the frame cache knows the entry's name. The continue is needed because the
                // checks after it dereference the frame.
                if (!file->sprite || !frame) {
                    ADD_FAILURE() << scml << ": image \"" << file->name << "\" (folder " << fo << ", file " << fi
                                  << ") is not a frame of " << anim.sheet << ".plist";
                    continue;
                }
                // The frame cache is shared between sheets, and SetUp has already put the game's
                // own sheet in it. A frame of the same name from there would pass the lookup, so
                // the texture itself is compared.
                EXPECT_EQ(frame->getTexture(), sheet)
                    << scml << ": image " << file->name << " comes from another sheet than " << anim.sheet;
                ExpectInside(std::string(anim.sheet) + ".plist", file->name, frame);
            }
        }
        EXPECT_GT(images, 0) << scml << " names no images";

        const SCMLHelper::Entity* entity = node->GetEntity();
        ASSERT_NE(entity, nullptr) << scml << " has no entity";
        for (int ai = 0; ai < entity->animations.Count(); ++ai) {
            const SCMLHelper::Animation* a = entity->animations.At(ai);
            const std::string where = scml + " animation \"" + a->name + "\"";
            // Fatal, unlike the checks that follow, because the mainline is dereferenced from the
            // next line on.
            ASSERT_NE(a->mainline, nullptr) << where << " has no mainline";
            EXPECT_GT(a->mainline->GetKeyframeCount(), 0) << where;
            EXPECT_GT(a->length, 0.0f) << where;
            // Every object the mainline shows resolves to an image; unresolved ones are neither moved nor drawn.
            std::string unresolved;
            for (int k = 0; k < a->mainline->GetKeyframeCount(); ++k) {
                const SCMLHelper::Key* key = a->mainline->GetKeyframe(k);
                for (int r = 0; r < key->GetObjectRefCount(); ++r) {
                    // A reference holds two indices: which timeline of the animation, and which
                    // key within that timeline, not within the mainline. Timeline 2, key 1 means
                    // the second key of the third timeline, and object 0 of that key carries the
                    // sprite. A null at any step counts as unresolved.
                    const SCMLHelper::ObjectRef* ref = key->GetObjectRef(r);
                    const SCMLHelper::Timeline* tl = a->timelines.At(ref->timeline);
                    const SCMLHelper::Key* tk = tl ? tl->GetKeyframe(ref->key) : nullptr;
                    const SCMLHelper::Object* o = tk ? tk->GetObject(0) : nullptr;
                    if (!o || !o->sprite)
                        unresolved += " (key " + std::to_string(k) + ": timeline " + std::to_string(ref->timeline) +
                            " key " + std::to_string(ref->key) + ")";
                }
            }
            // All unresolved references of the animation are gathered first, so one failure names
            // every one of them with its mainline key.
            EXPECT_TRUE(unresolved.empty()) << where << " shows objects without an image:" << unresolved;
        }
    }
}

TEST_F(AnimationsTest, AnimationsHaveTheirNamesAndLengths) {
    eng::RefPtr<SpriterNode> boss(SprX_Manager::Share()->GetSprX("Boss.SCML", "Boss"));
    // The node is tested before GetEntity() is called on it, so a file that did not load fails
    // here without a null dereference. The same holds for the second file below.
    ASSERT_TRUE(boss && boss->GetEntity()) << "Boss.SCML";
    const SCMLHelper::Animation* move = Find(boss->GetEntity(), "Move");
    const SCMLHelper::Animation* hurt = Find(boss->GetEntity(), "Hurt");
    ASSERT_NE(move, nullptr) << "Boss.SCML has no animation Move";
    ASSERT_NE(hurt, nullptr) << "Boss.SCML has no animation Hurt";
    EXPECT_TRUE(move->looping) << "Move must loop";
    EXPECT_GE(MovingParts(move), 3) << "Move should move a few parts (body, eyes, wings or limbs)";
    EXPECT_FALSE(hurt->looping) << "Hurt must play once";
    // Anything from about 0.3 to 0.7 s passes.
    EXPECT_NEAR(hurt->length, 0.5f, 0.2f) << "Hurt lasts about 0.5 s";

    eng::RefPtr<SpriterNode> ready(SprX_Manager::Share()->GetSprX("Ready_Go.scml", "Ready_Go"));
    ASSERT_TRUE(ready && ready->GetEntity()) << "Ready_Go.scml";
    const SCMLHelper::Animation* r = Find(ready->GetEntity(), "Ready");
    ASSERT_NE(r, nullptr) << "Ready_Go.scml has no animation Ready";
    // Anything from about 1.1 to 1.5 s passes.
    EXPECT_NEAR(r->length, 1.3f, 0.2f) << "Ready lasts about 1.3 s, then the countdown shows Go.png";
}

// --- fonts and string tables -----------------------------------------------------------------------------------

// The printf conversions of a text, 'i' read as 'd'; "*" widths make it unusable.
std::string Conversions(const std::string& s, bool& bad) {
    // Collects one letter per conversion, in order: "%d:%02d" gives "dd", "Level %i" gives "d",
    // and "100%%" gives an empty string. The caller must set bad to false beforehand, since it is
    // set to true here but never cleared.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        // Steps onto the character after the percent sign; a second percent sign is literal text
        // and takes no argument. If the text ends right after the first one, i equals the size and
        // the check further down marks it bad.
        if (++i < s.size() && s[i] == '%') continue;
        while (i < s.size() && std::string("-+ #0123456789.").find(s[i]) != std::string::npos) ++i;
        // Other length letters, such as the z in "%zu", are not skipped. They land in the result
        // as if they were the conversion, which then matches none of the expected lists.
        while (i < s.size() && (s[i] == 'h' || s[i] == 'l')) {
            bad = true; // callers pass plain ints
            ++i;
        }
        // A "*" would take an extra int argument that no caller passes, and a text that ends
        // inside a conversion has no letter to collect. The scan stops, as the result is of no use
        // once bad is set.
        if (i >= s.size() || s[i] == '*') {
            bad = true;
            break;
        }
        out += s[i] == 'i' ? 'd' : s[i];
    }
    return out;
}

// Formatted length, terminator included (the conversions were checked before).
template <class... Args>
size_t Formatted(const char* format, Args... args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    // With a null buffer of size 0, snprintf writes nothing and returns the length the text would
    // have; "abc" gives 3, so 4 with the terminator. The arguments must match the format, which is
    // why callers run Conversions first.
    return size_t(std::snprintf(nullptr, 0, format, args...)) + 1;
#pragma GCC diagnostic pop
}

class TextTest : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        // The string table test takes its largest values from the levels reached through
        // Stage::shareStage().
        ASSERT_TRUE(Stage::Create());
    }
    // Lets a unique_ptr give a table back through its own Free() instead of delete, on every way
    // out of a test, failed assertions included.
    struct TableDeleter {
        void operator()(xnExtstrMini* t) const {
            if (t) t->Free();
        }
    };
    using Table = std::unique_ptr<xnExtstrMini, TableDeleter>;
};

TEST_F(TextTest, FontsLoadWithTheirPages) {
    for (const FontPair& lang : Languages()) {
        for (const char* font : {lang.plain, lang.outlined}) {
            const std::string text = ReadFromArchive(font);
            // The font is asked for by its bare name, so the resolved path is what shows which
            // language folder it came from.
            const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(font);
            EXPECT_EQ(full, std::string("zip:Data/") + lang.folder + "/" + font)
                << font << " is not in the " << lang.folder << " folder";
            eng::BMFontConfiguration* config = eng::BMFontConfiguration::cached(font);
            if (!config) {
                ADD_FAILURE() << font << " does not parse as a text .fnt";
                continue;
            }
            EXPECT_GT(config->getLineHeight(), 0) << font;
            // Every page line names a picture that loads.
            int pages = 0;
            // The leading newline and the trailing space restrict the count to lines that start
            // with the word page, so a "pages=" field elsewhere is not counted. Stepping at
            // forward by one keeps the search from finding the same line again.
            for (size_t at = 0; (at = text.find("\npage ", at)) != std::string::npos; ++at) ++pages;
            EXPECT_GE(pages, 1) << font << " has no pages";
            // Pages are expected to be numbered from 0 without gaps: a font with two page lines
            // must have pages 0 and 1.
            for (int p = 0; p < pages; ++p) {
                EXPECT_NE(config->page(p), nullptr) << font << ": page " << p << " does not load";
            }
            // Digits and printable ASCII, with their pictures inside their page.
            for (uint32_t cp = 32; cp < 127; ++cp) {
                const auto* g = config->glyph(cp);
                if (!g) {
                    ADD_FAILURE() << font << " has no glyph for '" << char(cp) << "'";
                    continue;
                }
                // A font may spread its glyphs over several pages, so each glyph is measured
                // against its own page. A glyph of zero width, as a space may have, still passes.
                const eng::Texture2D* page = config->page(g->page);
                ASSERT_NE(page, nullptr) << font << ": glyph '" << char(cp) << "' on a page that does not load";
                EXPECT_TRUE(g->x >= 0 && g->y >= 0 && g->x + g->width <= page->getPixelsWide() &&
                            g->y + g->height <= page->getPixelsHigh())
                    << font << ": glyph '" << char(cp) << "' reaches outside its page";
            }
        }
    }
}

TEST_F(TextTest, StringTablesHoldEveryKeyWithFittingFormats) {
    // Largest values the callers format, from the levels themselves.
    const Stage* stage = Stage::shareStage();
    int lastLevel = 0, mostCollect = 0, mostStars = 0;
    std::set<int> limits;
    // Larger numbers print longer, so the highest level number and the largest counts stand for
    // the worst case. Time limits are kept one by one, because their minutes and seconds are
    // printed separately; values of 0 or less are left out.
    for (const auto& e : stage->levels) {
        lastLevel = std::max(lastLevel, e.first);
        mostCollect = std::max(mostCollect, e.second->collect);
        if (e.second->dead_sec > 0) limits.insert(e.second->dead_sec);
    }
    for (const auto& e : stage->starLevels) mostStars = std::max(mostStars, int(e.second->cells.size()));

    // key -> conversions the callers pass
    const std::map<std::string, std::string> keys = {
        {"StageNumber", "d"},  {"StageMsg", ""}, {"target1", "d"},     {"target2", ""},    {"target3", "dd"},
        {"target4", ""},       {"target5", "d"}, {"HighScore", ""},    {"scoreTitle", ""}, {"MsgExit", ""},
        {"msg_moregames", ""}, {"NewBest", ""},  {"AllLevelsDone", ""}};

    for (const FontPair& lang : Languages()) {
        ReadFromArchive(lang.table);
        Table table(xnExtstrMini::Import(lang.table));
        ASSERT_TRUE(table) << lang.table << " does not load";
        const std::string t = lang.table;
        // Code points used by this language's texts, collected over all keys and checked against
        // both of its fonts at the end.
        std::set<uint32_t> used;
        for (const auto& kv : keys) {
            const char* key = kv.first.c_str();
            const char* value = table->GetString(key);
            // For an unknown key, GetString hands back the very pointer it was given. Pointers are
            // therefore compared, not texts: an entry whose text happens to equal its key is still
            // a found entry.
            if (value == key) {
                ADD_FAILURE() << t << " has no key " << key;
                continue;
            }
            EXPECT_NE(*value, '\0') << t << ": " << key << " is empty";
            EXPECT_EQ(std::string(value).find('\r'), std::string::npos)
                << t << ": " << key << " ends in a carriage return";
            // Must start as false for each key, since Conversions never resets it; otherwise one
            // bad text would condemn all the keys after it.
            bool bad = false;
            const std::string conv = Conversions(value, bad);
            // Number, kind and order of the conversions must all match. For target3, "%d:%02d"
            // gives "dd" and fits, while "%d" alone or "%s" does not. The continue is essential:
            // formatting a text with arguments that do not match it is undefined behaviour.
            if (bad || conv != kv.second) {
                ADD_FAILURE() << t << ": " << key << " = \"" << value << "\" takes \"" << conv
                              << "\", its callers pass \"" << kv.second << "\"";
                continue;
            }
            // A line break is not drawn, so it needs no glyph in the fonts.
            for (uint32_t cp : eng::decodeUtf8(value))
                if (cp != '\n') used.insert(cp);

            // Buffers of the callers, terminator included.
            const std::string k = kv.first;
            // The limits count bytes, not characters: 128 leaves 127 bytes of text, and a
            // character outside ASCII takes two to four of them in UTF-8.
            if (k == "StageNumber") {
                EXPECT_LE(Formatted(value, lastLevel), 128u) << t << ": " << k;
            }
            if (k == "target1") {
                EXPECT_LE(Formatted(value, mostCollect), 128u) << t << ": " << k;
            }
            if (k == "target5") {
                EXPECT_LE(Formatted(value, mostStars), 128u) << t << ": " << k;
            }
            if (k == "target3") {
                // Each limit is split the way it is shown: 90 s is passed as 1 and 30.
                for (int s : limits)
                    EXPECT_LE(Formatted(value, s / 60, s % 60), 128u) << t << ": " << k << " with " << s << " s";
            }
            if (k == "HighScore" || k == "scoreTitle") {
                // INT_MIN prints as -2147483648, the longest an int can get at 11 characters. With
                // the 3 characters between and the terminator, the label itself may take up to 113
                // bytes.
                EXPECT_LE(Formatted("%s : %d", value, INT_MIN), 128u) << t << ": " << k << " on a row or the result";
            }
            if (k == "scoreTitle") {
                // The tighter limit for the same label: colon, line break, 11 digits and sign, and
                // terminator use 14 of the 50 bytes, leaving 36.
                EXPECT_LE(Formatted("%s:\n%d", value, INT_MIN), 50u) << t << ": " << k << " in the HUD";
            }
            // Plain goal texts go through the same buffers; the dialogs take theirs whole.
            if (conv.empty() && k != "MsgExit" && k != "msg_moregames") {
                EXPECT_LE(Formatted("%s", value), 128u) << t << ": " << k;
            }
        }
        // The lookup must ignore letter case. If it did not, the first call would hand back its
        // own key, and the two texts would differ.
        EXPECT_STREQ(table->GetString("Stagenumber"), table->GetString("StageNumber")) << t;

        // Both fonts of the language draw every character of its texts.
        for (const char* font : {lang.plain, lang.outlined}) {
            eng::BMFontConfiguration* config = eng::BMFontConfiguration::cached(font);
            ASSERT_NE(config, nullptr) << font;
            std::string missing;
            for (uint32_t cp : used) {
                const auto* g = config->glyph(cp);
                // A glyph whose page did not load cannot be drawn either, so it counts as missing.
                if (!g || !config->page(g->page)) {
                    char hex[16];
                    // Four hex digits at least: é is listed as U+00E9. Even eight digits make 11
                    // characters and a terminator, which fit the 16 bytes.
                    std::snprintf(hex, sizeof hex, " U+%04X", unsigned(cp));
                    missing += hex;
                }
            }
            EXPECT_TRUE(missing.empty()) << font << " cannot draw these characters of " << t << ":" << missing;
        }
    }
}

// --- sounds ----------------------------------------------------------------------------------------------------

class SoundsTest : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        std::string error;
        backend.reset(eng::MixerAudioBackend::open(error));
        ASSERT_TRUE(backend) << "no audio device: " << error;
        // The device has to be open before it can be queried, so this comes after the backend. The
        // rate and channel count it reports are what Seconds and the seam check calculate with.
        ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
        // Decode reads the samples as int16_t, so any other device format would turn them into
        // nonsense.
        ASSERT_EQ(format, AUDIO_S16SYS);
    }
    void TearDown() override {
        // The reverse of SetUp: the backend goes before the base fixture is torn down.
        backend.reset();
        ArchiveTest::TearDown();
    }
    // Decodes the whole file to the device's format.
    std::vector<int16_t> Decode(const std::string& bytes, const std::string& name) {
        // SDL reads straight from this memory without copying it, so bytes has to outlive the
        // load. The 1 in the next call makes the mixer close the stream itself, also when decoding
        // fails.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        EXPECT_NE(chunk, nullptr) << name << " does not decode: " << Mix_GetError();
        // EXPECT_NE records the failure but does not leave the function, so the null chunk must be
        // caught here. The caller gets an empty vector.
        if (!chunk) return {};
        const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
        // alen is in bytes, hence the division. The samples are copied because the chunk's buffer
        // is gone after Mix_FreeChunk.
        std::vector<int16_t> pcm(samples, samples + chunk->alen / sizeof(int16_t));
        Mix_FreeChunk(chunk);
        return pcm;
    }
    // The samples of all channels are interleaved, so 88200 of them in stereo at 44100 Hz last 1
    // second.
    double Seconds(const std::vector<int16_t>& pcm) const { return double(pcm.size()) / channels / rate; }
    static int Peak(const std::vector<int16_t>& pcm) {
        int peak = 0;
        // Widened to int first, because the magnitude of -32768 does not fit an int16_t. An empty
        // vector gives 0.
        for (int16_t s : pcm) peak = std::max(peak, std::abs(int(s)));
        return peak;
    }

    std::unique_ptr<eng::MixerAudioBackend> backend;
    int rate = 0, channels = 0;
    Uint16 format = 0;
};

TEST_F(SoundsTest, EverySoundDecodes) {
    // The game's own path: effects decoded whole, music opened for streaming, both from "Data/<name>".
    for (const std::string& name : Effects()) {
        backend->preloadEffect("Data/" + name);
        EXPECT_TRUE(backend->isEffectLoaded("Data/" + name)) << name << " cannot be loaded as an effect";
    }
    for (const std::string& name : Musics()) {
        backend->preloadBackgroundMusic("Data/" + name);
        EXPECT_TRUE(backend->isMusicLoaded()) << name << " cannot be opened as music";
        // isMusicLoaded() takes no name, so each piece is stopped before the next one is
        // preloaded; otherwise the previous one could answer for it.
        backend->stopBackgroundMusic(true);
    }

    std::map<std::string, std::vector<int16_t>> pcm;
    for (const std::string& name : Effects()) pcm[name] = Decode(ReadFromArchive(name), name);
    for (const std::string& name : Musics()) pcm[name] = Decode(ReadFromArchive(name), name);
    for (const auto& e : pcm) {
        // An empty result was already reported by Decode, so it is not called silent as well. The
        // peak to beat is 1000 of a possible 32768, about 3 percent.
        if (e.second.empty()) continue;
        EXPECT_GT(Peak(e.second), 1000) << e.first << " is (nearly) silent";
    }
    for (const std::string& name : Effects())
        EXPECT_LT(Seconds(pcm[name]), name.compare(0, 4, "bird") == 0 ? 2.0 : 5.0) << name << " is not short";
    // Comparing the names leaves each pair once: 01 with 02, 01 with 03 and 02 with 03. The
    // combination of 02 with itself is dropped.
    for (const char* a : {"bird01.mp3", "bird02.mp3"})
        for (const char* b : {"bird02.mp3", "bird03.mp3"})
            if (std::string(a) < b) {
                EXPECT_TRUE(pcm[a] != pcm[b]) << a << " and " << b << " are the same call";
            }

    // A looping music may not click at its seam: the jump from its last sample to its first is no larger
    // than the largest step between neighbouring samples inside it.
    for (const std::string& name : Musics()) {
        const std::vector<int16_t>& s = pcm[name];
        // Fewer than two samples per channel leave no step to measure. The skip also protects the
        // seam index below, which would wrap below zero for an empty vector.
        if (s.size() < size_t(2 * channels)) continue;
        EXPECT_GE(Seconds(s), 5.0) << name << " is too short for a music loop";
        // Neighbours of the same channel lie as many places apart as there are channels, so each
        // channel is measured on its own. Comparing adjacent entries would mix left with right.
        for (int c = 0; c < channels; ++c) {
            int step = 0;
            for (size_t i = size_t(c) + size_t(channels); i < s.size(); i += size_t(channels))
                step = std::max(step, std::abs(int(s[i]) - int(s[i - size_t(channels)])));
            // Last sample of this channel against its first: with 10 stereo samples, index 8
            // against 0 for the first channel and 9 against 1 for the second. A jump from 1200 to
            // -300 is a seam of 1500 and fails if the largest step inside is 900.
            const int seam = std::abs(int(s[s.size() - size_t(channels) + size_t(c)]) - int(s[size_t(c)]));
            EXPECT_LE(seam, step) << name << ": channel " << c << " jumps by " << seam << " where the loop wraps";
        }
    }
}

} // namespace
