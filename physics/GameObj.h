#pragma once
// The base of everything on the board that has a body in the physics world, and the type ids that decide,
// pair by pair, which contacts the solver may resolve.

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
