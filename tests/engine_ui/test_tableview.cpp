// The table view: cell count and top-down order, reuse, offset limits, scroll-to-index, taps versus drags,
// inertia and elastic bounce stepped by the scheduler, clipping, the touch-enabled flag, horizontal tables.
#include "UiTestSupport.h"

#include "engine/Layer.h"
#include "engine/TableView.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "tests/support/EngineWorld.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Data source whose row count and cell size a test can change; a new count takes effect in the
// table at reloadData. It also keeps a record: which indexes were asked for, and how many cells
// were new or recycled.
struct Source : TableViewDataSource {
    unsigned count = 10;
    Size cell = Size(400, 100);
    int created = 0, reused = 0;
    std::vector<unsigned> asked;
    Size cellSizeForTable(TableView*) override { return cell; }
    TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) override {
        asked.push_back(idx);
        // A recycled cell is preferred; a null result means none is free, and only then is a new
        // one made. That makes created the total number of cells in existence.
        TableViewCell* c = table->dequeueCell();
        if (c) {
            ++reused;
            // A recycled cell still carries the children of the row it showed before.
            c->removeAllChildrenWithCleanup(true);
        } else {
            ++created;
            c = TableViewCell::create();
        }
        // Ten times the index, so a test can tell the tag set here from the index the table
        // assigns itself.
        c->setTag(int(idx) * 10);
        return c;
    }
    unsigned numberOfCellsInTableView(TableView*) override { return count; }
};

// Logs the cell events as text in one list, so that tests can check their order as well as their
// number. Scroll and zoom calls are only counted.
struct Delegate : TableViewDelegate {
    std::vector<std::string> events;
    int scrolled = 0, zoomed = 0;
    void tableCellTouched(TableView*, TableViewCell* c) override {
        events.push_back("touched " + std::to_string(c->getIdx()));
    }
    void tableCellHighlight(TableView*, TableViewCell* c) override {
        events.push_back("highlight " + std::to_string(c->getIdx()));
    }
    void tableCellUnhighlight(TableView*, TableViewCell* c) override {
        events.push_back("unhighlight " + std::to_string(c->getIdx()));
    }
    void scrollViewDidScroll(ScrollView*) override { ++scrolled; }
    void scrollViewDidZoom(ScrollView*) override { ++zoomed; }
};

class Table : public ::testing::Test {
protected:
    void SetUp() override {
        table = TableView::create(&source, Size(400, 300));
        table->setDelegate(&delegate);
        table->setPosition(100, 200); // the view spans x 100..500, y 200..500
        director.scene->addChild(table);
        director.frame();
    }
    void TearDown() override { ReleaseEngineWorld(); }

    // Indexes that currently have a cell. cellAtIndex gives null for rows without one, so this
    // shows which part of the list is in view. It runs up to source.count, not the table's own
    // count, which may differ until a reload.
    std::vector<unsigned> shown() const {
        std::vector<unsigned> out;
        for (unsigned i = 0; i < source.count; ++i)
            if (table->cellAtIndex(i)) out.push_back(i);
        return out;
    }

    uitest::DirectorFixture director;
    // The table is given the addresses of source and delegate. Both are members, so they still
    // exist when TearDown releases the engine.
    Source source;
    Delegate delegate;
    TableView* table = nullptr;
};

TEST_F(Table, AsksForTheCellsInViewAndFillsFromTheTop) {
    EXPECT_EQ(table->numberOfCells(), 10u);
    EXPECT_EQ(table->getContainerSize(), Size(400, 1000));
    EXPECT_EQ(table->getViewSize(), Size(400, 300));
    EXPECT_EQ(table->getContentSize(), Size(400, 300));
    EXPECT_EQ(shown(), (std::vector<unsigned>{0, 1, 2}));
    // The offset is where the container's bottom edge lies relative to the view's. The list's top
    // meets the view's top at 300 - 1000 = -700.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -700)); // the top of the list in view
    // Cell 0 at the top of the container.
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 900));
    // Cells are placed downwards from the container's top: cell i sits at 1000 - (i + 1) × 100,
    // which is 700 for cell 2.
    EXPECT_EQ(table->cellAtIndex(2)->getPosition(), Vec2(0, 700));
    EXPECT_EQ(table->cellAtIndex(0)->getParent(), table->getContainer());
    EXPECT_EQ(table->cellAtIndex(1)->getTag(), 10);
    // World position of cell 0: the view's top-left.
    Vec2 w = table->cellAtIndex(0)->convertToWorldSpace(Vec2(0, 100));
    // The container's bottom is at 200 - 700 = -500 in the world, and the top edge of cell 0 is
    // 1000 above it.
    EXPECT_EQ(w, Vec2(100, 500));
}

TEST_F(Table, OffsetLimitsSpanTheContent) {
    EXPECT_EQ(table->minContainerOffset(), Vec2(0, -700));
    EXPECT_EQ(table->maxContainerOffset(), Vec2(0, 0));
    // Content shorter than the view rests at the top.
    source.count = 2;
    table->reloadData();
    // Two cells are 200 high, and 300 - 200 = 100 lifts them to the top of the view. Both limits
    // take this value, so there is nowhere to scroll.
    EXPECT_EQ(table->minContainerOffset(), Vec2(0, 100));
    EXPECT_EQ(table->maxContainerOffset(), Vec2(0, 100));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 100));
    EXPECT_EQ(table->cellAtIndex(0)->convertToWorldSpace(Vec2(0, 100)), Vec2(100, 500));
}

TEST_F(Table, CellsAreReusedWhileScrolling) {
    // Steps of 25 pass through positions where the view cuts across four cells, so rows leave at
    // one end while others enter at the other. Five cells must be enough for all ten rows.
    for (float y = -700; y <= 0; y += 25) table->setContentOffset(Vec2(0, y));
    EXPECT_EQ(shown(), (std::vector<unsigned>{7, 8, 9}));
    EXPECT_LE(source.created, 5);
    EXPECT_GE(source.reused, 5);
    // Every cell ever made is either in use or waiting for reuse; a smaller sum would mean that
    // one was lost.
    EXPECT_EQ(table->usedCellCount() + table->freeCellCount(), size_t(source.created));
    // Every cell was asked for at least once, in order of appearance.
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_NE(std::find(source.asked.begin(), source.asked.end(), i), source.asked.end()) << i;
}

TEST_F(Table, ScrollToCellIndexPutsTheCellAtTheTopWithinTheLimits) {
    table->scrollToCellIndex(5);
    // The top edge of cell 5 is at 1000 - 500 = 500 in the container, and 300 - 500 = -200 brings
    // it to the view's top.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -200));
    EXPECT_EQ(table->cellAtIndex(5)->convertToWorldSpace(Vec2(0, 100)), Vec2(100, 500));
    // Cell 9 would need an offset of 300 - 100 = 200, which is cut to the upper limit of 0.
    table->scrollToCellIndex(9); // cannot come to the top: the end of the list
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    table->scrollToCellIndex(0);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -700));
    table->scrollToCellIndex(10); // one past the last: settles at the end
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    table->reloadData(); // keeps the offset
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(shown(), (std::vector<unsigned>{7, 8, 9}));
}

TEST_F(Table, AnimatedOffsetsGlideThereWithTheScheduler) {
    table->setContentOffset(Vec2(0, -300), true);
    // An animated change moves nothing by itself; the offset changes only as frames pass. The
    // glide has to end on the exact target, since the later comparison has no tolerance.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -700));
    director.frame(3);
    float mid = table->getContentOffset().y;
    EXPECT_GT(mid, -700);
    EXPECT_LT(mid, -300);
    director.seconds(0.2);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -300));
    EXPECT_FALSE(table->isMoving());
    table->scrollToCellIndex(10, true);
    director.seconds(0.3);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
}

TEST_F(Table, ATapTouchesTheCellUnderTheFinger) {
    // The view's top row spans y 400..500 in the world. The release is 2 units away both ways,
    // which still counts as the same spot.
    director.down(150, 480); // cell 0 (top row)
    EXPECT_EQ(delegate.events, std::vector<std::string>{"highlight 0"});
    director.up(152, 478);
    // The highlight is taken back before the touch is reported, so a delegate that reacts to the
    // tap finds the cell in its normal state.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"highlight 0", "unhighlight 0", "touched 0"}));
    delegate.events.clear();
    director.tap(150, 250); // cell 2
    EXPECT_EQ(delegate.events.back(), "touched 2");
}

TEST_F(Table, ADragScrollsAndIsNoTap) {
    // World y 300 is 800 in the container, the border between cells 1 and 2, and it counts as cell
    // 2.
    director.down(150, 300);
    director.frame();
    director.move(150, 320);
    director.frame();
    director.move(150, 350);
    EXPECT_TRUE(table->isTouchMoved());
    // The offset covers the full 50 from the first touch point; the distance spent on recognising
    // the drag is not lost.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -700 + 50); // the content follows the finger
    director.frame(20);                                      // rest before letting go: no inertia
    director.up(150, 350);
    // Once the touch becomes a drag the highlight is withdrawn, and no "touched" follows at the
    // release.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"highlight 2", "unhighlight 2"}));
    director.seconds(0.5);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -650);
    EXPECT_GT(delegate.scrolled, 0);
}

TEST_F(Table, ATinyWobbleIsStillATap) {
    director.down(150, 300);
    // 3 across and 4 up is a distance of 5, short enough to remain a tap and leave the offset
    // alone.
    director.move(153, 304);
    director.up(153, 304);
    EXPECT_EQ(delegate.events.back(), "touched 2");
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -700));
}

TEST_F(Table, AFlingCoastsAndStopsInsideTheLimits) {
    director.down(150, 250);
    for (int i = 1; i <= 5; ++i) {
        director.frame();
        // Each frame moves the finger 20, 100 in all, which takes the offset from -700 to -600.
        // There is no rest before the release, unlike in the drag test, so the speed is kept and
        // the list coasts on.
        director.move(150, 250 + 20.0f * i);
    }
    director.up(150, 350);
    float atRelease = table->getContentOffset().y;
    EXPECT_FLOAT_EQ(atRelease, -600);
    director.frame(10);
    float coasting = table->getContentOffset().y;
    EXPECT_GT(coasting, atRelease + 50); // kept moving after the finger left
    EXPECT_TRUE(table->isMoving());
    director.seconds(3);
    EXPECT_FALSE(table->isMoving());
    float y = table->getContentOffset().y;
    // Coasting may end anywhere inside the limits; the test fixes the range and not the stopping
    // place.
    EXPECT_GE(y, -700);
    EXPECT_LE(y, 0);
}

TEST_F(Table, PullingPastTheTopResistsAndSpringsBack) {
    director.down(150, 400);
    director.move(150, 390); // past the slop
    director.move(150, 290); // 100 down: beyond the top, so only half of it
    // The list starts at its top limit, so both moves are beyond it and count half: -700 - 5 - 50
    // = -755.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -700 - 10 * 0.5f - 100 * 0.5f);
    director.frame(20);
    director.up(150, 290);
    director.frame(2);
    // Two frames after the release the list is still on its way back, so the return is animated
    // and not a jump.
    EXPECT_LT(table->getContentOffset().y, -700);
    director.seconds(0.3);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -700));
}

TEST_F(Table, AFlingPastTheEndBouncesBack) {
    // Starting nearer the end, the four moves of 40 bring the offset to -140, still inside the
    // limits. Only the speed left at the release can carry it past 0.
    table->setContentOffset(Vec2(0, -300));
    director.down(150, 250);
    for (int i = 1; i <= 4; ++i) {
        director.frame();
        director.move(150, 250 + 40.0f * i);
    }
    director.up(150, 410);
    bool overshot = false;
    for (int i = 0; i < 120; ++i) {
        director.frame();
        // The overshoot lasts only some of the 120 frames, so it is looked for after each one and
        // remembered.
        overshot = overshot || table->getContentOffset().y > 0;
    }
    EXPECT_TRUE(overshot);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
}

TEST_F(Table, TouchesOutsideTheViewOrWhileDisabledAreNotClaimed) {
    // The probe has a higher priority number than the table needs to be asked first, so it counts
    // exactly the touches the table leaves alone.
    uitest::ProbeLayer* behind = uitest::ProbeLayer::create(10);
    director.scene->addChild(behind);
    director.tap(50, 300);  // left of the view
    director.tap(150, 600); // above it
    EXPECT_EQ(behind->began, 2);
    EXPECT_TRUE(delegate.events.empty());
    table->setTouchEnabled(false);
    EXPECT_FALSE(table->isTouchEnabled());
    director.tap(150, 300);
    EXPECT_EQ(behind->began, 3);
    EXPECT_TRUE(delegate.events.empty());
    table->setTouchEnabled(true);
    director.tap(150, 300);
    EXPECT_EQ(delegate.events.back(), "touched 2");
    EXPECT_EQ(behind->began, 3); // claimed and swallowed
}

TEST_F(Table, DisablingTouchesMidDragSpringsBack) {
    director.down(150, 400);
    director.move(150, 380);
    director.move(150, 300);
    EXPECT_LT(table->getContentOffset().y, -700);
    // No release follows the down. Turning touches off has to end the drag itself, or the list
    // would stay pulled past its limit.
    table->setTouchEnabled(false);
    director.seconds(0.3);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -700));
    EXPECT_FALSE(table->isDragging());
}

TEST_F(Table, DrawsClippedToTheView) {
    uitest::RecordingRenderer r;
    r.drawTree(director.scene);
    ASSERT_EQ(r.clips.size(), 1u);
    EXPECT_EQ(r.clips[0], Rect(100, 200, 400, 300));
    // The depth is back to 0 after drawing, so each clip that was set was also removed and cannot
    // affect nodes drawn later.
    EXPECT_EQ(r.clipDepth, 0);
}

TEST_F(Table, PixelsOutsideTheViewStayUntouched) {
    // Every cell carries a red block wider and taller than the view.
    struct Red : Source {
        TableViewCell* tableCellAtIndex(TableView* t, unsigned idx) override {
            TableViewCell* c = Source::tableCellAtIndex(t, idx);
            // The block is 600 × 200 in a 400 × 100 cell, so without clipping it would spill out
            // to the right and above. The tag keeps a cell from getting a second block.
            if (!c->getChildByTag(7)) c->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 600, 200), 0, 7);
            return c;
        }
    } red;
    TableView* t = TableView::create(&red, Size(200, 200));
    t->setPosition(100, 100);
    // Takes the fixture's own table off the stage so that only the red one is drawn.
    director.scene->removeAllChildren();
    director.scene->addChild(t);
    std::unique_ptr<SdlRenderer> out(SdlRenderer::createOffscreen(640, 1136));
    Director::getInstance()->setRenderer(out.get());
    Director::getInstance()->drawScene();
    // The director was lent a bare pointer; it is cleared here, before the unique_ptr destroys the
    // renderer at the end of the test.
    Director::getInstance()->setRenderer(nullptr);
    SDL_Surface* s = out->surface();
    auto red_at = [&](int x, int yUp) {
        // Converts a height counted from the bottom into a surface row counted from the top: 150
        // becomes row 985.
        int y = 1136 - 1 - yUp;
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return p[0] > 200 && p[1] < 50;
    };
    EXPECT_TRUE(red_at(150, 150));
    // The view ends at 300 on both axes, so the points at 295 and 305 test the clip edge closely
    // from either side.
    EXPECT_TRUE(red_at(295, 295));
    EXPECT_FALSE(red_at(305, 150)); // right of the view
    EXPECT_FALSE(red_at(150, 305)); // above it
    EXPECT_FALSE(red_at(95, 150));
}

TEST_F(Table, HorizontalTablesFillFromTheLeft) {
    Source wide;
    wide.cell = Size(150, 300);
    TableView* t = TableView::create(&wide, Size(400, 300));
    // The table was created before the direction was set, so the container must be laid out anew:
    // ten cells of 150 make 1500 across, and the lower limit becomes 400 - 1500 = -1100.
    t->setDirection(ScrollViewDirection::Horizontal);
    t->setDelegate(&delegate);
    t->setPosition(100, 600);
    director.scene->addChild(t);
    EXPECT_EQ(t->getContainerSize(), Size(1500, 300));
    EXPECT_EQ(t->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(t->minContainerOffset(), Vec2(-1100, 0));
    EXPECT_EQ(t->cellAtIndex(1)->getPosition(), Vec2(150, 0));
    EXPECT_EQ(t->usedCellCount(), 3u); // 0..400 covers cells 0, 1, 2
    // Cell 4 starts at 4 × 150 = 600, so the offset is -600. The tap at x 120 is 20 into the view
    // and 620 in the container, which is inside cell 4.
    t->scrollToCellIndex(4);
    EXPECT_EQ(t->getContentOffset(), Vec2(-600, 0));
    director.tap(120, 700); // view's left end: cell 4
    EXPECT_EQ(delegate.events.back(), "touched 4");
    // Vertical finger movement does not scroll it.
    director.down(300, 700);
    director.move(300, 800);
    director.up(300, 800);
    EXPECT_EQ(t->getContentOffset(), Vec2(-600, 0));
}

TEST_F(Table, BottomUpFillPutsCellZeroAtTheBottom) {
    table->setVerticalFillOrder(TableViewVerticalFillOrder::BottomUp);
    // The fill order also decides where the list begins. Cell 0 is now at the container's bottom,
    // so the starting offset is 0 instead of -700.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(shown(), (std::vector<unsigned>{0, 1, 2}));
}

TEST_F(Table, ZoomingTellsTheDelegate) {
    table->setZoomScale(0.5f);
    EXPECT_EQ(delegate.zoomed, 1);
    EXPECT_FLOAT_EQ(table->getZoomScale(), 0.5f);
    // At half scale the content is 500 high, so the lower limit is 300 - 500 = -200.
    EXPECT_EQ(table->minContainerOffset(), Vec2(0, -200));
}

TEST_F(Table, AnEmptyTableHasNoCells) {
    source.count = 0;
    table->reloadData();
    EXPECT_EQ(table->usedCellCount(), 0u);
    EXPECT_EQ(table->getContainerSize(), Size(400, 0));
    // The tap is inside the view, but with no cells there is nothing to highlight or report.
    director.tap(150, 300);
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(Table, ReloadAsksAgainForCountAndCells) {
    source.count = 4;
    // The new count is not known to the table yet, so this still scrolls the old ten rows to their
    // end at offset 0. After the reload four rows are 400 high and 0 remains a valid offset, the
    // end of the shorter list, which shows cells 1 to 3.
    table->scrollToCellIndex(10);
    table->reloadData();
    EXPECT_EQ(table->numberOfCells(), 4u);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(shown(), (std::vector<unsigned>{1, 2, 3}));
}

} // namespace
