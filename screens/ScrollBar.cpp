/*
 * Keeps a scroll bar and a table in step, with the table's content offset as the one source for
 * the slider's place. Touches don't move the slider: they turn a slider distance into an offset
 * and set it on the table, and update places the slider from the offset the table then has, so it
 * also follows scrolling that began elsewhere. Places along the bar are measured from its middle,
 * from -(V - S) / 2 to (V - S) / 2 for a view of length V and a slider of length S.
 */
#include "screens/ScrollBar.h"

#include "engine/Scale9Sprite.h"
#include "engine/TableView.h"
#include "engine/Touch.h"

#include <algorithm>
#include <cmath>

namespace {
const float kSizeEpsilon = 0.00001f;
// Float rounding at the very ends of the list must not freeze the slider short of its end.
const float kEndSlack = 0.01f;
} // namespace

// An image name that is null leaves its sprite null, and the other create then returns null. Only
// this overload sets the track's opacity; ready-made sprites keep their own.
ScrollBar* ScrollBar::create(const char* trackImage, const char* sliderImage, eng::TableView* table,
                             ScrollBarDirection dir) {
    eng::Scale9Sprite* track = trackImage ? eng::Scale9Sprite::create(trackImage) : nullptr;
    eng::Scale9Sprite* slider = sliderImage ? eng::Scale9Sprite::create(sliderImage) : nullptr;
    if (track) track->setOpacity(kTrackOpacity);
    return create(track, slider, table, dir);
}

ScrollBar* ScrollBar::create(eng::Scale9Sprite* track, eng::Scale9Sprite* slider, eng::TableView* table,
                             ScrollBarDirection dir) {
    if (!track || !slider || !table) return nullptr;
    return eng::createWith<ScrollBar>(&ScrollBar::myInit, track, slider, table, dir);
}

bool ScrollBar::myInit(eng::Scale9Sprite* trackSprite, eng::Scale9Sprite* sliderSprite, eng::TableView* table,
                       ScrollBarDirection dir) {
    if (!eng::Layer::init()) return false;
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    track = trackSprite;
    slider = sliderSprite;
    tableView = table;
    direction = dir;
    contentSize = table->getContainerSize();
    viewSize = table->getViewSize();
    // Centred anchors put the bar's middle at 0 along its length, which the slider's range and the
    // touch code rely on. Across it, a vertical bar starts at x = 0 and a horizontal one hangs
    // below y = 0.
    track->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    slider->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    const eng::Size trackSize = track->getContentSize();
    barWidth = trackSize.width;

    if (IsVertical()) {
        track->setContentSize(eng::Size(trackSize.width, viewSize.height));
        track->setPosition(trackSize.width / 2, 0);
        slider->setPositionX(trackSize.width / 2);
    } else if (IsHorizontal()) {
        track->setContentSize(eng::Size(viewSize.width, trackSize.height));
        track->setPosition(0, -trackSize.height / 2);
        slider->setPositionY(-trackSize.height / 2);
    }
    addChild(track, 0);
    updateSlider();
    addChild(slider, 1);
    scheduleUpdate();
    return true;
}

float ScrollBar::ViewLength() const { return IsVertical() ? viewSize.height : IsHorizontal() ? viewSize.width : 0; }

float ScrollBar::ContentLength() const {
    return IsVertical() ? contentSize.height : IsHorizontal() ? contentSize.width : 0;
}

float ScrollBar::SliderLength() const {
    if (!slider) return 0;
    return IsVertical() ? slider->getContentSize().height : IsHorizontal() ? slider->getContentSize().width : 0;
}

// The slider takes the share of the view that the view takes of the content: a view of 400 over
// content of 1000 gives a slider of 160. At a ratio of 1 or more the whole bar hides, and
// ccTouchBegan then refuses touches.
void ScrollBar::updateSlider() {
    if (!slider) return;
    float ratio = 0;
    if (IsVertical() || IsHorizontal()) {
        // An empty table has nothing to scroll: treat it as content that fits.
        ratio = ContentLength() > 0 ? ViewLength() / ContentLength() : 1;
    }
    eng::Size s = slider->getContentSize();
    if (IsVertical()) slider->setContentSize(eng::Size(s.width, ratio * viewSize.height));
    else if (IsHorizontal()) slider->setContentSize(eng::Size(ratio * viewSize.width, s.height));
    setVisible(ratio < 1);
}

void ScrollBar::SetWidth(int w) {
    barWidth = float(w);
    if (IsVertical() && track && slider) {
        track->setContentSize(eng::Size(barWidth, viewSize.height));
        // The anchor is in the middle, so half the width keeps the left edge at x = 0.
        track->setPositionX(barWidth / 2);
        slider->setContentSize(eng::Size(barWidth, slider->getContentSize().height));
        slider->setPositionX(barWidth / 2);
    }
    updateSlider();
}

// A null table is ignored and the bar stays with the one it has. The content size is compared and
// caught up in update.
void ScrollBar::SetTableView(eng::TableView* table) {
    if (!table) return;
    tableView = table;
    viewSize = table->getViewSize();
    updateSlider();
}

void ScrollBar::update(float) {
    if (!tableView || !slider) return;
    // The container can grow or shrink while the bar is up, so its size is compared here and the
    // slider is resized before its length is used below.
    eng::Size now = tableView->getContainerSize();
    if (std::fabs(now.width - contentSize.width) > kSizeEpsilon ||
        std::fabs(now.height - contentSize.height) > kSizeEpsilon) {
        contentSize = now;
        updateSlider();
    }
    const float V = ViewLength(), H = ContentLength(), S = SliderLength();
    if (H - V <= 0) return; // everything fits: nothing to follow
    const eng::Vec2 off = tableView->getContentOffset();
    const float half = (V - S) / 2;
    float along = 0;
    // The vertical offset runs from V - H at the top of the content to 0 at its bottom. With V =
    // 400, H = 1000 and S = 160, an offset of -600 gives (-600 + 300) / -600 * 240 = 120, the top
    // end, and 0 gives -120.
    if (IsVertical()) along = (off.y + (H - V) / 2) / (V - H) * (V - S);
    else if (IsHorizontal()) along = (-off.x / (H - V) - 0.5f) * (V - S); // left end of the content: left end
    else return;
    // Beyond an end (an elastic overscroll) the slider waits at the end it reached.
    if (std::fabs(along) > half + kEndSlack) return;
    // Trims what the slack let through, so the slider ends exactly at its limit.
    along = std::max(-half, std::min(half, along));
    if (IsVertical()) slider->setPositionY(along);
    else slider->setPositionX(along);
}

// The inverse of update's mapping, counted from the offset at the touch's start, so repeated moves
// don't add up. The divisor is negative because content runs against the slider: with V = 400, H =
// 1000 and S = 160, a move of 24 changes the offset by -60. A slider as long as the view has no
// room to move, and returning early avoids dividing by zero.
eng::Vec2 ScrollBar::OffsetForSliderMove(float moved) const {
    const float V = ViewLength(), H = ContentLength(), S = SliderLength();
    if (S - V == 0) return offsetStart;
    const float change = moved / (S - V) * (H - V);
    eng::Vec2 target = IsVertical() ? eng::Vec2(0, offsetStart.y + change) : eng::Vec2(offsetStart.x + change, 0);
    return tableView->clampOffset(target);
}

bool ScrollBar::ccTouchBegan(eng::Touch* touch) {
    if (!tableView || !track || !slider || !tableView->isTouchEnabled()) return false;
    if (!IsVertical() && !IsHorizontal()) return false;
    // A hidden bar (content that fits) is not there for the finger either.
    for (const eng::Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    // The starting values are taken before the hit tests because both a drag and a tap on the
    // track work from them.
    sliderStart = slider->getPosition();
    offsetStart = tableView->getContentOffset();
    touchStart = touch->getLocation();
    const eng::Vec2 p = convertToNodeSpace(touchStart);
    if (!track->boundingBox().containsPoint(p)) return false;
    if (slider->boundingBox().containsPoint(p)) {
        dragging = true;
        return true;
    }
    // A tap on the track: the slider's near edge jumps under the finger.
    const float S = SliderLength();
    const float at = IsVertical() ? p.y : p.x;
    const float from = IsVertical() ? sliderStart.y : sliderStart.x;
    float d = at - from;
    // The half of the track that was tapped picks the edge, so the slider reaches from the finger
    // towards the middle. With S = 160, a tap at 100 puts its centre at 20 and its upper or right
    // edge at 100. The touch is claimed but dragging stays false, so moving on does nothing.
    d += at > 0 ? -S / 2 : S / 2;
    tableView->setContentOffset(OffsetForSliderMove(d), false);
    return true;
}

void ScrollBar::ccTouchMoved(eng::Touch* touch) {
    if (!dragging || !tableView || !slider) return;
    const eng::Vec2 delta = touch->getLocation() - touchStart;
    const float half = (ViewLength() - SliderLength()) / 2;
    const float from = IsVertical() ? sliderStart.y : sliderStart.x;
    float target = from + (IsVertical() ? delta.y : delta.x);
    // Limits the slider's target before it becomes an offset, so a finger beyond the track's end
    // holds the list at its end.
    target = std::max(-half, std::min(half, target));
    tableView->setContentOffset(OffsetForSliderMove(target - from), false);
}

void ScrollBar::ccTouchEnded(eng::Touch*) { dragging = false; }

// A cancelled drag must clear the flag as well, or a later tap on the track would go on as a drag.
void ScrollBar::ccTouchCancelled(eng::Touch*) { dragging = false; }
