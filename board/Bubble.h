#pragma once
// A bird: a dynamic circle of radius 1.5 m (48 px) whose sprite follows the body, with a colour, the frame it
// was drawn from, and the tags of the birds it is linked to while the player draws a chain.
#include "engine/Types.h"
#include "physics/GameObj.h"

#include <set>
#include <string>

namespace eng {
class Node;
}
class PhysicWorld;
class b2Body;

// An index into g_bubbleFrameNames; 9 is no colour (a bird not yet coloured, or no chain being drawn).
enum BUBBLE_COLOR {
    BUBBLE_COLOR_0 = 0,
    BUBBLE_COLOR_1,
    BUBBLE_COLOR_2,
    BUBBLE_COLOR_3,
    BUBBLE_COLOR_4,
    BUBBLE_COLOR_5,
    BUBBLE_COLOR_6,
    BUBBLE_COLOR_7,
    BUBBLE_COLOR_8,
    BUBBLE_COLOR_NONE = 9,
};

constexpr int kBubbleColorCount = 9;
// Sprite-frame names of the birds, by colour.
extern const char* const g_bubbleFrameNames[kBubbleColorCount];

class Bubble : public BodyObj {
public:
    static constexpr float kRadius = 1.5f; // metres

    explicit Bubble(PhysicWorld* world);
    ~Bubble() override = default;

    using GameObj::Create;
    // Builds body, circle and sprite (tag `tag`, then the counter moves on by one). A star bird wears a star
    // and is drawn at 0.8 scale, but collides like any other bird.
    virtual void Create(int& tag, std::string frameName, bool star);
    // Destroy() is the one of BodyObj: fixture, body and sprite go, the object stays for its owner to delete.

    // Body position in pixels; (0, 0) without a sprite or body.
    eng::Vec2 getPosition() const;
    // Mode 1 parks the bird as a static body at `point` (pixels). Any other mode pins it there: dynamic,
    // no gravity, and remembered in m_pinPos so that the board can put it back every frame.
    void setPosition(const eng::Vec2& point, int mode);

    void setBubbleColor(BUBBLE_COLOR color) { m_bubbleColor = color; }
    BUBBLE_COLOR getBubbleColor() const { return m_bubbleColor; }

    bool IsLinked(int tag) const { return m_links.count(tag) != 0; }
    void AddLink(int tag) { m_links.insert(tag); }
    void RemoveLink(int tag) { m_links.erase(tag); }
    void ClearLink() { m_links.clear(); }

    // Hands the bird's picture and place to the board, which leaves debris there; nothing happens when the
    // game layer holds no board.
    void Explode();
    // After `delay` seconds the bird is released (callbackDropBubble).
    void dropBubble(float delay);
    // Makes the bird of the node's user data dynamic and sends it down at 2 m/s with a sideways speed of up to
    // 2 m/s either way, drawn from the board's game source (BoardHost::GameRandom); straight down without one.
    static void callbackDropBubble(eng::Node* node);
    // Fades the bird out over 0.2 s, then destroys and deletes it (callbackRemoveBubble). The board does not use
    // this pair: it removes burst birds at once, through Dispose.
    void removeBubbleAction();
    static void callbackRemoveBubble(eng::Node* node);
    // The one way a bird goes: its body and sprite are destroyed, then the bird is deleted. Whoever listed it
    // takes it off their lists first.
    static void Dispose(Bubble* bird);

    b2Body* getBody() const;

    // m_world, m_fixture (the circle) and m_sprite come from BodyObj.
    eng::Vec2 m_pinPos; // pixels; (0, 0) means not pinned
    BUBBLE_COLOR m_bubbleColor = BUBBLE_COLOR_NONE;
    std::set<int> m_links; // tags of the birds linked to this one
    std::string m_frameName;
};
