#pragma once
// The base of everything on the board that has a body in the physics world, the base the birds and the debris
// share (one body of their own, drawn by a sprite that follows it), and the type ids that decide, pair by pair,
// which contacts the solver may resolve.

// Type ids index a 10 x 10 table of contact handlers; a value outside 0 ... 9 counts as no game object at all.
enum GameObjType {
    OBJ_NONE = 0,         // row and column 0 stand for a partner fixture without a game object
    OBJ_BALL = 1,         // a bird
    OBJ_TOP = 2,          // the container's lid
    OBJ_LEFT = 3,         // left wall
    OBJ_RIGHT = 4,        // right wall
    OBJ_BOTTOM = 5,       // flat floor
    OBJ_BOTTOM_LEFT = 6,  // left floor slope
    OBJ_BOTTOM_RIGHT = 7, // right floor slope
    OBJ_PARTS = 9,        // a piece of debris
};

// Objects are made in two phases: the constructor only stores defaults, Create builds bodies and sprites,
// Destroy removes them, and the owner then deletes the object through this base.
class GameObj {
public:
    GameObj() : m_serial(NextSerial()) {}
    explicit GameObj(int type) : m_type(type), m_serial(NextSerial()) {}
    GameObj(const GameObj&) = delete;
    GameObj& operator=(const GameObj&) = delete;
    virtual ~GameObj();

    virtual void Create(int& /*tag*/, float /*x*/, float /*y*/, int /*kind*/) {}
    virtual void Destroy() {}
    // Called once, on the first frame of dying.
    virtual void Deading() {}

    int m_type = OBJ_NONE;
    bool m_dead = false;  // true once dying has begun
    int m_tag = -1;       // node tag of the object's sprite on the game layer
    float m_deadTime = 0; // seconds since dying began
    // Creation order: containers of objects walk in this order, never in address order, so a replay with the
    // same seed repeats exactly.
    const unsigned long long m_serial;

    // Orders pointers by creation.
    struct CreationOrder {
        bool operator()(const GameObj* a, const GameObj* b) const { return a->m_serial < b->m_serial; }
    };

private:
    static unsigned long long NextSerial() {
        static unsigned long long next = 0;
        return ++next;
    }
};

class PhysicWorld;
class PhysicsSpriteEx;
class b2Fixture;

// A game object with one body of its own, one fixture on it and a sprite of the game layer that follows it: a
// bird (Bubble) or a piece of debris (Parts).
class BodyObj : public GameObj {
public:
    BodyObj(int type, PhysicWorld* world) : GameObj(type), m_world(world) {}

    // Removes fixture, body and sprite; the object stays for its owner to delete. Safe to call twice, and a
    // no-op once the world is gone.
    void Destroy() override;

    PhysicWorld* m_world = nullptr;      // not owned
    b2Fixture* m_fixture = nullptr;      // owned by the body
    PhysicsSpriteEx* m_sprite = nullptr; // a child of the game layer, which keeps it alive
};
