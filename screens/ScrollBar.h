#pragma once
// A bar beside a table view: a track and a slider whose length shows how much of the content is in view and
// whose position follows the table's offset every frame. Dragging the slider, or tapping the track beside it,
// scrolls the table. The bar hides itself while the whole content fits the view.
#include "engine/Layer.h"
#include "engine/Types.h"

namespace eng {
class Scale9Sprite;
class TableView;
class Touch;
} // namespace eng

enum ScrollBarDirection {
    ScrollBarDirection_Vertical = 1,
    ScrollBarDirection_Horizontal = 2,
};

class ScrollBar : public eng::Layer {
public:
    static constexpr uint8_t kTrackOpacity = 180;

    // Track and slider from two image files. Null when either picture is missing.
    static ScrollBar* create(const char* trackImage, const char* sliderImage, eng::TableView* table,
                             ScrollBarDirection dir);
    // Null when a sprite is missing or the set-up fails.
    static ScrollBar* create(eng::Scale9Sprite* track, eng::Scale9Sprite* slider, eng::TableView* table,
                             ScrollBarDirection dir);

    bool myInit(eng::Scale9Sprite* track, eng::Scale9Sprite* slider, eng::TableView* table, ScrollBarDirection dir);
    // Slider length from the share of the content in view; the bar shows only when the content is longer.
    void updateSlider();
    void SetWidth(int w);
    void SetTableView(eng::TableView* table);

    void update(float dt) override;
    bool ccTouchBegan(eng::Touch* touch) override;
    void ccTouchMoved(eng::Touch* touch) override;
    void ccTouchEnded(eng::Touch* touch) override;
    void ccTouchCancelled(eng::Touch* touch) override;

    eng::TableView* tableView = nullptr; // not owned; must outlive the bar
    eng::Scale9Sprite* track = nullptr;  // child, z-order 0
    eng::Scale9Sprite* slider = nullptr; // child, z-order 1
    int direction = 0;
    eng::Size contentSize;
    eng::Size viewSize;
    bool dragging = false;
    eng::Vec2 touchStart; // world
    eng::Vec2 sliderStart;
    eng::Vec2 offsetStart;
    float barWidth = 0;

private:
    bool IsVertical() const { return direction == ScrollBarDirection_Vertical; }
    bool IsHorizontal() const { return direction == ScrollBarDirection_Horizontal; }
    // Along the bar: the view's length, the content's length and the slider's length.
    float ViewLength() const;
    float ContentLength() const;
    float SliderLength() const;
    // The table offset that puts the slider `moved` units further along, from the offset at the touch start.
    eng::Vec2 OffsetForSliderMove(float moved) const;
};
