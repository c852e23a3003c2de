/*
 * Owns the Box2D world of a level, steps it, and decides during each step which touching pairs the
 * solver may push apart. Fixtures carry a GameObj pointer stored by SetGameObj; PreSolve reads it
 * back, and the two objects' types select an entry of the table that initFunc fills. The query
 * callbacks at the end narrow what a Box2D area query reports to fixtures of dynamic bodies.
 */
#include "physics/PhysicWorld.h"

#include "physics/GameObj.h"

void DestructionListener::SayGoodbye(b2Joint* joint) {
    if (m_owner) m_owner->JointDestroyed(joint);
}

PhysicWorld::PhysicWorld(eng::Layer* layer) : m_layer(layer) {
    m_world = new b2World(b2Vec2(0.0f, -100.0f));
    m_destructionListener.m_owner = this;
    m_world->SetDestructionListener(&m_destructionListener);
    m_world->SetContactListener(this);
    m_world->SetAllowSleeping(true);
    b2BodyDef def;
    m_groundBody = m_world->CreateBody(&def);
    // The table has no initial values of its own, so it must be filled before the first Step can
    // reach PreSolve.
    initFunc();
}

PhysicWorld::~PhysicWorld() {
    if (!m_world) return;
    // Joints attached to the ground body go with it, and Box2D reports them through SayGoodbye.
    // During this destructor that call reaches PhysicWorld's own JointDestroyed, not an override
    // in a derived class.
    if (m_groundBody) {
        m_world->DestroyBody(m_groundBody);
        m_groundBody = nullptr;
    }
    // Box2D frees every body still in the world.
    delete m_world;
    m_world = nullptr;
}

void PhysicWorld::Step(float dt) {
    if (m_world) m_world->Step(dt, 8, 1);
}

void PhysicWorld::SetGravity(float y) {
    if (m_world) m_world->SetGravity(b2Vec2(0.0f, y));
}

void PhysicWorld::RayCast(b2RayCastCallback* callback, float x) {
    if (!m_world || !callback) return;
    // Layer x = 320 becomes 10 m, and the ray runs from y = 31.25 m down to -31.25 m.
    float mx = x / kPixelsPerMetre;
    m_world->RayCast(callback, b2Vec2(mx, 1000.0f / kPixelsPerMetre), b2Vec2(mx, -1000.0f / kPixelsPerMetre));
}

void PhysicWorld::initFunc() {
    for (auto& row : m_funcTable)
        for (auto& entry : row) entry = nullptr;
    // Box2D chooses which fixture is A, so each mixed pair is entered in both orders. A pair left
    // null, such as debris (9) with a bird (1), has its contact disabled in PreSolve.
    m_funcTable[OBJ_BALL][OBJ_BALL] = BallAndBall;
    m_funcTable[OBJ_BALL][OBJ_TOP] = m_funcTable[OBJ_TOP][OBJ_BALL] = BallAndTop;
    m_funcTable[OBJ_BALL][OBJ_LEFT] = m_funcTable[OBJ_LEFT][OBJ_BALL] = BallAndLeft;
    m_funcTable[OBJ_BALL][OBJ_RIGHT] = m_funcTable[OBJ_RIGHT][OBJ_BALL] = BallAndRight;
    m_funcTable[OBJ_BALL][OBJ_BOTTOM] = m_funcTable[OBJ_BOTTOM][OBJ_BALL] = BallAndBottom;
    m_funcTable[OBJ_BALL][OBJ_BOTTOM_LEFT] = m_funcTable[OBJ_BOTTOM_LEFT][OBJ_BALL] = BallAndBottomLeft;
    m_funcTable[OBJ_BALL][OBJ_BOTTOM_RIGHT] = m_funcTable[OBJ_BOTTOM_RIGHT][OBJ_BALL] = BallAndBottomRight;
}

namespace {
// Ids outside the table (above 9, and negative ones) count as no game object.
bool InTable(const GameObj* obj) { return obj && obj->m_type >= 0 && obj->m_type < PhysicWorld::kTypeCount; }
} // namespace

// Box2D enables every contact again before asking, so the decision is made afresh each step; a contact is only
// ever enabled or disabled here, never altered otherwise.
void PhysicWorld::PreSolve(b2Contact* contact, const b2Manifold* /*oldManifold*/) {
    if (!contact || contact->GetManifold()->pointCount == 0) return;
    GameObj* a = GetGameObj(contact->GetFixtureA());
    GameObj* b = GetGameObj(contact->GetFixtureB());
    if (a && b) {
        if (InTable(a) && InTable(b)) {
            ContactFunc f = m_funcTable[a->m_type][b->m_type];
            if (f) f(a, b, contact);
            else contact->SetEnabled(false);
        } else if (InTable(a)) {
            // initFunc puts nothing in row or column 0, so such a contact stays enabled as Box2D
            // left it, unlike an empty entry between two objects with valid types.
            if (ContactFunc f = m_funcTable[a->m_type][OBJ_NONE]) f(a, nullptr, contact);
        } else if (InTable(b)) {
            if (ContactFunc f = m_funcTable[OBJ_NONE][b->m_type]) f(nullptr, b, contact);
        }
    } else if (a) {
        if (InTable(a))
            if (ContactFunc f = m_funcTable[a->m_type][OBJ_NONE]) f(a, nullptr, contact);
    } else if (b) {
        if (InTable(b))
            if (ContactFunc f = m_funcTable[OBJ_NONE][b->m_type]) f(nullptr, b, contact);
    }
}

void PhysicWorld::DefaultFunc(GameObj*, GameObj*, b2Contact* contact) {
    if (contact) contact->SetEnabled(false);
}

namespace {
void Enable(b2Contact* contact) {
    if (contact) contact->SetEnabled(true);
}
} // namespace

void PhysicWorld::BallAndBall(GameObj*, GameObj*, b2Contact* contact) { Enable(contact); }
void PhysicWorld::BallAndTop(GameObj*, GameObj*, b2Contact* contact) { Enable(contact); }
void PhysicWorld::BallAndBottom(GameObj*, GameObj*, b2Contact* contact) { Enable(contact); }
void PhysicWorld::BallAndLeft(GameObj*, GameObj*, b2Contact* contact) { Enable(contact); }
void PhysicWorld::BallAndRight(GameObj*, GameObj*, b2Contact* contact) { Enable(contact); }
void PhysicWorld::BallAndBottomLeft(GameObj*, GameObj*, b2Contact* contact) { Enable(contact); }
void PhysicWorld::BallAndBottomRight(GameObj*, GameObj*, b2Contact* contact) { Enable(contact); }

GameObj* PhysicWorld::GetGameObj(b2Fixture* fixture) {
    if (!fixture) return nullptr;
    // A fixture that was never given an object holds 0, which reads back as null. SetGameObj
    // stores the address as a GameObj*, so it must be read back as that type and not as a derived
    // class.
    return reinterpret_cast<GameObj*>(fixture->GetUserData().pointer);
}

void PhysicWorld::SetGameObj(b2Fixture* fixture, GameObj* obj) {
    if (fixture) fixture->GetUserData().pointer = reinterpret_cast<uintptr_t>(obj);
}

bool QueryCallback::ReportFixture(b2Fixture* fixture) {
    // Box2D reports fixtures whose bounding boxes overlap the queried area, so TestPoint must
    // still check the real shape. Returning true continues the query.
    if (fixture->GetBody()->GetType() != b2_dynamicBody) return true;
    if (fixture->TestPoint(m_point)) {
        m_fixtureFound = fixture;
        return false;
    }
    return true;
}

bool AroundQueryCallback::ReportFixture(b2Fixture* fixture) {
    if (fixture->GetBody()->GetType() != b2_dynamicBody) return true;
    if (fixture->TestPoint(m_point)) return true;
    // Overlapping bounding boxes are enough to get here, so the shape itself may lie outside the
    // queried area. The list is not cleared here, so reusing the callback adds to earlier results.
    m_fixtures.push_back(fixture);
    return true;
}
