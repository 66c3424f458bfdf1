#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"

// The solver's own types stay behind this header: game code speaks canvas units, seconds and
// degrees, and never sees a metre.
class b2World;
class b2Body;
class b2Fixture;
class b2Shape;

namespace eng {

class Body;
class Collider;

// Canvas units per metre of the solver. Every length and speed crosses this one number.
inline constexpr float kUnitsPerMetre = 100.f;
// The solver steps on this fixed beat whatever the frame rate, so a run plays the same everywhere.
inline constexpr float kPhysicsStep = 1.f / 60.f;

enum class BodyType : uint8_t { Static, Kinematic, Dynamic };
bool ParseEnum(std::string_view text, BodyType& out);

// A touch between two colliders as of the last physics step, in canvas space.
struct Contact {
    Collider* collider = nullptr;  // the one asked
    Collider* other = nullptr;
    Vec2 point;                    // where they touch
    Vec2 normal;                   // from the asked collider towards the other
    float separation = 0;          // negative while they overlap
};

// Which colliders a query sees.
struct QueryFilter {
    bool triggers = true;  // trigger colliders count too
};

// The physics of one play scene: a solver world stepped on the fixed beat before the frame's
// updates, created with the scene's first body and dropped with the scene.
class PhysicsWorld final : public FrameSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The physics of the world's current scene, made on first use.
    static PhysicsWorld& Of(World& world);
    // The same, or null when the scene has none.
    static PhysicsWorld* Find(World& world);

    // Gravity in canvas units per second squared (down is negative y).
    Vec2 gravity() const;
    void SetGravity(Vec2 g);
    // Bodies whose centre leaves this canvas rectangle are parked (logged, stopped, never left
    // falling forever).
    Rect bounds() const { return bounds_; }
    void SetBounds(Rect r) { bounds_ = r; }

    // Called on every physics step, before the solver moves, while `owner` is active and enabled.
    // The call goes with its owner.
    void OnStep(const Component& owner, std::function<void(float)> fn);

    // Steps taken so far in this scene.
    uint64_t steps() const { return steps_; }
    // Seconds the last frame spent in the solver (bodies in, steps, bodies out), for the bench.
    double lastFrameSeconds() const { return lastFrameSeconds_; }
    const std::vector<Body*>& bodies() const { return bodies_; }

    // The colliders' outlines over the scene, for the developer menu.
    static void SetDebugView(bool on);
    static bool debugView();

    void BeforeUpdate(float dt) override;
    bool Idle() const override { return bodies_.empty(); }

    // Used by bodies and colliders.
    b2World& solver() { return *solver_; }
    void Add(Body* b);
    void Remove(Body* b);
    uint64_t NextSerial() { return ++serial_; }

private:
    void Step();
    void EnsureDebugView(World& world);

    std::unique_ptr<b2World> solver_;
    std::vector<Body*> bodies_;
    struct Listener {
        std::weak_ptr<bool> alive;
        const Component* owner;
        // Shared, so a call survives the list growing under it (a listener may add one).
        std::shared_ptr<const std::function<void(float)>> fn;
    };
    std::vector<Listener> listeners_;
    Rect bounds_{-20000, -20000, 40000, 40000};
    double accumulator_ = 0;
    double lastFrameSeconds_ = 0;
    uint64_t steps_ = 0;
    uint64_t serial_ = 0;
    World* world_ = nullptr;
    Weak<Object> debugRoot_;
};

// A body of the solver bound to its object: dynamic bodies move their object, the others follow it.
// Authored: {"type": "Body", "bodyType": "dynamic", "gravityScale": 1, "mass": 0, "linearDrag": 0,
// "angularDrag": 0.05, "freezeX": false, "freezeY": false, "freezeRotation": false, "bullet": false}.
// A mass of 0 takes it from the colliders' areas.
class Body final : public Component {
public:
    BodyType bodyType = BodyType::Dynamic;
    float gravityScale = 1;
    float mass = 0;
    float linearDrag = 0;
    float angularDrag = 0.05f;
    bool freezeX = false, freezeY = false, freezeRotation = false;
    bool bullet = false;

    void bind(Binder& b) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Canvas units per second; degrees per second.
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    void AddForce(Vec2 f);
    void AddImpulse(Vec2 impulse);

    BodyType type() const { return bodyType; }
    void SetType(BodyType t);
    void SetGravityScale(float s);
    void SetMass(float m);
    float currentMass() const;
    void SetFrozen(bool x, bool y, bool rotation);

    // A body out of the simulation keeps its place and touches nothing.
    bool simulated() const { return simulated_; }
    void SetSimulated(bool on);
    // Parked after it left the world's bounds; simulating it again unparks it.
    bool parked() const { return parked_; }

    // Canvas position of the body (its object's pivot) as of the last step.
    Vec2 position() const;

    b2Body* solverBody() const { return body_; }
    PhysicsWorld* physics() const { return physics_; }
    uint64_t serial() const { return serial_; }

    // Used by the physics world on each step.
    void PullFromObject();
    void PushToObject();
    void Park(const std::string& why);
    // Used by colliders.
    void AttachCollider(Collider& c);
    void ApplyMass();

private:
    void Create();
    void Destroy();
    bool Active() const { return body_ && simulated_ && !parked_; }

    b2Body* body_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
    bool simulated_ = true;
    bool parked_ = false;
    uint64_t serial_ = 0;
    // The pose last written to the object: a dynamic body whose object moved since was moved by
    // code, and follows it.
    Vec2 writtenPos_;
    float writtenAngle_ = 0;
    bool written_ = false;
    Vec2 frozenPos_;
};

// A shape on a body. Sizes are in the object's local units (scaled with the object when the shape
// is made). A trigger reports touches and overlaps but never pushes.
// Every collider needs a Body on its own object.
class Collider : public Component {
public:
    Vec2 offset{0, 0};
    bool trigger = false;
    float friction = 0.4f;
    float bounciness = 0;
    float density = 1;

    void bind(Binder& b) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    Body* body() const;
    void SetTrigger(bool t);
    void SetOffset(Vec2 o);

    // The colliders touching this one as of the last physics step, at most out.size(), nearest
    // first by creation; returns how many were written.
    int GetContacts(std::span<Contact> out, QueryFilter filter = {}) const;
    // The colliders overlapping this one now, at most out.size(); returns how many were written.
    int Overlap(std::span<Collider*> out, QueryFilter filter = {}) const;
    bool IsTouching(const Collider& other) const;

    // Outlines in canvas space (one per shape), for the debug view.
    std::vector<std::vector<Vec2>> WorldOutlines() const;

    // Used by the body.
    void MakeFixtures();
    void DropFixtures();
    bool HasFixture(const b2Fixture* f) const;
    const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
    uint64_t serial() const { return serial_; }
    Vec2 builtScale() const { return builtScale_; }

protected:
    // The shapes in metres, relative to the body, for the object's world scale.
    virtual void MakeShapes(Vec2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const = 0;
    // Reads the shape's own fields; a value no shape can have is an error naming the object.
    virtual void BindShape(Binder& b) = 0;
    void Rebuild();

private:
    std::vector<b2Fixture*> fixtures_;
    uint64_t serial_ = 0;
    Vec2 builtScale_{1, 1};
};

class BoxCollider final : public Collider {
public:
    Vec2 size{100, 100};
    void SetSize(Vec2 s);

protected:
    void MakeShapes(Vec2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const override;
    void BindShape(Binder& b) override;
};

class CircleCollider final : public Collider {
public:
    float radius = 50;
    void SetRadius(float r);

protected:
    void MakeShapes(Vec2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const override;
    void BindShape(Binder& b) override;
};

// A convex polygon of three to eight points.
class PolygonCollider final : public Collider {
public:
    std::vector<Vec2> points;

protected:
    void MakeShapes(Vec2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const override;
    void BindShape(Binder& b) override;
};

// A line of two or more points (a chain of segments, closed when `loop`); collides on both sides.
class EdgeCollider final : public Collider {
public:
    std::vector<Vec2> points;
    bool loop = false;
    void SetPoints(std::vector<Vec2> p);

protected:
    void MakeShapes(Vec2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const override;
    void BindShape(Binder& b) override;
};

}  // namespace eng
