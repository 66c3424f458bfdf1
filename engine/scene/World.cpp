/*
 * Owns the root objects and drives them through frames and scene loads. Step collects the live
 * components once, then runs Start, systems, Update, routines, tweens and LateUpdate; destruction
 * and scene changes asked for meanwhile wait for the end, because the frame works on raw pointers.
 * New trees come from Layout already created and bound, get their world set, and only then pass
 * through AwakeTree. Since callbacks can create, disable or deactivate things, the awake and frame
 * loops use lists taken beforehand and check state again before a call.
 */
#include "engine/scene/World.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Layout.h"
#include "engine/tween/Tween.h"

namespace eng {

namespace {
World* gCurrent = nullptr;
}

World::World() : tweens_(std::make_unique<TweenSystem>()) {
    if (!gCurrent) gCurrent = this;
}

World::~World() {
    // Objects go first: their components may still stop routines and tweens.
    roots_.clear();
    systems_.clear();
    if (gCurrent == this) gCurrent = nullptr;
}

FrameSystem* World::AddSystem(std::unique_ptr<FrameSystem> s) {
    systems_.push_back(std::move(s));
    return systems_.back().get();
}

World* World::Current() { return gCurrent; }

Object* World::CreateRoot(std::string name) {
    auto o = std::make_unique<Object>(std::move(name));
    o->world_ = this;
    roots_.push_back(std::move(o));
    return roots_.back().get();
}

void World::DrawRootLast(Object* root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [root](const std::unique_ptr<Object>& r) { return r.get() == root; });
    if (it == roots_.end() || it + 1 == roots_.end()) return;
    auto owned = std::move(*it);
    roots_.erase(it);
    roots_.push_back(std::move(owned));
}

// Only the first live root with that name is searched: if Menu is missing below the first Canvas,
// Canvas/Menu gives null and a second Canvas is not tried.
Object* World::Find(std::string_view path) const {
    if (!path.empty() && path[0] == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& r : roots_)
        if (!r->destroyed_ && r->name() == first) return r->FindPath(rest);
    return nullptr;
}

void World::AwakeTree(Object* o) {
    // Under an inactive ancestor nothing happens yet; SetActive comes back here through
    // NotifyActivated once the tree turns active.
    if (!o->activeInHierarchy()) return;
    // Collect first: an Awake may add objects or components.
    std::vector<Component*> list;
    std::vector<Object*> stack{o};
    while (!stack.empty()) {
        Object* cur = stack.back();
        stack.pop_back();
        if (!cur->activeSelf()) continue;
        for (auto& c : cur->components_)
            if (!c->awoken_) list.push_back(c.get());
        // Pushed in reverse, so the first child is popped first and the list follows sibling
        // order, parents before children.
        for (auto it = cur->children_.rbegin(); it != cur->children_.rend(); ++it) stack.push_back(it->get());
    }
    std::vector<std::weak_ptr<bool>> alive;
    alive.reserve(list.size());
    // An earlier Awake may free a later component, so each pointer is used only after its token
    // confirms it.
    for (auto* c : list) alive.push_back(c->alive_);
    for (size_t i = 0; i < list.size(); ++i) {
        auto a = alive[i].lock();
        if (!a || !*a) continue;
        Component* c = list[i];
        // Checked again, as an earlier Awake may have awoken this one or deactivated its object.
        if (c->awoken_ || !c->object_->activeInHierarchy()) continue;
        c->awoken_ = true;
        c->Awake();
        if (c->enabled_ && c->object_->activeInHierarchy()) c->OnEnable();
    }
}

void World::NotifyActivated(Object* o) { AwakeTree(o); }

static void LogErrors(const std::vector<std::string>& errors) {
    for (auto& e : errors) Log::Error("{}", e);
}

Object* World::Instantiate(const std::string& layoutName, Object* parent) {
    std::vector<std::string> errors;
    return Instantiate(layoutName, parent, errors);
}

// Errors do not stop it: whatever could be built is placed. With several roots, each is awoken
// before the next is placed, and the first is returned.
Object* World::Instantiate(const std::string& layoutName, Object* parent, std::vector<std::string>& errors) {
    auto res = Layout::Build(layoutName);
    LogErrors(res.errors);
    errors = res.errors;
    if (res.roots.empty()) return nullptr;
    Object* first = nullptr;
    for (auto& r : res.roots) {
        Object* placed;
        if (parent) placed = parent->AdoptChild(std::move(r));
        else {
            r->SetWorldRecursive(this);
            roots_.push_back(std::move(r));
            placed = roots_.back().get();
        }
        if (!first) first = placed;
        AwakeTree(placed);
    }
    return first;
}

// Copies through the JSON form, so only what the node and each bind carry is taken over; the
// copy's components start unawoken and unstarted.
Object* World::Instantiate(const Object& original, Object* parent) {
    auto node = Layout::Serialize(original);
    auto res = Layout::BuildNode(node, "copy of " + original.Path());
    LogErrors(res.errors);
    if (res.roots.empty()) return nullptr;
    Object* placed;
    if (parent) placed = parent->AdoptChild(std::move(res.roots[0]));
    else {
        res.roots[0]->SetWorldRecursive(this);
        roots_.push_back(std::move(res.roots[0]));
        placed = roots_.back().get();
    }
    AwakeTree(placed);
    return placed;
}

// When deferred, only the name is noted, and Step loads it after its frame. A second request
// before then replaces the first.
void World::LoadScene(const std::string& name) {
    if (inFrame_ || inputDepth_ > 0) {
        pendingScene_ = name;
        hasPendingScene_ = true;
    } else {
        DoLoadScene(name);
    }
}

void World::DoLoadScene(const std::string& name) {
    // The old scene goes, except what survives loads.
    std::vector<std::unique_ptr<Object>> keep;
    std::vector<std::unique_ptr<Object>> drop;
    for (auto& r : roots_) (r->persistent_ ? keep : drop).push_back(std::move(r));
    // Put back before anything is destroyed, so OnDestroy code that searches the world meets no
    // moved-from entries.
    roots_ = std::move(keep);
    drop.clear();
    // What the old scene alone used (its physics) goes with it.
    std::erase_if(systems_, [](const std::unique_ptr<FrameSystem>& s) { return s->Idle(); });
    // Tweens and delayed calls with no owner would call into the scene that just went.
    tweens_->CancelUnowned();
    std::erase_if(destroys_, [](const Pending& p) { return !p.obj; });

    auto res = Layout::Build("scenes/" + name);
    LogErrors(res.errors);
    sceneErrors_ = res.errors;
    if (res.roots.empty() && !res.errors.empty()) {
        Events::Emit("scene.failed", {{"scene", name}, {"error", res.errors.front()}});
    }
    size_t firstNew = roots_.size();
    for (auto& r : res.roots) {
        r->SetWorldRecursive(this);
        roots_.push_back(std::move(r));
    }
    scene_ = name;
    // Every component of the scene exists and is bound; now they awake, in tree order.
    std::vector<Object*> fresh;
    // Taken out first, because an Awake may create roots and make roots_ reallocate.
    for (size_t i = firstNew; i < roots_.size(); ++i) fresh.push_back(roots_[i].get());
    for (Object* o : fresh) AwakeTree(o);
    Events::Emit("scene.loaded", {{"scene", name}});
    if (onSceneLoaded) onSceneLoaded(name);
}

// Without delay the object is marked at once and lookups by name skip it; with 0.5 at time 10 it
// stays unmarked until the first flush at 10.5 or later.
void World::ScheduleDestroy(Object* o, float delay) {
    if (delay <= 0) o->destroyed_ = true;
    destroys_.push_back({Weak<Object>(o), Time::time() + double(std::max(0.f, delay))});
}

void World::FlushDestroys() {
    if (destroys_.empty()) return;
    double now = Time::time();
    std::vector<Weak<Object>> due;
    std::vector<Pending> later;
    for (auto& p : destroys_) {
        if (!p.obj) continue;
        if (p.at <= now + 1e-9) due.push_back(p.obj);
        else later.push_back(p);
    }
    // Stored before the loop below, since an OnDestroy may schedule more; those entries wait for
    // the next flush.
    destroys_ = std::move(later);
    // A parent destroyed first takes its children with it; their Weak entries then read null.
    for (auto& w : due) {
        Object* o = w.get();
        if (!o) continue;
        o->destroyed_ = true;
        if (o->parent_) {
            o->parent_->Detach(o).reset();
        } else {
            auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == o; });
            if (it != roots_.end()) roots_.erase(it);
        }
    }
}

// An inactive or destroyed object hides its whole subtree; components not yet awoken are left out
// as well.
void World::CollectComponents(Object* o, std::vector<Component*>& out) {
    if (!o->active_ || o->destroyed_) return;
    for (auto& c : o->components_)
        if (c->enabled_ && c->awoken_) out.push_back(c.get());
    for (auto& ch : o->children_) CollectComponents(ch.get(), out);
}

// A component created or activated during the frame is not in frameList_, so its Start and Update
// come with the next Step at the earliest. The checks before each call leave out those disabled or
// deactivated since the list was made.
void World::Step(float dt) {
    Time::BeginFrame(dt);
    inFrame_ = true;
    frameList_.clear();
    for (auto& r : roots_) CollectComponents(r.get(), frameList_);
    // Destruction waits for the end of the frame, so these pointers hold for the whole frame.
    for (Component* c : frameList_)
        if (!c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        }
    // Index loop: a system may add another (the physics' debug view is an object, not a system).
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeforeUpdate(Time::deltaTime());
    for (Component* c : frameList_)
        if (c->started_ && c->isActiveAndEnabled()) c->Update();
    routines_.Tick();
    tweens_->Tick(Time::deltaTime());
    for (Component* c : frameList_)
        if (c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
    inFrame_ = false;
    FlushDestroys();
    if (hasPendingScene_) {
        hasPendingScene_ = false;
        DoLoadScene(pendingScene_);
    }
}

// Inactive objects are included, but only components that were awoken get the call. Nothing is
// destroyed here.
void World::Quit() {
    std::vector<Component*> all;
    for (auto& r : roots_) {
        std::vector<Component*> list;
        r->GetComponentsInChildren<Component>(list, true);
        all.insert(all.end(), list.begin(), list.end());
    }
    for (Component* c : all)
        if (c->awoken_) c->OnApplicationQuit();
    quit_ = true;
}

}  // namespace eng
