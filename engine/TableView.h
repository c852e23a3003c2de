#pragma once
// A scrolling view and the table built on it.
//
// ScrollView shows a part of its content container through a window of the view size, clipped to it. The
// content offset is the container's position inside the view: (0, 0) shows the container's bottom-left corner
// at the view's bottom-left; the offset ranges from minContainerOffset() = viewSize - containerSize (the far end)
// to maxContainerOffset() = (0, 0). A drag moves the content, with resistance beyond the ends; on release the
// content keeps its speed and slows down (inertia) and, when beyond an end, springs back (elastic bounce). All of
// it is stepped by the scheduler, so fixed-step timing holds. A touch that did not move is a tap.
//
// The node's own content size is the view size (so its bounding box is what is seen); the container has the
// size of the content.
//
// TableView fills the container with cells asked from its data source, only for the cells in view; cells that
// scroll out are kept for reuse (dequeueCell). Vertical tables fill from the top (cell 0 at the top) unless told
// otherwise; horizontal tables from the left.
#include "engine/Layer.h"

#include <vector>

namespace eng {

class ScrollView;
class TableView;
class TableViewCell;

enum class ScrollViewDirection { None = -1, Horizontal = 0, Vertical = 1, Both = 2 };
enum class TableViewVerticalFillOrder { TopDown = 0, BottomUp = 1 };

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView* /*view*/) {}
};

class ScrollView : public Layer {
public:
    // Tuning of the motion, in design points and seconds.
    static constexpr float kTapSlop = 10;             // movement before a touch counts as a drag
    static constexpr float kFrictionPerFrame = 0.95f; // speed kept per 1/60 s while coasting
    static constexpr float kStopSpeed = 12;           // coasting ends below this speed (points/s)
    static constexpr float kMaxSpeed = 6000;
    static constexpr float kBounceDuration = 0.15f; // springing back from beyond an end
    static constexpr float kOffsetAnimationDuration = 0.15f;
    static constexpr float kOverscrollResistance = 0.5f;

    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container);
    ~ScrollView() override;

    Node* getContainer() const { return m_container; }
    // Size of the content (the container's content size).
    Size getContainerSize() const;
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return m_viewSize; }

    void setDirection(ScrollViewDirection d) { m_direction = d; }
    ScrollViewDirection getDirection() const { return m_direction; }
    void setBounceable(bool on) { m_bounceable = on; }
    bool isBounceable() const { return m_bounceable; }
    void setClippingToBounds(bool on) { m_clipping = on; }
    bool isClippingToBounds() const { return m_clipping; }
    void setDelegate(ScrollViewDelegate* d) { m_delegate = d; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }

    // Moves the content. Without animation the offset is set as given (even beyond the ends); with animation
    // it glides there in kOffsetAnimationDuration.
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // The offset pulled inside the limits.
    Vec2 clampOffset(const Vec2& offset) const;

    void setZoomScale(float scale);
    float getZoomScale() const;

    bool isDragging() const { return m_dragging; }
    bool isTouchMoved() const { return m_touchMoved; }
    // Coasting, springing back or gliding to a set offset.
    bool isMoving() const { return m_decelerating || m_animating; }
    // Stops any motion where it is.
    void stopMotion();

    void setTouchEnabled(bool enabled) override;

    bool ccTouchBegan(Touch* touch) override;
    void ccTouchMoved(Touch* touch) override;
    void ccTouchEnded(Touch* touch) override;
    void ccTouchCancelled(Touch* touch) override;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
               const Color3B& parentColor) override;

protected:
    // Called after every change of the offset or zoom, before the delegate hears of it.
    virtual void onScrolled() {}
    // A touch ended without dragging (location in the container's space).
    virtual void onTap(Touch* /*touch*/) {}
    virtual void onTouchBeganInView(Touch* /*touch*/) {}
    // The touch started to drag, or was cancelled.
    virtual void onTapCancelled() {}

    void applyOffset(const Vec2& offset);
    bool containsTouch(const Touch* touch) const;
    Vec2 axisMask() const;

private:
    void step(float dt);
    void startRelocate();
    void endTouch();

    Node* m_container = nullptr;
    Size m_viewSize;
    ScrollViewDirection m_direction = ScrollViewDirection::Both;
    bool m_bounceable = true;
    bool m_clipping = true;
    ScrollViewDelegate* m_delegate = nullptr;

    // touch
    const Touch* m_touch = nullptr;
    bool m_dragging = false;
    bool m_touchMoved = false;
    Vec2 m_touchStart; // world
    Vec2 m_touchLast;  // world
    struct Sample {
        double time;
        Vec2 position; // world
    };
    std::vector<Sample> m_samples;

    // motion
    double m_clock = 0;
    bool m_decelerating = false;
    Vec2 m_velocity;
    bool m_animating = false;
    Vec2 m_animFrom, m_animTo;
    float m_animElapsed = 0, m_animDuration = 0;
};

class TableViewCell : public Node {
public:
    static constexpr unsigned kInvalidIndex = ~0u;
    static TableViewCell* create();
    bool init() override;
    unsigned getIdx() const { return m_idx; }
    void setIdx(unsigned idx) { m_idx = idx; }
    // Forgets the index (the cell is free for reuse).
    void reset() { m_idx = kInvalidIndex; }

private:
    unsigned m_idx = kInvalidIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of every cell, unless tableCellSizeForIndex says otherwise.
    virtual Size cellSizeForTable(TableView* /*table*/) { return Size(); }
    virtual Size tableCellSizeForIndex(TableView* table, unsigned /*idx*/) { return cellSizeForTable(table); }
    // A cell for the index: a reused one from table->dequeueCell() or a new one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) = 0;
    virtual unsigned numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A cell was tapped (touched and released without dragging).
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellUnhighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellWillRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
};

class TableView : public ScrollView {
public:
    // The data source is not owned and must outlive the table. Vertical, filled top-down.
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);
    bool initWithDataSource(TableViewDataSource* dataSource, const Size& viewSize);
    ~TableView() override;

    void setDataSource(TableViewDataSource* ds) { m_dataSource = ds; }
    TableViewDataSource* getDataSource() const { return m_dataSource; }
    // Also the scroll delegate.
    void setDelegate(TableViewDelegate* d);
    TableViewDelegate* getDelegate() const { return m_tableDelegate; }
    void setVerticalFillOrder(TableViewVerticalFillOrder order);
    TableViewVerticalFillOrder getVerticalFillOrder() const { return m_fillOrder; }
    // Vertical or Horizontal (Both and None act as Vertical).
    void setDirection(ScrollViewDirection d);

    // Asks the data source again for the count, the sizes and the visible cells; keeps the offset (pulled
    // inside the new limits).
    void reloadData();
    // Scrolls so that the cell starts at the view's start (its top for a vertical table, its left for a
    // horizontal one), within the limits: an index at or past the end scrolls to the end.
    void scrollToCellIndex(unsigned idx, bool animated = false);
    // The offset scrollToCellIndex would go to.
    Vec2 offsetForCellIndex(unsigned idx) const;

    // A free cell for reuse, or null.
    TableViewCell* dequeueCell();
    // The cell shown for an index, or null when it is not in view.
    TableViewCell* cellAtIndex(unsigned idx) const;
    unsigned numberOfCells() const { return m_count; }
    // Where a cell sits in the container (its bottom-left corner).
    Vec2 cellPosition(unsigned idx) const;
    // The cell index at a point of the container, or kInvalidIndex.
    unsigned indexAtContainerPoint(const Vec2& p) const;
    size_t usedCellCount() const { return m_used.size(); }
    size_t freeCellCount() const { return m_free.size(); }

protected:
    void onScrolled() override;
    void onTap(Touch* touch) override;
    void onTouchBeganInView(Touch* touch) override;
    void onTapCancelled() override;

private:
    bool isVertical() const;
    void recomputeLayout();
    void updateCells();
    void recycle(TableViewCell* cell);
    void placeCell(unsigned idx);

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    TableViewVerticalFillOrder m_fillOrder = TableViewVerticalFillOrder::TopDown;
    unsigned m_count = 0;
    std::vector<float> m_positions;     // start of each cell along the axis, from the fill start; n + 1 entries
    std::vector<TableViewCell*> m_used; // children of the container, by index
    std::vector<TableViewCell*> m_free; // retained, waiting for reuse
    TableViewCell* m_touchedCell = nullptr;
    bool m_updating = false;
};

} // namespace eng
