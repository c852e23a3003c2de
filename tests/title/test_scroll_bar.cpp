// The scroll bar beside a table: slider length and position from the table, hiding when the content fits,
// dragging the slider and tapping the track.
#include "tests/title/TitleKit.h"

#include "engine/Scale9Sprite.h"
#include "engine/TableView.h"
#include "screens/ScrollBar.h"

namespace {

// Rows of 100 points; as many as asked.
class Rows : public eng::TableViewDataSource {
public:
    // The row height sets all the content sizes below: 24 rows make 2400 points.
    eng::Size cellSizeForTable(eng::TableView*) override { return eng::Size(500, 100); }
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned) override {
        // Reuses a cell the table has given up, or makes one if there is none. The index is
        // ignored because the rows are all alike.
        eng::TableViewCell* cell = table->dequeueCell();
        return cell ? cell : eng::TableViewCell::create();
    }
    unsigned numberOfCellsInTableView(eng::TableView*) override { return count; }
    // A table already built takes up a new count only after reloadData.
    unsigned count = 24;
};

// Puts a table and its bar alone on the stage. Build may be called repeatedly in a test: each call
// makes a new scene and redirects the pointers to it.
class ScrollBarTest : public TitleTest {
protected:
    static constexpr float kBarX = 600, kBarY = 400; // the bar's origin: the middle of its 600-long track

    // A 600-high table of `rows` rows at (0, 100) with a 25-wide bar beside it, on the stage.
    void Build(unsigned rows) {
        source.count = rows;
        eng::Scene* scene = eng::Scene::create();
        table = eng::TableView::create(&source, eng::Size(500, 600));
        table->setPosition(0, 100);
        scene->addChild(table);
        bar = ScrollBar::create(eng::Scale9Sprite::create("vr_slider.png"), eng::Scale9Sprite::create("vr_slider.png"),
                                table, ScrollBarDirection_Vertical);
        ASSERT_NE(bar, nullptr);
        bar->setPosition(kBarX, kBarY);
        bar->SetWidth(25);
        bar->SetTableView(table);
        scene->addChild(bar);
        Run(scene);
    }
    float SliderY() const { return bar->slider->getPositionY(); }
    float SliderLength() const { return bar->slider->getContentSize().height; }
    // 12 points in is about the middle of the 25-wide bar. y counts from the track's middle, so
    // the track runs from -300 to 300.
    eng::Vec2 OnBar(float y) const { return eng::Vec2(kBarX + 12, kBarY + y); }
    void Scroll(float offsetY) {
        table->setContentOffset(eng::Vec2(0, offsetY));
        // The frame lets the bar take up the new offset before the slider is read.
        frame();
    }

    Rows source;
    eng::TableView* table = nullptr;
    ScrollBar* bar = nullptr;
};

TEST_F(ScrollBarTest, SliderShowsTheShareInViewAndFollowsTheOffset) {
    Build(24); // 2400 of content in a 600 view
    EXPECT_TRUE(bar->isVisible());
    // 600 of 2400 is a quarter in view, so the slider is a quarter of the 600-long track.
    EXPECT_FLOAT_EQ(SliderLength(), 150);
    EXPECT_EQ(bar->track->getContentSize(), eng::Size(25, 600));
    EXPECT_EQ(bar->track->getPosition(), eng::Vec2(12.5f, 0));
    EXPECT_FLOAT_EQ(bar->slider->getPositionX(), 12.5f);
    // The slider's centre can travel 600 - 150 = 450 points, from -225 to 225. Offset -1800 (600 -
    // 2400) shows the top of the content and 0 the bottom; -1350 is three quarters of the way up,
    // so 0.75 * 450 - 225 = 112.5.
    const struct { float offset, slider; } cases[] = {{-1800, 225}, {0, -225}, {-900, 0}, {-1350, 112.5f}};
    for (const auto& c : cases) {
        Scroll(c.offset);
        EXPECT_NEAR(SliderY(), c.slider, 0.01f) << c.offset;
    }
    Scroll(-2000); // pulled beyond the top: the slider waits where it was
    EXPECT_NEAR(SliderY(), 112.5f, 0.01f);
}

TEST_F(ScrollBarTest, ContentThatFitsHidesTheBarUntilItGrows) {
    Build(5); // 500 in a 600 view
    EXPECT_FALSE(bar->isVisible());
    Down(OnBar(0));
    EXPECT_FALSE(bar->dragging) << "a hidden bar takes no touches";
    Up();
    source.count = 12;
    table->reloadData();
    frame();
    EXPECT_TRUE(bar->isVisible());
    // 12 rows are 1200 points, so half is in view and the slider takes half the track.
    EXPECT_FLOAT_EQ(SliderLength(), 300);
}

TEST_F(ScrollBarTest, DraggingTheSliderScrollsTheTableAndStopsAtTheEnds) {
    // 450 points of slider travel cover 1800 of content, so a drag of 100 moves the table by 400,
    // from -900 to -1300. The drags of 1000 run past the ends and are held at -1800 and 0.
    const struct { float drag, offset; } cases[] = {{100, -1300}, {-100, -500}, {1000, -1800}, {-1000, 0}};
    for (const auto& c : cases) {
        Build(24);
        Scroll(-900);
        ASSERT_NEAR(SliderY(), 0, 0.01f);
        // The slider is caught 10 above its centre, which shows that the distance moved counts and
        // the slider does not jump to the finger.
        Down(OnBar(10));
        EXPECT_TRUE(bar->dragging);
        Move(OnBar(10 + c.drag));
        EXPECT_NEAR(table->getContentOffset().y, c.offset, 0.01f) << c.drag;
        Up();
        EXPECT_FALSE(bar->dragging);
        frame();
        // Turns the offset back into a slider position: (-1300 + 900) / -1800 * 450 = 100.
        EXPECT_NEAR(SliderY(), (c.offset + 900) / -1800 * 450, 0.01f) << c.drag;
    }
}

TEST_F(ScrollBarTest, TappingTheTrackBringsTheSlidersNearEdgeUnderTheFinger) {
    const struct {
        float start, tap, edge; // the edge of the slider that lands under the finger: +1 top, -1 bottom
    } cases[] = {{0, 100, 1}, {-1800, -100, -1}};
    for (const auto& c : cases) {
        Build(24);
        Scroll(c.start);
        Tap(OnBar(c.tap));
        EXPECT_FALSE(bar->dragging);
        frame();
        // 75 is half the slider's length of 150.
        EXPECT_NEAR(SliderY() + c.edge * 75, c.tap, 0.01f) << c.tap;
    }
    // Beside the track: not the bar's touch.
    Build(24);
    const eng::Vec2 before = table->getContentOffset();
    Tap(eng::Vec2(kBarX - 20, kBarY));
    EXPECT_EQ(table->getContentOffset(), before);
}

TEST_F(ScrollBarTest, ATableThatTakesNoTouchesMakesTheBarIgnoreThem) {
    Build(24);
    // The slider is now centred under the coming touch, so a bar that took it would scroll the
    // table to -1300.
    Scroll(-900);
    table->setTouchEnabled(false);
    Down(OnBar(0));
    Move(OnBar(100));
    Up();
    EXPECT_NEAR(table->getContentOffset().y, -900, 0.01f);
}

TEST_F(ScrollBarTest, MissingPicturesMakeNoBar) {
    source.count = 24;
    eng::TableView* t = eng::TableView::create(&source, eng::Size(500, 600));
    EXPECT_EQ(ScrollBar::create("no_such_track.png", "vr_slider.png", t, ScrollBarDirection_Vertical), nullptr);
    EXPECT_EQ(ScrollBar::create("vr_slider.png", "no_such_slider.png", t, ScrollBarDirection_Vertical), nullptr);
    // The same call with both pictures present succeeds, so the nulls above come from the missing
    // ones.
    ScrollBar* made = ScrollBar::create("vr_slider.png", "vr_slider.png", t, ScrollBarDirection_Vertical);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->track->getOpacity(), ScrollBar::kTrackOpacity);
    // No SetWidth is called here, so 25 is the width that create itself gives.
    EXPECT_FLOAT_EQ(made->barWidth, 25);
}

} // namespace
