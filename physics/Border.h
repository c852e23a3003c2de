#pragma once
// The container the birds fall into: a flat floor with two slopes, two side walls and a lid far above the
// screen, all edges on the world's ground body. Each edge carries a game object whose type tells contact
// dispatch what a bird touches; the lid carries the Border itself.
#include "physics/GameObj.h"

class PhysicWorld;
class b2Fixture;

class Border : public GameObj {
public:
    // Height of the lid in pixels: ten design heights, whatever the window.
    static constexpr float kLidY = 11360.0f;
    // Half the width of the flat floor, and how far the slopes rise from its ends to the screen's sides.
    static constexpr float kFloorHalfWidth = 170.0f;
    static constexpr float kSlopeRise = 64.0f;

    explicit Border(PhysicWorld* world);
    ~Border() override;

    using GameObj::Create;
    // Builds lid, floor, left slope, right slope, left wall and right wall, from the window size now.
    void Create();
    // Removes the six edges and their markers; the Border itself stays for its owner to delete.
    void Destroy() override;
    // Moves the lid to height y (pixels). Nothing in the game moves it: the lid stays ten screens up.
    void ShiftDown(float y);

    // Height of the floor in pixels for a window `height` pixels high.
    static float FloorY(float height) { return (height - 1136.0f) / 2.0f + 128.0f; }

    PhysicWorld* m_world = nullptr; // not owned
    b2Fixture* m_top = nullptr;
    b2Fixture* m_bottom = nullptr;
    b2Fixture* m_bottomLeft = nullptr;
    b2Fixture* m_bottomRight = nullptr;
    b2Fixture* m_left = nullptr;
    b2Fixture* m_right = nullptr;

private:
    b2Fixture* MakeEdge(float x1, float y1, float x2, float y2, GameObj* userData);
    GameObj* MakeMarker(int type);
    void DeleteMarkers();

    // Owned; index 0 ... 4: floor, left slope, right slope, left wall, right wall.
    GameObj* m_markers[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    int m_markerCount = 0;
};
