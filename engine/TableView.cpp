/*
 * Moves a container node inside a clipped window by touch, inertia and timed glides, and fills it
 * with recycled cells when the window is a table. Touch handlers turn finger movement into offsets
 * and a release into a velocity, which step() then carries on. Changes made through applyOffset()
 * reach onScrolled() before the delegate, and the table answers there by recycling cells that left
 * the view and placing those that entered. The table's placement, hit testing and visible range
 * read the running sums in m_positions, so recomputeLayout() must run before updateCells()
 * whenever the count, the sizes, the direction or the fill order change.
 */
#include "engine/TableView.h"

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Names the schedule of step(); onEnter() looks it up by this key and the view itself, so entering
// again does not add a second one.
const char kStepKey[] = "eng.ScrollView.step";
} // namespace

// --- scroll view -----------------------------------------------------------------------------------------------

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createWith<ScrollView>(&ScrollView::initWithViewSize, viewSize, container);
}

// Sets up the container, a plain node when none is given, and switches touches on. With its anchor
// at the bottom-left corner the container's position is the content offset itself, and zooming
// grows the content away from that corner.
bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    Layer::init();
    m_container = container ? container : Node::create();
    m_container->setAnchorPoint(Vec2(0, 0));
    m_container->ignoreAnchorPointForPosition(false);
    m_container->setPosition(0, 0);
    addChild(m_container);
    setViewSize(viewSize);
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

ScrollView::~ScrollView() = default;

Size ScrollView::getContainerSize() const { return m_container->getContentSize(); }

void ScrollView::setViewSize(const Size& size) {
    m_viewSize = size;
    setContentSize(size);
}

// Gives 1 for an axis that scrolls and 0 for one that does not. Multiplying a movement by it drops
// the part across the scroll direction.
Vec2 ScrollView::axisMask() const {
    switch (m_direction) {
    case ScrollViewDirection::Horizontal: return Vec2(1, 0);
    case ScrollViewDirection::Vertical: return Vec2(0, 1);
    case ScrollViewDirection::Both: return Vec2(1, 1);
    default: return Vec2(0, 0);
    }
}

// The lowest offset, which shows the far end: a view 300 high with content 1000 high gives y =
// -700. Content only 200 high gives y = 100, and maxContainerOffset() then gives 100 too, which
// pins it to the top.
Vec2 ScrollView::minContainerOffset() const {
    const Size& c = m_container->getContentSize();
    float s = m_container->getScaleX();
    float x = m_viewSize.width - c.width * s;
    float y = m_viewSize.height - c.height * s;
    // Content narrower than the view rests at the left; shorter content rests at the top.
    return Vec2(std::min(x, 0.0f), y);
}

Vec2 ScrollView::maxContainerOffset() const {
    const Size& c = m_container->getContentSize();
    float s = m_container->getScaleY();
    float y = m_viewSize.height - c.height * s;
    return Vec2(0, std::max(y, 0.0f));
}

// Relies on the lower limit not exceeding the upper one. With limits -700 and 0, an offset of -800
// becomes -700 and 40 becomes 0.
Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return Vec2(std::max(lo.x, std::min(hi.x, offset.x)), std::max(lo.y, std::min(hi.y, offset.y)));
}

Vec2 ScrollView::getContentOffset() const { return m_container->getPosition(); }

// The common path for offset changes that must be announced. An unchanged offset returns early, so
// neither the cells nor the delegate are disturbed.
void ScrollView::applyOffset(const Vec2& offset) {
    if (offset == m_container->getPosition()) return;
    m_container->setPosition(offset);
    retain(); // a delegate may remove the view
    onScrolled();
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
    release();
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kOffsetAnimationDuration);
        return;
    }
    // A running glide or coasting would overwrite the new offset at the next step, so it ends
    // first.
    stopMotion();
    applyOffset(offset);
}

// Records the start and the target of a glide; step() does the moving. The target is not clamped.
// A duration of zero or less is applied at once, which also keeps m_animDuration above zero for
// the division in step().
void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    m_decelerating = false;
    if (seconds <= 0) {
        m_animating = false;
        applyOffset(offset);
        return;
    }
    m_animating = true;
    m_animFrom = getContentOffset();
    m_animTo = offset;
    m_animElapsed = 0;
    m_animDuration = seconds;
}

void ScrollView::stopMotion() {
    m_decelerating = false;
    m_animating = false;
    m_velocity = Vec2();
}

// Ignores a scale of zero or less, since updateCells() divides by it. The offset stays as it is,
// but the visible part of the content changes, so onScrolled() runs here as well.
void ScrollView::setZoomScale(float scale) {
    if (scale <= 0 || scale == m_container->getScale()) return;
    m_container->setScale(scale);
    retain();
    onScrolled();
    if (m_delegate) m_delegate->scrollViewDidZoom(this);
    release();
}

float ScrollView::getZoomScale() const { return m_container->getScale(); }

bool ScrollView::containsTouch(const Touch* touch) const {
    Vec2 p = convertToNodeSpace(touch->getLocation());
    return p.x >= 0 && p.y >= 0 && p.x <= m_viewSize.width && p.y <= m_viewSize.height;
}

void ScrollView::setTouchEnabled(bool enabled) {
    // A view that stops listening would not hear the end of the current touch, so the touch is
    // closed here.
    if (!enabled && m_touch) endTouch();
    Layer::setTouchEnabled(enabled);
}

// Closes a touch without a tap and without a fling, for a cancelled touch or when touches are
// switched off. A touch that had become a drag already had its onTapCancelled() in ccTouchMoved(),
// so it is not called twice.
void ScrollView::endTouch() {
    bool wasTap = m_touch && !m_touchMoved;
    m_touch = nullptr;
    m_dragging = false;
    m_samples.clear();
    if (wasTap) onTapCancelled();
    startRelocate();
}

// Follows one finger at a time: a second touch is refused while m_touch is set. A view hidden by
// itself or by one of its ancestors refuses too.
bool ScrollView::ccTouchBegan(Touch* touch) {
    if (!m_running || m_touch || m_direction == ScrollViewDirection::None) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    if (!containsTouch(touch)) return false;
    // A finger put on moving content catches it where it is, possibly beyond an end. The
    // relocation at the end of the touch brings it back.
    stopMotion();
    m_touch = touch;
    m_dragging = true;
    m_touchMoved = false;
    m_touchStart = m_touchLast = touch->getLocation();
    m_samples.clear();
    // Samples are stamped with m_clock, the time summed up by step(), so the release speed is
    // measured in scheduler time.
    m_samples.push_back({m_clock, m_touchStart});
    retain();
    onTouchBeganInView(touch);
    release();
    return true;
}

void ScrollView::ccTouchMoved(Touch* touch) {
    if (touch != m_touch) return;
    Vec2 loc = touch->getLocation();
    m_samples.push_back({m_clock, loc});
    // Keeps the history short: the 33rd sample drops the oldest 16 and leaves 17. The release
    // looks at the newest ones.
    if (m_samples.size() > 32) m_samples.erase(m_samples.begin(), m_samples.begin() + 16);
    if (!m_touchMoved) {
        // The distance is taken from the start of the touch, so a slow drift adds up to a drag.
        // Only movement along the scroll axis counts: 50 points sideways in a vertical view still
        // leave a tap. m_touchLast stays at the start meanwhile, so the first drag step includes
        // the distance covered so far.
        Vec2 d = convertToNodeSpace(loc) - convertToNodeSpace(m_touchStart);
        Vec2 m = axisMask();
        if (Vec2(d.x * m.x, d.y * m.y).length() < kTapSlop) return;
        m_touchMoved = true;
        retain();
        onTapCancelled();
        release();
    }
    // Both points are converted before subtracting, so the difference is in the view's own units
    // even when a parent is scaled.
    Vec2 delta = convertToNodeSpace(loc) - convertToNodeSpace(m_touchLast);
    m_touchLast = loc;
    Vec2 mask = axisMask();
    delta = Vec2(delta.x * mask.x, delta.y * mask.y);
    Vec2 off = getContentOffset();
    Vec2 next = off + delta;
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    // Resistance applies only while the finger pushes further out: at the limit 0 a move of 10
    // gives 5. Pulling back towards the content goes at full speed.
    if (m_bounceable) {
        // Beyond an end the content follows the finger at half the speed.
        if ((next.x > hi.x && delta.x > 0) || (next.x < lo.x && delta.x < 0))
            next.x = off.x + delta.x * kOverscrollResistance;
        if ((next.y > hi.y && delta.y > 0) || (next.y < lo.y && delta.y < 0))
            next.y = off.y + delta.y * kOverscrollResistance;
    } else {
        next = clampOffset(next);
    }
    applyOffset(next);
}

// Ends the touch as a tap, a fling or a rest. The touch state is cleared before the callbacks run,
// and the view is retained because a tap may lead to its removal.
void ScrollView::ccTouchEnded(Touch* touch) {
    if (touch != m_touch) return;
    m_touch = nullptr;
    m_dragging = false;
    retain();
    if (!m_touchMoved) {
        m_samples.clear();
        onTap(touch);
        // The touch may have stopped a spring back midway, so a tap starts it again when the
        // content is beyond an end.
        startRelocate();
        release();
        return;
    }
    // The finger's speed over its last tenth of a second; none when it rested before letting go.
    Vec2 velocity;
    const double window = 0.1;
    // Without a sample in the last 0.1 s the velocity stays zero. Otherwise the loop walks back to
    // the oldest sample within 0.1 s of the newest: 30 points covered in 0.1 s give 300 points/s.
    if (!m_samples.empty() && m_clock - m_samples.back().time <= window) {
        const Sample& last = m_samples.back();
        size_t first = m_samples.size() - 1;
        while (first > 0 && m_samples[first - 1].time >= last.time - window) --first;
        double dt = last.time - m_samples[first].time;
        // Samples taken between two steps share one clock value, so one frame's interval stands in
        // for the zero time and avoids a division by zero.
        if (dt <= 0) dt = Director::getInstance()->getAnimationInterval();
        Vec2 d = convertToNodeSpace(last.position) - convertToNodeSpace(m_samples[first].position);
        Vec2 mask = axisMask();
        velocity = Vec2(float(d.x * mask.x / dt), float(d.y * mask.y / dt));
    }
    m_samples.clear();
    float speed = velocity.length();
    // Scales both components alike, so a capped fling keeps its direction.
    if (speed > kMaxSpeed) velocity = velocity * (kMaxSpeed / speed);
    if (velocity.length() > kStopSpeed) {
        m_velocity = velocity;
        m_decelerating = true;
        m_animating = false;
    } else {
        startRelocate();
    }
    release();
}

void ScrollView::ccTouchCancelled(Touch* touch) {
    if (touch != m_touch) return;
    endTouch();
}

// Glides back to the nearest allowed offset, and does nothing when the content is already within
// the limits.
void ScrollView::startRelocate() {
    Vec2 off = getContentOffset();
    Vec2 inside = clampOffset(off);
    if (inside != off) setContentOffsetInDuration(inside, kBounceDuration);
}

// Advances the clock, then at most one kind of motion: a glide takes precedence over coasting. The
// clock runs during a drag too, because the touch samples need it.
void ScrollView::step(float dt) {
    m_clock += dt;
    if (m_dragging) return;
    if (m_animating) {
        m_animElapsed += dt;
        float t = std::min(1.0f, m_animElapsed / m_animDuration);
        // Fast at first and slow at the end: half of the time covers 0.75 of the way.
        float e = 1 - (1 - t) * (1 - t); // ease out
        Vec2 target = t >= 1 ? m_animTo : m_animFrom + (m_animTo - m_animFrom) * e;
        // Cleared before the callbacks in applyOffset(), so a glide started by one of them is not
        // cancelled here.
        if (t >= 1) m_animating = false;
        applyOffset(target);
        return;
    }
    if (!m_decelerating) return;
    // Friction and brake are given per 1/60 s, so raising them to this power makes the slowdown
    // independent of the step length. A step of 1/30 s counts as 2 frames: the brake is 0.25 and
    // the friction 0.9025.
    float frames = dt * 60;
    Vec2 next = getContentOffset() + m_velocity * dt;
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    if (m_bounceable) {
        // Past an end the content brakes hard, and never goes further than half the view.
        float brake = std::pow(0.5f, frames);
        if (next.x > hi.x || next.x < lo.x) m_velocity.x *= brake;
        if (next.y > hi.y || next.y < lo.y) m_velocity.y *= brake;
        next.x = std::max(lo.x - m_viewSize.width / 2, std::min(hi.x + m_viewSize.width / 2, next.x));
        next.y = std::max(lo.y - m_viewSize.height / 2, std::min(hi.y + m_viewSize.height / 2, next.y));
    } else {
        // Without bounce the content stops at the limit, and the velocity is zeroed on the blocked
        // axis alone, so a diagonal fling slides on along the other.
        Vec2 inside = clampOffset(next);
        if (inside.x != next.x) m_velocity.x = 0;
        if (inside.y != next.y) m_velocity.y = 0;
        next = inside;
    }
    m_velocity = m_velocity * std::pow(kFrictionPerFrame, frames);
    applyOffset(next);
    // A fling at 6000 points/s with friction alone falls below 12 after about 122 frames, or two
    // seconds. Content that came to rest beyond an end then springs back.
    if (m_velocity.length() < kStopSpeed) {
        m_decelerating = false;
        m_velocity = Vec2();
        startRelocate();
    }
}

void ScrollView::onEnter() {
    Layer::onEnter();
    // The motion is stepped by the scheduler, every step, while the view is on the stage (scheduled here
    // because a cleanup removes every schedule of a node).
    if (!Director::getInstance()->getScheduler()->isScheduled(kStepKey, this))
        schedule(kStepKey, [this](float dt) { step(dt); });
}

// Drops the touch as endTouch() does, including the end of a pending tap, but starts no spring
// back as the view is leaving the stage.
void ScrollView::onExit() {
    if (m_touch && !m_touchMoved) onTapCancelled();
    m_touch = nullptr;
    m_dragging = false;
    m_samples.clear();
    Layer::onExit();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                       const Color3B& parentColor) {
    if (!isVisible()) return;
    if (!m_clipping) {
        Layer::visit(renderer, parentToWorld, parentOpacity, parentColor);
        return;
    }
    // The clip is given in world coordinates, so the node's own transform is joined with the
    // parent's first. The push and the pop must stay paired around the drawing.
    AffineTransform toWorld = nodeToParentTransform().concat(parentToWorld);
    renderer.pushClip(toWorld.applyToRect(Rect(0, 0, m_viewSize.width, m_viewSize.height)));
    Layer::visit(renderer, parentToWorld, parentOpacity, parentColor);
    renderer.popClip();
}

// --- cells -----------------------------------------------------------------------------------------------------

TableViewCell* TableViewCell::create() { return createNode<TableViewCell>(); }

// The bottom-left anchor matches cellPosition(), which gives a cell's bottom-left corner.
bool TableViewCell::init() {
    setAnchorPoint(Vec2(0, 0));
    return true;
}

// --- table view ------------------------------------------------------------------------------------------------

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize) {
    return createWith<TableView>(&TableView::initWithDataSource, dataSource, viewSize);
}

bool TableView::initWithDataSource(TableViewDataSource* dataSource, const Size& viewSize) {
    initWithViewSize(viewSize, nullptr);
    // The base setter changes the direction alone. The table's own would also lay out and fill
    // cells, before the data source is set.
    ScrollView::setDirection(ScrollViewDirection::Vertical);
    m_dataSource = dataSource;
    recomputeLayout();
    // Start at the beginning of the list: its top, or its left.
    getContainer()->setPosition(isVertical() && m_fillOrder == TableViewVerticalFillOrder::TopDown
                                    ? Vec2(0, minContainerOffset().y)
                                    : Vec2(0, 0));
    updateCells();
    return true;
}

// Only the free cells hold a reference of the table's own; the shown ones are held by the
// container as its children.
TableView::~TableView() {
    for (TableViewCell* c : m_free) c->release();
}

void TableView::setDelegate(TableViewDelegate* d) {
    m_tableDelegate = d;
    ScrollView::setDelegate(d);
}

bool TableView::isVertical() const { return getDirection() != ScrollViewDirection::Horizontal; }

// Moves the shown cells to the free list, lays out again and returns to the beginning of the list.
// The layout must come before the position, since minContainerOffset() reads the new container
// size.
void TableView::setVerticalFillOrder(TableViewVerticalFillOrder order) {
    if (order == m_fillOrder) return;
    m_fillOrder = order;
    // Walks over a copy, because recycle() erases from m_used.
    for (TableViewCell* c : std::vector<TableViewCell*>(m_used)) recycle(c);
    recomputeLayout();
    // A glide still running would head for an offset of the old layout.
    stopMotion();
    getContainer()->setPosition(isVertical() && m_fillOrder == TableViewVerticalFillOrder::TopDown
                                    ? Vec2(0, minContainerOffset().y)
                                    : Vec2(0, 0));
    updateCells();
}

// Turning the table makes the other side of the cell sizes count, so the layout is rebuilt and
// scrolling starts again at the beginning.
void TableView::setDirection(ScrollViewDirection d) {
    if (d == ScrollViewDirection::Both || d == ScrollViewDirection::None) d = ScrollViewDirection::Vertical;
    if (d == getDirection()) return;
    ScrollView::setDirection(d);
    for (TableViewCell* c : std::vector<TableViewCell*>(m_used)) recycle(c);
    recomputeLayout();
    stopMotion();
    getContainer()->setPosition(isVertical() && m_fillOrder == TableViewVerticalFillOrder::TopDown
                                    ? Vec2(0, minContainerOffset().y)
                                    : Vec2(0, 0));
    updateCells();
}

// Sums the cell sizes along the axis: heights 10, 20 and 30 give positions 0, 10, 30 and 60. A
// negative size counts as 0, which keeps the positions sorted for the binary searches. The first
// entry exists even with no cells, so m_positions.back() is valid. Across the axis the container
// is as large as the view, leaving nothing to scroll there at scale 1.
void TableView::recomputeLayout() {
    m_count = m_dataSource ? m_dataSource->numberOfCellsInTableView(this) : 0;
    m_positions.assign(1, 0.0f);
    m_positions.reserve(m_count + 1);
    bool vertical = isVertical();
    for (unsigned i = 0; i < m_count; ++i) {
        Size s = m_dataSource->tableCellSizeForIndex(this, i);
        m_positions.push_back(m_positions.back() + std::max(0.0f, vertical ? s.height : s.width));
    }
    float total = m_positions.back();
    const Size& view = getViewSize();
    getContainer()->setContentSize(vertical ? Size(view.width, total) : Size(total, view.height));
}

// The y axis points up, so a top-down table measures from the total height: with positions 0, 10,
// 30, 60 cell 0 sits at y = 50 and cell 1 at y = 30.
Vec2 TableView::cellPosition(unsigned idx) const {
    if (idx >= m_count) return Vec2();
    if (!isVertical()) return Vec2(m_positions[idx], 0);
    if (m_fillOrder == TableViewVerticalFillOrder::BottomUp) return Vec2(0, m_positions[idx]);
    return Vec2(0, m_positions.back() - m_positions[idx + 1]);
}

// Finds the last cell starting at or before the distance from the fill start. With positions 0,
// 10, 30, 60 a distance of 10 gives cell 1, so a shared edge belongs to the later cell. A cell of
// size 0 cannot be hit.
unsigned TableView::indexAtContainerPoint(const Vec2& p) const {
    float total = m_positions.back();
    float d = !isVertical() ? p.x : m_fillOrder == TableViewVerticalFillOrder::BottomUp ? p.y : total - p.y;
    if (m_count == 0 || d < 0 || d >= total) return TableViewCell::kInvalidIndex;
    auto it = std::upper_bound(m_positions.begin(), m_positions.end(), d);
    return static_cast<unsigned>(it - m_positions.begin()) - 1;
}

// With a view of 300 and a total of 1000, a top-down cell starting at 200 gives 300 - 800 = -500,
// which is 200 above the resting offset of -700. An index past the end uses the total as its
// start, and the clamp brings that back to the last full view.
Vec2 TableView::offsetForCellIndex(unsigned idx) const {
    if (idx > m_count) idx = m_count;
    float start = m_positions[idx];
    const Size& view = getViewSize();
    Vec2 target;
    if (!isVertical()) target = Vec2(-start, 0);
    else if (m_fillOrder == TableViewVerticalFillOrder::BottomUp) target = Vec2(0, -start);
    else target = Vec2(0, view.height - (m_positions.back() - start)); // the cell's top at the view's top
    return clampOffset(target);
}

void TableView::scrollToCellIndex(unsigned idx, bool animated) { setContentOffset(offsetForCellIndex(idx), animated); }

// Recycles the shown cells first, so the data source is asked for them anew even where the index
// stays in view.
void TableView::reloadData() {
    for (TableViewCell* c : std::vector<TableViewCell*>(m_used)) recycle(c);
    recomputeLayout();
    Vec2 off = getContentOffset();
    Vec2 inside = clampOffset(off);
    if (inside != off) {
        stopMotion();
        // The position is set directly, so the delegate gets no scroll message for this
        // correction.
        getContainer()->setPosition(inside);
    }
    updateCells();
}

// Hands out the cell that has waited longest. It has no index any more and keeps its old contents,
// which the data source must replace.
TableViewCell* TableView::dequeueCell() {
    if (m_free.empty()) return nullptr;
    TableViewCell* cell = m_free.front();
    m_free.erase(m_free.begin());
    cell->autorelease(); // our reference goes to the pool; the table retains it again when it shows it
    return cell;
}

// A binary search, which depends on m_used being sorted by index.
TableViewCell* TableView::cellAtIndex(unsigned idx) const {
    auto it = std::lower_bound(m_used.begin(), m_used.end(), idx,
                               [](const TableViewCell* c, unsigned i) { return c->getIdx() < i; });
    return it != m_used.end() && (*it)->getIdx() == idx ? *it : nullptr;
}

// Moves a shown cell to the free list. The delegate is told before reset(), while the cell still
// has its index.
void TableView::recycle(TableViewCell* cell) {
    auto it = std::find(m_used.begin(), m_used.end(), cell);
    if (it == m_used.end()) return;
    m_used.erase(it);
    if (m_tableDelegate) m_tableDelegate->tableCellWillRecycle(this, cell);
    // Taken before the cell leaves the container, whose reference may be the last one.
    cell->retain();
    m_free.push_back(cell);
    cell->reset();
    if (cell->getParent() == getContainer()) getContainer()->removeChild(cell, true);
}

// Asks the data source for a cell and shows it at the index; a null answer leaves the place empty.
// The cell is retained throughout, since it may change lists and parents on the way.
void TableView::placeCell(unsigned idx) {
    if (!m_dataSource) return;
    TableViewCell* cell = m_dataSource->tableCellAtIndex(this, idx);
    if (!cell) return;
    cell->retain();
    // A free cell handed back without dequeueCell leaves the free list too.
    auto freeIt = std::find(m_free.begin(), m_free.end(), cell);
    if (freeIt != m_free.end()) {
        m_free.erase(freeIt);
        cell->release();
    }
    // A cell that is already shown at another index leaves its old place in m_used before the
    // index changes, or the list would lose its order.
    if (TableViewCell* shown = cellAtIndex(cell->getIdx()); shown == cell)
        m_used.erase(std::find(m_used.begin(), m_used.end(), cell));
    cell->setIdx(idx);
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(cellPosition(idx));
    // A cell without a size of its own takes the one from the data source.
    if (cell->getContentSize() == Size()) cell->setContentSize(m_dataSource->tableCellSizeForIndex(this, idx));
    if (cell->getParent() != getContainer()) {
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        getContainer()->addChild(cell);
    }
    auto pos = std::lower_bound(m_used.begin(), m_used.end(), idx,
                                [](const TableViewCell* c, unsigned i) { return c->getIdx() < i; });
    m_used.insert(pos, cell);
    cell->release();
}

// Works out the range of visible indexes, recycles cells outside it and fills the gaps. Recycling
// goes first, so that the data source finds those cells in dequeueCell().
void TableView::updateCells() {
    // The callbacks below may scroll the table and arrive here again; the inner call returns and
    // leaves both lists to the outer one.
    if (m_updating) return;
    m_updating = true;
    unsigned start = 0, end = 0;
    if (m_count > 0) {
        Vec2 off = getContentOffset();
        float s = getZoomScale();
        const Size& view = getViewSize();
        float total = m_positions.back();
        float a, b;
        if (!isVertical()) {
            a = -off.x / s;
            b = (-off.x + view.width) / s;
        } else {
            // Dividing by the zoom turns view distances into container distances. A top-down table
            // then flips them: total 1000, view 300 and offset -700 give lo = 700 and hi = 1000,
            // so a = 0 and b = 300.
            float lo = -off.y / s, hi = (-off.y + view.height) / s;
            if (m_fillOrder == TableViewVerticalFillOrder::BottomUp) {
                a = lo;
                b = hi;
            } else {
                a = total - hi;
                b = total - lo;
            }
        }
        // Cells i with positions[i] < b and positions[i + 1] > a.
        start = static_cast<unsigned>(std::upper_bound(m_positions.begin() + 1, m_positions.end(), a) -
                                      (m_positions.begin() + 1));
        // With positions 0, 10, 20, 30 and the window from 10 to 20, start is 1 and end is 2:
        // cells that merely touch an edge of the window are left out.
        end = static_cast<unsigned>(std::lower_bound(m_positions.begin(), m_positions.begin() + m_count, b) -
                                    m_positions.begin());
        if (end < start) end = start;
    }
    for (TableViewCell* c : std::vector<TableViewCell*>(m_used))
        if (c->getIdx() < start || c->getIdx() >= end) recycle(c);
    for (unsigned i = start; i < end; ++i)
        if (!cellAtIndex(i)) placeCell(i);
    m_updating = false;
}

void TableView::onScrolled() { updateCells(); }

// Converting into the container's space takes offset and zoom into account. A touch on an empty
// area remembers no cell, so no tap follows.
void TableView::onTouchBeganInView(Touch* touch) {
    m_touchedCell = nullptr;
    unsigned idx = indexAtContainerPoint(getContainer()->convertToNodeSpace(touch->getLocation()));
    TableViewCell* cell = idx == TableViewCell::kInvalidIndex ? nullptr : cellAtIndex(idx);
    if (!cell) return;
    m_touchedCell = cell;
    if (m_tableDelegate) m_tableDelegate->tableCellHighlight(this, cell);
}

// Forgets the cell before telling the delegate, so one highlight is undone once.
void TableView::onTapCancelled() {
    TableViewCell* cell = m_touchedCell;
    m_touchedCell = nullptr;
    if (cell && m_tableDelegate) m_tableDelegate->tableCellUnhighlight(this, cell);
}

void TableView::onTap(Touch* touch) {
    TableViewCell* cell = m_touchedCell;
    m_touchedCell = nullptr;
    // A cell recycled while the finger was down has lost its index and is not reported as tapped.
    if (!cell || cell->getIdx() == TableViewCell::kInvalidIndex) return;
    if (!m_tableDelegate) return;
    // The delegate may reload the table or remove the cell in the first call, and the cell is
    // still needed for the second.
    cell->retain();
    m_tableDelegate->tableCellUnhighlight(this, cell);
    // Movement across the scroll axis does not make a drag, so the finger can leave the view
    // sideways. The highlight is then undone without a tap.
    if (containsTouch(touch)) m_tableDelegate->tableCellTouched(this, cell);
    cell->release();
}

} // namespace eng
