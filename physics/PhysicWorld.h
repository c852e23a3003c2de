#pragma once
// The Box2D world of one level, with contact dispatch by game-object type, and the two query callbacks used to
// pick the bird under a finger and to collect the birds around a bird. One metre is 32 pixels of the game layer.
#include <box2d/box2d.h>

#include <list>

namespace eng {
class Layer;
}
class GameObj;
class PhysicWorld;

constexpr float kPixelsPerMetre = 32.0f;

// Decides one touching pair; a and b are the pair's game objects (null for a partner without one).
typedef void (*ContactFunc)(GameObj* a, GameObj* b, b2Contact* contact);

class DestructionListener : public b2DestructionListener {
public:
    ~DestructionListener() override = default;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* /*fixture*/) override {}

    PhysicWorld* m_owner = nullptr;
};

class PhysicWorld : public b2ContactListener {
public:
    static constexpr int kTypeCount = 10;

    explicit PhysicWorld(eng::Layer* layer);
    ~PhysicWorld() override;
    PhysicWorld(const PhysicWorld&) = delete;
    PhysicWorld& operator=(const PhysicWorld&) = delete;

    void BeginContact(b2Contact* /*contact*/) override {}
    void EndContact(b2Contact* /*contact*/) override {}
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    using b2ContactListener::PostSolve;
    virtual void JointDestroyed(b2Joint* /*joint*/) {}
    // One of the world's listener operations that does nothing and is never called: Box2D calls the PostSolve
    // above, whose contact is not const.
    virtual void PostSolve(const b2Contact* /*contact*/, const b2ContactImpulse* /*impulse*/) {}
    // One step: 8 velocity iterations and a single position iteration, cheap with a large pile.
    virtual void Step(float dt);

    // Gravity (0, y). The game layer sets the world's gravity itself, with a sideways part for tilt.
    void SetGravity(float y);
    // A vertical ray at layer x (pixels) from y = 1000 px down to y = -1000 px. Nothing in the game casts one.
    void RayCast(b2RayCastCallback* callback, float x);
    // One of the world's operations that does nothing: the constructor sets everything. Nothing calls it.
    void DefaultValue() {}
    void initFunc();

    // Disables the contact. It is never put in the table: an empty entry disables the contact the same way.
    static void DefaultFunc(GameObj* a, GameObj* b, b2Contact* contact);
    static void BallAndBall(GameObj* a, GameObj* b, b2Contact* contact);
    static void BallAndTop(GameObj* a, GameObj* b, b2Contact* contact);
    static void BallAndBottom(GameObj* a, GameObj* b, b2Contact* contact);
    static void BallAndLeft(GameObj* a, GameObj* b, b2Contact* contact);
    static void BallAndRight(GameObj* a, GameObj* b, b2Contact* contact);
    static void BallAndBottomLeft(GameObj* a, GameObj* b, b2Contact* contact);
    static void BallAndBottomRight(GameObj* a, GameObj* b, b2Contact* contact);

    // The game object a fixture carries, or null.
    static GameObj* GetGameObj(b2Fixture* fixture);
    static void SetGameObj(b2Fixture* fixture, GameObj* obj);

    b2Body* m_groundBody = nullptr; // static, at the origin; the walls are its fixtures
    DestructionListener m_destructionListener;
    b2World* m_world = nullptr;    // owned
    eng::Layer* m_layer = nullptr; // the game layer; not owned
    ContactFunc m_funcTable[kTypeCount][kTypeCount];
};

// Finds the dynamic fixture containing m_point; the query stops at the first one.
class QueryCallback : public b2QueryCallback {
public:
    QueryCallback() = default;
    explicit QueryCallback(const b2Vec2& point) : m_point(point) {}
    ~QueryCallback() override = default;
    bool ReportFixture(b2Fixture* fixture) override;

    b2Vec2 m_point{0, 0};
    b2Fixture* m_fixtureFound = nullptr;
};

// Collects, in the order Box2D reports them, the dynamic fixtures that do not contain m_point (so the bird
// whose centre is the point is left out).
class AroundQueryCallback : public b2QueryCallback {
public:
    AroundQueryCallback() = default;
    explicit AroundQueryCallback(const b2Vec2& point) : m_point(point) {}
    ~AroundQueryCallback() override = default;
    bool ReportFixture(b2Fixture* fixture) override;

    b2Vec2 m_point{0, 0};
    std::list<b2Fixture*> m_fixtures;
};
