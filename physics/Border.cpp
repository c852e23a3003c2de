/*
 * Lays out edge fixtures on the shared ground body from the window size, in pixels. Create clears
 * the earlier set first, and MakeEdge converts each edge to metres and ties a game object to its
 * fixture. Destroy undoes both the fixtures and the objects made for them.
 */
#include "physics/Border.h"

#include "engine/Director.h"
#include "physics/BodyMass.h"
#include "physics/PhysicWorld.h"

#include <box2d/box2d.h>

Border::Border(PhysicWorld* world) : GameObj(OBJ_TOP), m_world(world) {}

Border::~Border() { DeleteMarkers(); }

b2Fixture* Border::MakeEdge(float x1, float y1, float x2, float y2, GameObj* userData) {
    if (!m_world || !m_world->m_world || !m_world->m_groundBody) return nullptr;
    b2EdgeShape edge;
    // Two-sided, so the order of the end points doesn't decide which side collides.
    edge.SetTwoSided(b2Vec2(x1 / kPixelsPerMetre, y1 / kPixelsPerMetre),
                     b2Vec2(x2 / kPixelsPerMetre, y2 / kPixelsPerMetre));
    b2Fixture* fixture = AttachFixture(m_world->m_groundBody, &edge, 0.0f);
    PhysicWorld::SetGameObj(fixture, userData);
    return fixture;
}

GameObj* Border::MakeMarker(int type) {
    auto* marker = new GameObj(type);
    if (m_markerCount < 5) {
        m_markers[m_markerCount++] = marker;
    }
    return marker;
}

void Border::DeleteMarkers() {
    for (int i = 0; i < m_markerCount; ++i) {
        delete m_markers[i];
        m_markers[i] = nullptr;
    }
    m_markerCount = 0;
}

void Border::Create() {
    if (!m_world || !m_world->m_world || !m_world->m_groundBody) return;
    // A second Create replaces the first set of edges rather than leaving orphans in the world.
    Destroy();

    eng::Size win = eng::Director::getInstance()->getWinSize();
    const float w = win.width;
    // A 640 by 1136 window gives b = 128, floorL = 150 and floorR = 490, and the slopes meet the
    // walls at 192.
    const float b = FloorY(win.height);
    const float floorL = w / 2 - kFloorHalfWidth, floorR = w / 2 + kFloorHalfWidth;

    m_top = MakeEdge(0, kLidY, w, kLidY, this);
    // MakeMarker fills the next free slot, so the order of these calls sets each marker's index.
    m_bottom = MakeEdge(floorL, b, floorR, b, MakeMarker(OBJ_BOTTOM));
    m_bottomLeft = MakeEdge(0, b + kSlopeRise, floorL, b, MakeMarker(OBJ_BOTTOM_LEFT));
    m_bottomRight = MakeEdge(floorR, b, w, b + kSlopeRise, MakeMarker(OBJ_BOTTOM_RIGHT));
    m_left = MakeEdge(0, b + kSlopeRise, 0, kLidY, MakeMarker(OBJ_LEFT));
    m_right = MakeEdge(w, b + kSlopeRise, w, kLidY, MakeMarker(OBJ_RIGHT));
}

void Border::Destroy() {
    b2Fixture** edges[] = {&m_top, &m_bottom, &m_bottomLeft, &m_bottomRight, &m_left, &m_right};
    // Without a world or ground body the edge pointers are only cleared.
    b2Body* ground = (m_world && m_world->m_world) ? m_world->m_groundBody : nullptr;
    for (b2Fixture** edge : edges) {
        if (*edge && ground) DetachFixture(ground, *edge);
        *edge = nullptr;
    }
    // Comes after the detaching, because the fixtures' user data points at these markers.
    DeleteMarkers();
}

void Border::ShiftDown(float y) {
    if (!m_world || !m_world->m_world || !m_world->m_groundBody) return;
    // The lid carries this object, so no marker changes; a later Create puts it back at kLidY.
    if (m_top) DetachFixture(m_world->m_groundBody, m_top);
    m_top = MakeEdge(0, y, eng::Director::getInstance()->getWinSize().width, y, this);
}
