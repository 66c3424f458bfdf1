#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Object.h"

namespace eng {

class Component;
class TweenSystem;

// A part of the engine the frame drives before the updates (the physics of a scene). A system
// that is idle when a scene goes is dropped with it, and made afresh by the next scene that uses it.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void BeforeUpdate(float dt) = 0;
    virtual bool Idle() const = 0;
};

// The running game: root objects of the current scene and the persistent ones, the frame step,
// scene loading, routines and tweens. One per process; World::Current() reaches it.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();

    // Reference canvas: 600 units wide, height set by the window's aspect.
    Vec2 canvasSize() const { return canvas_; }
    void SetCanvasSize(Vec2 s) { canvas_ = s; }

    Object* CreateRoot(std::string name);
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    // Moves a root to the end of the roots, where it draws over the others.
    void DrawRootLast(Object* root);
    // "Canvas/Menu/Play": the first root of that name, then down the path.
    Object* Find(std::string_view path) const;

    // Loads a scene by name at the end of this frame (immediately when called outside a frame
    // and outside input handling).
    void LoadScene(const std::string& name);
    // Input is handled just before the step; a scene load asked for by a tap must wait for the
    // end of the frame too, or the tapped object would go while its handler runs.
    struct InputScope {
        World& w;
        explicit InputScope(World& world) : w(world) { ++w.inputDepth_; }
        ~InputScope() { --w.inputDepth_; }
        InputScope(const InputScope&) = delete;
        InputScope& operator=(const InputScope&) = delete;
    };
    const std::string& sceneName() const { return scene_; }
    // Errors of the last scene load (an empty list: it loaded cleanly).
    const std::vector<std::string>& sceneErrors() const { return sceneErrors_; }
    // Instantiates a layout (a scene or an object template) under parent, or as a root when
    // parent is null. Every component is created and bound before any Awake runs.
    Object* Instantiate(const std::string& layoutName, Object* parent);
    // The same; the layout's errors (each naming its file and object path) are also handed back.
    Object* Instantiate(const std::string& layoutName, Object* parent, std::vector<std::string>& errors);
    // Copies an object already in the tree (with its components' authored fields).
    Object* Instantiate(const Object& original, Object* parent);

    // One frame: Start pending components, Update, routines, tweens, LateUpdate, then
    // destroys and a pending scene load.
    void Step(float dt);
    // Quit: every component's OnApplicationQuit, then the frame loop ends.
    void Quit();
    bool quitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

    // The system of that type, or null; AddSystem hands it over (one per type).
    template <class T> T* FindSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    FrameSystem* AddSystem(std::unique_ptr<FrameSystem> s);

    RoutineScheduler& routines() { return routines_; }
    TweenSystem& tweens() { return *tweens_; }

    // Called by the object code.
    void ScheduleDestroy(Object* o, float delay);
    void NotifyActivated(Object* o);

    // Hooks for the platform (draw, event log) to see scene changes.
    std::function<void(const std::string&)> onSceneLoaded;

private:
    void DoLoadScene(const std::string& name);
    void FlushDestroys();
    void AwakeTree(Object* o);
    void CollectComponents(Object* o, std::vector<Component*>& out);

    Vec2 canvas_{600, 1140};
    std::vector<std::unique_ptr<FrameSystem>> systems_;
    std::vector<std::unique_ptr<Object>> roots_;
    std::string scene_;
    std::string pendingScene_;
    std::vector<std::string> sceneErrors_;
    bool hasPendingScene_ = false;
    bool inFrame_ = false;
    int inputDepth_ = 0;
    bool quit_ = false;
    struct Pending { Weak<Object> obj; double at; };
    std::vector<Pending> destroys_;
    std::vector<Component*> frameList_;
    RoutineScheduler routines_;
    std::unique_ptr<TweenSystem> tweens_;
};

}  // namespace eng
