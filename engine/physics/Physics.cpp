/*
 * Ties scene objects to a Box2D world. BeforeUpdate cuts frame time into fixed steps; each step
 * calls the listeners, copies object poses into the bodies, solves, and copies the results back. A
 * Body owns the solver's body and a Collider owns its fixtures, which can exist only while that
 * body does, so either may be enabled first. The scene uses canvas units and degrees and the
 * solver metres and radians, with conversion at the border between them. Contact queries are
 * computed on request from the current transforms, not read from the solver's contact list.
 */
#include "engine/physics/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// A long frame is not caught up step by step for ever: at most this many steps a frame.
constexpr int kMaxStepsPerFrame = 4;
// A scaled-to-nothing object has no shape (a pop-in tween starts at zero).
constexpr float kMinScale = 1e-3f;
// Half the smallest side, in canvas units, a shape may have.
constexpr float kMinExtent = 0.25f;

// Shared by all worlds in the process; each one notices a change at its next BeforeUpdate.
bool gDebugView = false;

b2Vec2 ToMetres(Vec2 v) { return {v.x / kUnitsPerMetre, v.y / kUnitsPerMetre}; }
Vec2 ToUnits(b2Vec2 v) { return {v.x * kUnitsPerMetre, v.y * kUnitsPerMetre}; }

// An object's pose in the canvas: where its pivot is, how it is turned (radians) and its scale
// along its own axes (y negative when the object is mirrored).
struct Pose {
    Vec2 pos;
    float angle;
    Vec2 scale;
};

// The scale's x is never negative: mirroring shows in the determinant and is put on y. An object
// flipped along x (a = -1, d = 1) therefore reads as turned by pi with scale (1, -1), which is the
// same picture.
Pose PoseOf(const Object& o) {
    Affine w = o.WorldTransform();
    float det = w.a * w.d - w.b * w.c;
    return {{w.tx, w.ty}, std::atan2(w.b, w.a),
            {std::hypot(w.a, w.b), std::hypot(w.c, w.d) * (det < 0 ? -1.f : 1.f)}};
}

// Brings an angle into (-pi, pi], so that differences across the seam come out small: 3.5 becomes
// about -2.78.
float WrapAngle(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a <= -kPi) a += 2 * kPi;
    return a;
}

// Reads back the pointer that MakeFixtures stored in the fixture's user data.
Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

// The touch between two shapes, in the solver's terms; false when they are apart (or are two
// lines, which never touch).
bool Touch(const b2Shape* a, int ca, const b2Transform& xa, const b2Shape* b, int cb, const b2Transform& xb,
           b2WorldManifold& world, int& points) {
    // These hold the one edge taken out of a chain. They are declared out here because `a` and `b`
    // may point at them until the end of the function.
    b2EdgeShape ea, eb;
    if (a->GetType() == b2Shape::e_chain) {
        static_cast<const b2ChainShape*>(a)->GetChildEdge(&ea, ca);
        a = &ea;
    }
    if (b->GetType() == b2Shape::e_chain) {
        static_cast<const b2ChainShape*>(b)->GetChildEdge(&eb, cb);
        b = &eb;
    }
    // Box2D offers each mixed pair in one argument order only: edge before polygon before circle.
    // The rank sorts the two shapes into that order.
    auto rank = [](const b2Shape* s) {
        switch (s->GetType()) {
            case b2Shape::e_edge: return 0;
            case b2Shape::e_polygon: return 1;
            default: return 2;
        }
    };
    bool flipped = rank(a) > rank(b);
    if (flipped) {
        std::swap(a, b);
        std::swap(ca, cb);
    }
    const b2Transform& xfA = flipped ? xb : xa;
    const b2Transform& xfB = flipped ? xa : xb;
    b2Manifold m;
    m.pointCount = 0;
    int ra = rank(a), rb = rank(b);
    if (ra == 0 && rb == 0) return false;
    if (ra == 0 && rb == 1) b2CollideEdgeAndPolygon(&m, static_cast<const b2EdgeShape*>(a), xfA, static_cast<const b2PolygonShape*>(b), xfB);
    else if (ra == 0) b2CollideEdgeAndCircle(&m, static_cast<const b2EdgeShape*>(a), xfA, static_cast<const b2CircleShape*>(b), xfB);
    else if (ra == 1 && rb == 1) b2CollidePolygons(&m, static_cast<const b2PolygonShape*>(a), xfA, static_cast<const b2PolygonShape*>(b), xfB);
    else if (ra == 1) b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(a), xfA, static_cast<const b2CircleShape*>(b), xfB);
    else b2CollideCircles(&m, static_cast<const b2CircleShape*>(a), xfA, static_cast<const b2CircleShape*>(b), xfB);
    if (m.pointCount == 0) return false;
    // The manifold is in local terms; this turns it into world points and separations, with the
    // shapes' radii taken into account.
    world.Initialize(&m, xfA, a->m_radius, xfB, b->m_radius);
    // The solver's normal points from its first shape to its second. After a swap it is turned
    // round, so the caller still gets it pointing from its own `a` to its own `b`.
    if (flipped) world.normal = -world.normal;
    points = m.pointCount;
    return true;
}

// The fixtures of other bodies whose boxes meet a fixture's, each once, in a stable order.
std::vector<b2Fixture*> Candidates(b2World& solver, const std::vector<b2Fixture*>& mine, QueryFilter filter) {
    struct Gather : b2QueryCallback {
        const b2Body* self;
        QueryFilter filter;
        std::vector<b2Fixture*> found;
        bool ReportFixture(b2Fixture* f) override {
            // Returning true asks the query to go on, so skipped fixtures do not end the search.
            if (f->GetBody() == self || !ColliderOf(f)) return true;
            if (!filter.triggers && f->IsSensor()) return true;
            // One fixture can be reported several times, once for each child box of `mine` that it
            // meets.
            if (std::find(found.begin(), found.end(), f) == found.end()) found.push_back(f);
            return true;
        }
    } gather;
    // Must come before front(), which is undefined on an empty vector.
    if (mine.empty()) return {};
    gather.self = mine.front()->GetBody();
    gather.filter = filter;
    for (b2Fixture* f : mine)
        for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), child);
            // A little slack: touching shapes (a resting body) have boxes that only just meet.
            b2Vec2 slack(b2_linearSlop * 4, b2_linearSlop * 4);
            box.lowerBound -= slack;
            box.upperBound += slack;
            solver.QueryAABB(&gather, box);
        }
    // The tree's order follows its history; creation order does not.
    std::sort(gather.found.begin(), gather.found.end(), [](b2Fixture* x, b2Fixture* y) {
        // Colliders are ordered by serial, and fixtures of one collider by their place in its
        // list. Buffers that fill up early thus keep the same entries from run to run.
        Collider* cx = ColliderOf(x);
        Collider* cy = ColliderOf(y);
        if (cx != cy) return cx->serial() < cy->serial();
        const auto& fx = cx->fixtures();
        return std::find(fx.begin(), fx.end(), x) < std::find(fx.begin(), fx.end(), y);
    });
    return gather.found;
}

}  // namespace

// The match is exact and case-sensitive; on failure `out` keeps its old value.
bool ParseEnum(std::string_view text, BodyType& out) {
    if (text == "static") out = BodyType::Static;
    else if (text == "kinematic") out = BodyType::Kinematic;
    else if (text == "dynamic") out = BodyType::Dynamic;
    else return false;
    return true;
}

// ---------------------------------------------------------------- the physics world

PhysicsWorld::PhysicsWorld() : solver_(std::make_unique<b2World>(b2Vec2(0, -9.81f))) {}

PhysicsWorld::~PhysicsWorld() = default;

// Gives the world its physics system, adding one on first use. Body::Create relies on this, so a
// scene without bodies need not have the system.
PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (auto* p = world.FindSystem<PhysicsWorld>()) return *p;
    auto* p = static_cast<PhysicsWorld*>(world.AddSystem(std::make_unique<PhysicsWorld>()));
    p->world_ = &world;
    return *p;
}

// Unlike Of, this adds nothing, so callers have to expect null.
PhysicsWorld* PhysicsWorld::Find(World& world) { return world.FindSystem<PhysicsWorld>(); }

Vec2 PhysicsWorld::gravity() const { return ToUnits(solver_->GetGravity()); }
void PhysicsWorld::SetGravity(Vec2 g) { solver_->SetGravity(ToMetres(g)); }

void PhysicsWorld::SetDebugView(bool on) { gDebugView = on; }
bool PhysicsWorld::debugView() { return gDebugView; }

// The listener lives as long as its owner's alive token. The function sits behind a shared pointer
// so that Step can hold on to it during the call.
void PhysicsWorld::OnStep(const Component& owner, std::function<void(float)> fn) {
    listeners_.push_back({owner.aliveToken(), &owner, std::make_shared<const std::function<void(float)>>(std::move(fn))});
}

// The list does not own the bodies. Body::Create adds and Body::Destroy removes, and a body that
// skipped the removal would leave a dangling pointer for the next step.
void PhysicsWorld::Add(Body* b) { bodies_.push_back(b); }
void PhysicsWorld::Remove(Body* b) { std::erase(bodies_, b); }

// Runs as many whole steps as the saved-up time holds and carries the rest over, so the
// simulation's step does not depend on the frame rate.
void PhysicsWorld::BeforeUpdate(float dt) {
    auto t0 = std::chrono::steady_clock::now();
    accumulator_ += dt;
    int n = 0;
    // The small allowance keeps a 1/60 s frame from missing its step to rounding.
    while (accumulator_ + 1e-6 >= kPhysicsStep && n < kMaxStepsPerFrame) {
        Step();
        accumulator_ -= kPhysicsStep;
        ++n;
    }
    // More than one step left means the limit was hit, and the backlog is dropped: a frame worth
    // 10 steps runs 4 and forgets 6, so the simulation falls behind real time. A frame worth 4.5
    // steps keeps its half.
    if (accumulator_ > kPhysicsStep) accumulator_ = 0;
    if (world_) EnsureDebugView(*world_);
    lastFrameSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void PhysicsWorld::Step() {
    ++steps_;
    // Owners that have died are removed before the loop, where no callback is running and no index
    // can shift.
    std::erase_if(listeners_, [](const Listener& l) { return l.alive.expired() || !*l.alive.lock(); });
    // Index loops: a listener or a body may bring new ones.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        // Checked again for each listener, because one called earlier in this step may have
        // destroyed or disabled this owner.
        auto alive = listeners_[i].alive.lock();
        if (alive && *alive && listeners_[i].owner->isActiveAndEnabled()) {
            // A copy of the shared pointer, so the function survives even if its own call adds a
            // listener and the vector moves.
            auto fn = listeners_[i].fn;
            (*fn)(kPhysicsStep);
        }
    }
    // Poses are pulled after the listeners, so what they moved counts in this very step. All
    // bodies are pulled before the solve and pushed after it, so that it works on one consistent
    // state.
    for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->PullFromObject();
    solver_->Step(kPhysicsStep, kVelocityIterations, kPositionIterations);
    for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->PushToObject();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Body* b = bodies_[i];
        if (b->type() == BodyType::Static || !b->simulated() || b->parked()) continue;
        Vec2 p = b->position();
        // The bounds are in canvas units, as is position(). Bodies already parked were skipped
        // above, so each departure is reported once.
        if (!bounds_.Contains(p)) b->Park("left the world's bounds");
    }
}

// ---------------------------------------------------------------- the debug view

namespace {

class PhysicsDebugDraw final : public Component {
public:
    PhysicsWorld* physics = nullptr;

    void Draw(DrawContext& dc) override {
        if (!physics) return;
        // Left as the identity, since outlines and contact points already arrive in canvas
        // coordinates.
        Affine canvas;
        for (Body* b : physics->bodies()) {
            if (!b->object() || !b->object()->activeInHierarchy()) continue;
            Color tint = b->type() == BodyType::Dynamic     ? Color{0.3f, 1.f, 0.4f, 0.9f}
                         : b->type() == BodyType::Kinematic ? Color{0.3f, 0.7f, 1.f, 0.9f}
                                                            : Color{0.85f, 0.85f, 0.85f, 0.8f};
            // Grey replaces the colour of the body type, so a body that the solver ignores stands
            // out at once.
            if (b->parked() || !b->simulated()) tint = {0.6f, 0.6f, 0.6f, 0.5f};
            for (auto& c : b->object()->components()) {
                auto* col = dynamic_cast<Collider*>(c.get());
                if (!col) continue;
                Color cc = col->trigger ? Color{1.f, 0.85f, 0.2f, 0.9f} : tint;
                for (auto& outline : col->WorldOutlines()) {
                    for (size_t i = 0; i + 1 < outline.size(); ++i) Line(dc, canvas, outline[i], outline[i + 1], cc);
                }
                // At most eight contact points are marked for each collider; further ones are not
                // drawn.
                Contact touches[8];
                int n = col->GetContacts(touches);
                for (int i = 0; i < n; ++i)
                    dc.renderer.DrawQuad(nullptr, canvas, {touches[i].point.x - 4, touches[i].point.y - 4, 8, 8},
                                         {1.f, 0.2f, 0.2f, 1.f});
            }
        }
    }

private:
    // Draws the line as a quad 3 units thick whose x axis is turned along it. From (0, 0) to (0,
    // 10), u is (0, 1) and the quad runs 10 units up. Very short lines are left out, as the
    // division by `len` needs a length.
    static void Line(DrawContext& dc, const Affine&, Vec2 p, Vec2 q, Color c) {
        Vec2 d = q - p;
        float len = std::hypot(d.x, d.y);
        if (len < 0.01f) return;
        Vec2 u = d / len;
        Affine m{u.x, u.y, -u.y, u.x, p.x, p.y};
        dc.renderer.DrawQuad(nullptr, m, {0, -1.5f, len, 3}, c);
    }
};

}  // namespace

// Brings the view in line with the switch: it acts only when the two differ, so calling it every
// frame is cheap.
void PhysicsWorld::EnsureDebugView(World& world) {
    if (gDebugView && !debugRoot_) {
        Object* root = world.CreateRoot("PhysicsDebugView");
        root->AddComponent<PhysicsDebugDraw>()->physics = this;
        debugRoot_ = root;
    } else if (!gDebugView && debugRoot_) {
        debugRoot_->Destroy();
        debugRoot_.Reset(nullptr);
    }
}

// ---------------------------------------------------------------- bodies

void Body::bind(Binder& b) {
    b.value("bodyType", bodyType);
    b.value("gravityScale", gravityScale);
    b.value("mass", mass);
    b.value("linearDrag", linearDrag);
    b.value("angularDrag", angularDrag);
    b.value("freezeX", freezeX);
    b.value("freezeY", freezeY);
    b.value("freezeRotation", freezeRotation);
    b.value("bullet", bullet);
    if (b.reading()) {
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // rejected as well.
        if (!(mass >= 0)) b.Error("mass must not be negative");
        if (!(linearDrag >= 0) || !(angularDrag >= 0)) b.Error("drag must not be negative");
        if (!std::isfinite(gravityScale)) b.Error("gravityScale must be a number");
    }
}

// The solver's body is made once and then only switched on and off. One that is parked or not
// simulated stays off even when the component is enabled again.
void Body::OnEnable() {
    if (!body_) Create();
    else if (simulated_ && !parked_) body_->SetEnabled(true);
}

// The solver's body is kept, so its velocity is still there when the component comes back.
void Body::OnDisable() {
    if (body_) body_->SetEnabled(false);
}

void Body::OnDestroy() { Destroy(); }

void Body::Create() {
    // Without a world there is no solver body. `body_` stays null, and the other methods test for
    // that.
    if (!world()) return;
    physics_ = &PhysicsWorld::Of(*world());
    Pose pose = PoseOf(obj());
    b2BodyDef def;
    def.type = bodyType == BodyType::Static ? b2_staticBody : bodyType == BodyType::Kinematic ? b2_kinematicBody : b2_dynamicBody;
    def.position = ToMetres(pose.pos);
    def.angle = pose.angle;
    def.gravityScale = gravityScale;
    def.linearDamping = linearDrag;
    def.angularDamping = angularDrag;
    def.fixedRotation = freezeRotation;
    def.bullet = bullet;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = physics_->solver().CreateBody(&def);
    serial_ = physics_->NextSerial();
    physics_->Add(this);
    // Colliders enabled before this body found nothing to attach to, so their fixtures are made
    // now. Those that come later arrive through AttachCollider.
    for (auto& c : obj().components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->awoken() && col->isActiveAndEnabled())
            col->MakeFixtures();
    ApplyMass();
    // Records the starting pose as already written, so the first PullFromObject does not take it
    // for a move made by code.
    writtenPos_ = pose.pos;
    writtenAngle_ = pose.angle;
    written_ = true;
}

void Body::Destroy() {
    if (!body_) return;
    // Fixtures go first, while `body_` is still set. DestroyBody would free them along with the
    // body and leave the colliders holding dead pointers.
    for (auto& c : obj().components())
        if (auto* col = dynamic_cast<Collider*>(c.get())) col->DropFixtures();
    physics_->Remove(this);
    physics_->solver().DestroyBody(body_);
    body_ = nullptr;
}

Vec2 Body::velocity() const { return body_ ? ToUnits(body_->GetLinearVelocity()) : Vec2{}; }
void Body::SetVelocity(Vec2 v) {
    if (body_) body_->SetLinearVelocity(ToMetres(v));
}
// Degrees per second for callers, radians per second in the solver. Without a body it reads 0, and
// the setter does nothing.
float Body::angularVelocity() const { return body_ ? body_->GetAngularVelocity() * 180.f / kPi : 0.f; }
void Body::SetAngularVelocity(float d) {
    if (body_) body_->SetAngularVelocity(d * kPi / 180.f);
}
void Body::AddForce(Vec2 f) {
    // Forces in canvas units: mass times canvas units per second squared.
    if (body_) body_->ApplyForceToCenter(ToMetres(f), true);
}
// In mass times canvas units per second, applied to the velocity at once: an impulse of 200 on a
// mass of 2 adds 100 units per second. It also wakes a sleeping body.
void Body::AddImpulse(Vec2 i) {
    if (body_) body_->ApplyLinearImpulseToCenter(ToMetres(i), true);
}

void Body::SetType(BodyType t) {
    bodyType = t;
    if (!body_) return;
    body_->SetType(t == BodyType::Static ? b2_staticBody : t == BodyType::Kinematic ? b2_kinematicBody : b2_dynamicBody);
    // Box2D recomputes mass from density when the type changes, which would lose a mass set by
    // hand.
    ApplyMass();
}

void Body::SetGravityScale(float s) {
    gravityScale = s;
    if (body_) body_->SetGravityScale(s);
}

void Body::SetMass(float m) {
    // Zero means "take the mass from the colliders' densities", and negative values end up there
    // too.
    mass = std::max(0.f, m);
    ApplyMass();
}

float Body::currentMass() const { return body_ ? body_->GetMass() : 0.f; }

// Only the rotation is handed to the solver. Frozen x and y are enforced after each solve by
// PushToObject.
void Body::SetFrozen(bool x, bool y, bool rotation) {
    freezeX = x;
    freezeY = y;
    freezeRotation = rotation;
    if (body_) body_->SetFixedRotation(rotation);
    ApplyMass();
}

void Body::SetSimulated(bool on) {
    simulated_ = on;
    // Switching simulation on is also what releases a parked body; the position is left alone, so
    // move it back inside the bounds as well.
    if (on) parked_ = false;
    if (body_) body_->SetEnabled(on && isActiveAndEnabled());
}

// The solver's position while there is a body, which can differ from the object's until the next
// push or pull.
Vec2 Body::position() const { return body_ ? ToUnits(body_->GetPosition()) : PoseOf(obj()).pos; }

void Body::ApplyMass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    // Starts again from the densities, so that repeated calls do not scale a value that was
    // already scaled.
    body_->ResetMassData();
    if (mass <= 0) return;
    b2MassData md;
    body_->GetMassData(&md);
    // Inertia grows with mass so that the shape keeps its character: fixtures giving mass 2 and
    // inertia 0.5, with `mass` at 6, have ratio 3 and end with inertia 1.5. When density gives no
    // mass, a quarter of the mass stands in.
    float ratio = md.mass > 0 ? mass / md.mass : 0.f;
    md.I = ratio > 0 ? md.I * ratio : mass * 0.25f;
    md.mass = mass;
    if (freezeRotation) md.I = 0;
    body_->SetMassData(&md);
}

// Does nothing before the body exists; Create goes through the colliders itself.
void Body::AttachCollider(Collider& c) {
    if (body_) c.MakeFixtures();
}

void Body::PullFromObject() {
    if (!body_) return;
    Pose pose = PoseOf(obj());
    // A collider built for another scale is built again (a pop-in tween, a mirrored figure).
    for (auto& c : obj().components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->awoken() && col->isActiveAndEnabled()) {
            Vec2 s = col->builtScale();
            // Fixtures have the scale baked in, so a changed scale needs new ones. A collider with
            // none is tried again at each step, which is how one that was too small gets its shape
            // as it grows.
            if (std::fabs(s.x - pose.scale.x) > 1e-4f || std::fabs(s.y - pose.scale.y) > 1e-4f || col->fixtures().empty())
                col->MakeFixtures();
        }
    bool follow;
    // The solver does not move a static body, so it can be compared directly with the object. A
    // moving one is compared with the pose last written, since its own position may differ without
    // any code having moved the object.
    if (bodyType == BodyType::Static) {
        Vec2 now = ToUnits(body_->GetPosition());
        follow = std::fabs(now.x - pose.pos.x) > 1e-3f || std::fabs(now.y - pose.pos.y) > 1e-3f ||
                 std::fabs(WrapAngle(body_->GetAngle() - pose.angle)) > 1e-5f;
    } else {
        // Moved by code since the body last moved it: the body takes the object's place.
        follow = !written_ || std::fabs(writtenPos_.x - pose.pos.x) > 1e-2f || std::fabs(writtenPos_.y - pose.pos.y) > 1e-2f ||
                 std::fabs(WrapAngle(writtenAngle_ - pose.angle)) > 1e-4f;
    }
    if (follow) {
        // Moves the body without touching its velocity, so an object shifted by code carries on as
        // before.
        body_->SetTransform(ToMetres(pose.pos), pose.angle);
        writtenPos_ = pose.pos;
        writtenAngle_ = pose.angle;
        written_ = true;
    }
    // Taken after any move by code, so that a frozen axis holds where the object was put and not
    // where it was once frozen.
    frozenPos_ = ToUnits(body_->GetPosition());
}

void Body::PushToObject() {
    if (!body_ || bodyType == BodyType::Static || !Active() || !isActiveAndEnabled()) return;
    // The solver knows nothing of frozen axes, so what it did along them is undone here. The speed
    // is cleared too, or it would build up from step to step.
    if (freezeX || freezeY) {
        b2Vec2 p = body_->GetPosition();
        b2Vec2 v = body_->GetLinearVelocity();
        b2Vec2 held = ToMetres(frozenPos_);
        if (freezeX) {
            p.x = held.x;
            v.x = 0;
        }
        if (freezeY) {
            p.y = held.y;
            v.y = 0;
        }
        body_->SetTransform(p, body_->GetAngle());
        body_->SetLinearVelocity(v);
    }
    Vec2 target = ToUnits(body_->GetPosition());
    float angle = body_->GetAngle();
    Pose now = PoseOf(obj());
    // The change is written as a difference and not as an absolute place, because anchoredPosition
    // is measured in the parent's terms.
    Vec2 delta = target - now.pos;
    float turn = WrapAngle(angle - now.angle);
    if (std::fabs(delta.x) > 1e-5f || std::fabs(delta.y) > 1e-5f || std::fabs(turn) > 1e-7f) {
        Affine parent = obj().parent() ? obj().parent()->WorldTransform() : Affine{};
        float det = parent.a * parent.d - parent.b * parent.c;
        // A parent scaled to nothing cannot be inverted, so the move is not written to the object.
        // Otherwise a parent at scale 2 has determinant 4, and a move of (10, 4) becomes (5, 2).
        if (std::fabs(det) > 1e-12f) {
            // The move in the parent's own units (its scale and turn undone).
            Vec2 local{(parent.d * delta.x - parent.c * delta.y) / det, (-parent.b * delta.x + parent.a * delta.y) / det};
            obj().rect().anchoredPosition += local;
            // Inside a mirrored parent a positive turn looks reversed, hence the change of sign.
            obj().rect().localRotation += (det < 0 ? -turn : turn) * 180.f / kPi;
        }
        // Read back from the object, so that rounding in the conversion is part of the stored
        // pose. Storing `target` could look like a move by code at the next pull.
        now = PoseOf(obj());
    }
    writtenPos_ = now.pos;
    writtenAngle_ = now.angle;
    written_ = true;
}

// Takes a stray body out of the simulation, at rest, until SetSimulated(true). Further calls do
// nothing, so the warning and the event come once for each parking.
void Body::Park(const std::string& why) {
    if (parked_ || !body_) return;
    parked_ = true;
    Vec2 p = position();
    body_->SetLinearVelocity({0, 0});
    body_->SetAngularVelocity(0);
    body_->SetEnabled(false);
    Log::Warn("physics: {} {} at ({:.0f}, {:.0f}); parked", obj().Path(), why, p.x, p.y);
    Events::Emit("physics.parked", {{"object", obj().Path()}});
}

// ---------------------------------------------------------------- colliders

void Collider::bind(Binder& b) {
    b.value("offset", offset);
    b.value("trigger", trigger);
    b.value("friction", friction);
    b.value("bounciness", bounciness);
    b.value("density", density);
    BindShape(b);
    if (b.reading()) {
        if (!(friction >= 0) || !(bounciness >= 0) || !(density >= 0))
            b.Error("friction, bounciness and density must not be negative");
        // Looked up during reading, so the Body must already be on the object by then.
        if (!obj().GetComponent<Body>()) b.Error("a collider needs a Body on the same object");
    }
}

// Looked up afresh each time and not cached, so it cannot go stale; null when there is no object
// or no Body on it.
Body* Collider::body() const { return object() ? obj().GetComponent<Body>() : nullptr; }

void Collider::OnEnable() {
    if (Body* b = body()) b->AttachCollider(*this);
}

void Collider::OnDisable() {
    DropFixtures();
    // Removing a fixture makes Box2D recompute the mass from what is left, so a mass set by hand
    // has to be put back.
    if (Body* b = body()) b->ApplyMass();
}

void Collider::OnDestroy() { DropFixtures(); }

// The sensor flag can change on live fixtures, so unlike size or offset this needs no rebuild.
void Collider::SetTrigger(bool t) {
    trigger = t;
    for (b2Fixture* f : fixtures_) f->SetSensor(t);
}

void Collider::SetOffset(Vec2 o) {
    offset = o;
    Rebuild();
}

void Collider::Rebuild() {
    // An inactive collider without fixtures just keeps its new values, which are used when it is
    // enabled.
    if (!fixtures_.empty() || (awoken() && isActiveAndEnabled())) MakeFixtures();
}

void Collider::MakeFixtures() {
    Body* b = body();
    if (!b || !b->solverBody()) return;
    // Dropping the old fixtures first makes the method repeatable; a second call replaces and does
    // not add.
    DropFixtures();
    // Given once and kept through rebuilds, so a resize does not change the collider's place in
    // query results.
    if (!serial_) serial_ = b->physics()->NextSerial();
    Pose pose = PoseOf(obj());
    // Stored before the early return, so it names the last scale tried even when no shape came of
    // it.
    builtScale_ = pose.scale;
    if (std::fabs(pose.scale.x) < kMinScale || std::fabs(pose.scale.y) < kMinScale) return;
    std::vector<std::unique_ptr<b2Shape>> shapes;
    MakeShapes(pose.scale, shapes);
    // CreateFixture clones the shape it is given, so the local ones may go when the function ends.
    for (auto& s : shapes) {
        b2FixtureDef fd;
        fd.shape = s.get();
        fd.density = density;
        fd.friction = friction;
        fd.restitution = bounciness;
        fd.isSensor = trigger;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
        fixtures_.push_back(b->solverBody()->CreateFixture(&fd));
    }
    // Adding fixtures has changed the mass data, so the body's own mass is applied last.
    b->ApplyMass();
}

void Collider::DropFixtures() {
    Body* b = body();
    // When the solver's body is gone its fixtures went with it, and only the list is left to
    // clear.
    if (b && b->solverBody())
        for (b2Fixture* f : fixtures_) b->solverBody()->DestroyFixture(f);
    fixtures_.clear();
}

bool Collider::HasFixture(const b2Fixture* f) const { return std::find(fixtures_.begin(), fixtures_.end(), f) != fixtures_.end(); }

// Writes one entry for each contact point, so the same pair of colliders can appear several times.
// The answer is 0 for a disabled body or an empty buffer.
int Collider::GetContacts(std::span<Contact> out, QueryFilter filter) const {
    Body* b = body();
    if (fixtures_.empty() || !b || !b->solverBody() || !b->solverBody()->IsEnabled() || out.empty()) return 0;
    int n = 0;
    for (b2Fixture* other : Candidates(b->physics()->solver(), fixtures_, filter)) {
        for (b2Fixture* mine : fixtures_)
            for (int ca = 0; ca < mine->GetShape()->GetChildCount(); ++ca)
                for (int cb = 0; cb < other->GetShape()->GetChildCount(); ++cb) {
                    b2WorldManifold wm;
                    int points = 0;
                    if (!Touch(mine->GetShape(), ca, mine->GetBody()->GetTransform(), other->GetShape(), cb,
                               other->GetBody()->GetTransform(), wm, points))
                        continue;
                    for (int i = 0; i < points; ++i) {
                        // The normal points from this collider towards the other. Separation is in
                        // canvas units and negative where the shapes overlap.
                        out[size_t(n)] = {const_cast<Collider*>(this), ColliderOf(other), ToUnits(wm.points[i]),
                                          {wm.normal.x, wm.normal.y}, wm.separations[i] * kUnitsPerMetre};
                        if (++n == int(out.size())) return n;
                    }
                }
    }
    return n;
}

// Lists each overlapping collider once, however many of its fixtures are hit, and stops when `out`
// is full.
int Collider::Overlap(std::span<Collider*> out, QueryFilter filter) const {
    Body* b = body();
    if (fixtures_.empty() || !b || !b->solverBody() || !b->solverBody()->IsEnabled() || out.empty()) return 0;
    int n = 0;
    for (b2Fixture* other : Candidates(b->physics()->solver(), fixtures_, filter)) {
        Collider* oc = ColliderOf(other);
        // Only the first n entries are filled in, so the search stops there. A collider already
        // listed needs no further shape tests.
        if (std::find(out.begin(), out.begin() + n, oc) != out.begin() + n) continue;
        bool hit = false;
        for (b2Fixture* mine : fixtures_)
            for (int ca = 0; !hit && ca < mine->GetShape()->GetChildCount(); ++ca)
                for (int cb = 0; !hit && cb < other->GetShape()->GetChildCount(); ++cb)
                    hit = b2TestOverlap(mine->GetShape(), ca, other->GetShape(), cb, mine->GetBody()->GetTransform(),
                                        other->GetBody()->GetTransform());
        if (hit) {
            out[size_t(n)] = oc;
            if (++n == int(out.size())) return n;
        }
    }
    return n;
}

// Tests the two colliders directly, without the box query or a trigger filter. Touch gives no
// result for two lines, and the plain overlap test covers that pair.
bool Collider::IsTouching(const Collider& other) const {
    Body* b = body();
    Body* ob = other.body();
    if (!b || !ob || !b->solverBody() || !ob->solverBody() || !b->solverBody()->IsEnabled() || !ob->solverBody()->IsEnabled())
        return false;
    for (b2Fixture* mine : fixtures_)
        for (b2Fixture* theirs : other.fixtures_)
            for (int ca = 0; ca < mine->GetShape()->GetChildCount(); ++ca)
                for (int cb = 0; cb < theirs->GetShape()->GetChildCount(); ++cb) {
                    b2WorldManifold wm;
                    int points = 0;
                    const b2Transform& xa = mine->GetBody()->GetTransform();
                    const b2Transform& xb = theirs->GetBody()->GetTransform();
                    if (Touch(mine->GetShape(), ca, xa, theirs->GetShape(), cb, xb, wm, points) ||
                        b2TestOverlap(mine->GetShape(), ca, theirs->GetShape(), cb, xa, xb))
                        return true;
                }
    return false;
}

std::vector<std::vector<Vec2>> Collider::WorldOutlines() const {
    std::vector<std::vector<Vec2>> out;
    for (b2Fixture* f : fixtures_) {
        const b2Transform& xf = f->GetBody()->GetTransform();
        const b2Shape* s = f->GetShape();
        std::vector<Vec2> line;
        switch (s->GetType()) {
            case b2Shape::e_polygon: {
                auto* p = static_cast<const b2PolygonShape*>(s);
                // The index wraps once to repeat the first vertex and close the outline: a box
                // with 4 vertices gives 5 points.
                for (int i = 0; i <= p->m_count; ++i) line.push_back(ToUnits(b2Mul(xf, p->m_vertices[i % p->m_count])));
                break;
            }
            case b2Shape::e_circle: {
                auto* c = static_cast<const b2CircleShape*>(s);
                // Drawn as 24 straight pieces; the 25th point falls on the first and closes the
                // ring.
                for (int i = 0; i <= 24; ++i) {
                    float a = 2 * kPi * float(i) / 24;
                    line.push_back(ToUnits(b2Mul(xf, c->m_p + c->m_radius * b2Vec2(std::cos(a), std::sin(a)))));
                }
                break;
            }
            case b2Shape::e_edge: {
                auto* e = static_cast<const b2EdgeShape*>(s);
                line = {ToUnits(b2Mul(xf, e->m_vertex1)), ToUnits(b2Mul(xf, e->m_vertex2))};
                break;
            }
            default: break;
        }
        out.push_back(std::move(line));
    }
    return out;
}

// ---------------------------------------------------------------- shapes

namespace {

// The scale's sign is kept, so an offset moves to the other side on a mirrored object.
b2Vec2 Scaled(Vec2 p, Vec2 scale) { return ToMetres({p.x * scale.x, p.y * scale.y}); }

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Why these points make no convex polygon, or "" when they do.
std::string PolygonProblem(const std::vector<Vec2>& pts) {
    if (pts.size() < 3) return "a polygon needs at least 3 points";
    if (pts.size() > size_t(b2_maxPolygonVertices))
        return "a polygon has at most " + std::to_string(b2_maxPolygonVertices) + " points";
    // Checked before the geometry, because NaN would slip through the comparisons below.
    for (auto& p : pts)
        if (!Finite(p)) return "a polygon point is not a number";
    float area = 0;
    int sign = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % pts.size()], c = pts[(i + 2) % pts.size()];
        // Adds up twice the signed area, while `cross` tells which way each corner turns. The
        // square (0,0), (10,0), (10,10), (0,10) gives 100 at every corner and a sum of 200, so its
        // area is 100.
        area += a.x * b.y - b.x * a.y;
        float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (std::fabs(cross) < 1e-6f) return "a polygon has three points in a line (or twice the same point)";
        int s = cross > 0 ? 1 : -1;
        // All corners must turn the same way. Either direction will do, which matters because
        // mirroring reverses it.
        if (sign && s != sign) return "a polygon must be convex";
        sign = s;
    }
    if (std::fabs(area) * 0.5f < 1.f) return "a polygon encloses no area";
    return {};
}

}  // namespace

void BoxCollider::BindShape(Binder& b) {
    b.value("size", size);
    if (b.reading() && !(Finite(size) && size.x > 0 && size.y > 0)) b.Error("a box's size must be positive");
}

// A bad size is logged and the old one stays, so a mistake at run time does not cost the object
// its shape.
void BoxCollider::SetSize(Vec2 s) {
    if (!(Finite(s) && s.x > 0 && s.y > 0)) {
        Log::Error("physics: {}: box size ({}, {}) is not positive; kept ({}, {})", obj().Path(), s.x, s.y, size.x, size.y);
        return;
    }
    size = s;
    Rebuild();
}

void BoxCollider::MakeShapes(Vec2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const {
    // Half sizes must be positive whatever the mirroring: size (100, 40) at scale (1, -0.5) gives
    // (50, 10).
    Vec2 halfUnits{size.x * 0.5f * std::fabs(scale.x), size.y * 0.5f * std::fabs(scale.y)};
    // Too small for the solver (which stops the program on a shape without area): no shape.
    if (!(halfUnits.x >= kMinExtent && halfUnits.y >= kMinExtent)) return;
    auto box = std::make_unique<b2PolygonShape>();
    b2Vec2 half = ToMetres(halfUnits);
    box->SetAsBox(half.x, half.y, Scaled(offset, scale), 0);
    out.push_back(std::move(box));
}

void CircleCollider::BindShape(Binder& b) {
    b.value("radius", radius);
    if (b.reading() && !(std::isfinite(radius) && radius > 0)) b.Error("a circle's radius must be positive");
}

void CircleCollider::SetRadius(float r) {
    if (!(std::isfinite(r) && r > 0)) {
        Log::Error("physics: {}: circle radius {} is not positive; kept {}", obj().Path(), r, radius);
        return;
    }
    radius = r;
    Rebuild();
}

void CircleCollider::MakeShapes(Vec2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const {
    // A circle cannot become an ellipse, so the larger scale wins: radius 10 at scale (1, 3)
    // becomes 30.
    float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    if (!(r >= kMinExtent)) return;
    auto c = std::make_unique<b2CircleShape>();
    c->m_p = Scaled(offset, scale);
    c->m_radius = r / kUnitsPerMetre;
    out.push_back(std::move(c));
}

void PolygonCollider::BindShape(Binder& b) {
    b.value("points", points);
    if (b.reading())
        if (auto why = PolygonProblem(points); !why.empty()) b.Error(why);
}

void PolygonCollider::MakeShapes(Vec2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const {
    // The object's scale may squash a good polygon to nothing; then it has no shape.
    std::vector<Vec2> scaled;
    // The offset is added before scaling, so it stretches and mirrors together with the points.
    for (auto& p : points) scaled.push_back({(p.x + offset.x) * scale.x, (p.y + offset.y) * scale.y});
    if (!PolygonProblem(scaled).empty()) return;
    std::vector<b2Vec2> v;
    for (auto& p : scaled) v.push_back(ToMetres(p));
    auto poly = std::make_unique<b2PolygonShape>();
    // Box2D builds the convex hull from the points itself, so the reversed order of a mirrored
    // polygon needs no correction.
    poly->Set(v.data(), int(v.size()));
    out.push_back(std::move(poly));
}

void EdgeCollider::BindShape(Binder& b) {
    b.value("points", points);
    b.value("loop", loop);
    if (!b.reading()) return;
    if (points.size() < 2) b.Error("a line needs at least 2 points");
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Vec2 d = points[i + 1] - points[i];
        if (!Finite(points[i]) || !Finite(points[i + 1]) || std::hypot(d.x, d.y) < 1.f) {
            b.Error("a line has two points closer than 1 unit (or not numbers)");
            // One report is enough for a list of points; the rest are not examined.
            break;
        }
    }
}

void EdgeCollider::SetPoints(std::vector<Vec2> p) {
    points = std::move(p);
    Rebuild();
}

void EdgeCollider::MakeShapes(Vec2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const {
    size_t n = points.size();
    // Four points give 4 segments as a loop and 3 as an open line. A loop needs more than two
    // points, or its closing piece would repeat the only segment. Testing n keeps n - 1 from
    // wrapping round on an empty list.
    size_t segments = loop && n > 2 ? n : (n ? n - 1 : 0);
    for (size_t i = 0; i < segments; ++i) {
        b2Vec2 a = Scaled(points[i] + offset, scale), b = Scaled(points[(i + 1) % n] + offset, scale);
        // A small scale can shrink a segment below the solver's tolerance; only that piece is left
        // out and the others remain.
        if (b2DistanceSquared(a, b) < b2_linearSlop * b2_linearSlop) continue;
        auto e = std::make_unique<b2EdgeShape>();
        // Two-sided, so things collide with the line from either side and the order of its points
        // does not matter.
        e->SetTwoSided(a, b);
        out.push_back(std::move(e));
    }
}

QUORREL_COMPONENT(Body);
QUORREL_COMPONENT(BoxCollider);
QUORREL_COMPONENT(CircleCollider);
QUORREL_COMPONENT(PolygonCollider);
QUORREL_COMPONENT(EdgeCollider);

}  // namespace eng
