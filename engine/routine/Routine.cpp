/*
 * Runs coroutines as tasks, each a stack of handles in which a child sits above the routine
 * awaiting it. An awaitable records its wait in the promise; Advance reads that record after each
 * resume and pushes a child, or leaves the task parked for a later Tick. Tick also ends tasks
 * whose owner is gone. A task stopped from inside its own resume is only marked, because a
 * coroutine frame must not be destroyed while it is executing.
 */
#include "engine/routine/Routine.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"

namespace eng {

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& w = h.promise().wait;
    w.kind = Routine::WaitState::Seconds;
    // The deadline is fixed at suspension: Wait(0.5f) at time 2.0 is over at 2.5, however many
    // frames lie between.
    w.resumeAt = Time::time() + double(seconds);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& t : tasks_) Destroy(t);
    for (auto& t : started_) Destroy(t);
}

void RoutineScheduler::Destroy(Task& t) {
    // Innermost first, since a child's frame may refer to locals of the parent that awaits it.
    for (auto it = t.stack.rbegin(); it != t.stack.rend(); ++it)
        if (*it) it->destroy();
    t.stack.clear();
}

bool RoutineScheduler::Ready(const Routine::WaitState& w) {
    switch (w.kind) {
        case Routine::WaitState::None: return true;
        case Routine::WaitState::Frame: return true;
        // A small tolerance so that waits summed from fixed frames land on the frame they name.
        case Routine::WaitState::Seconds: return Time::time() + 1e-6 >= w.resumeAt;
        case Routine::WaitState::Until: return w.until();
        case Routine::WaitState::Child: return true;
    }
    return true;
}

bool RoutineScheduler::Advance(Task& t) {
    // If A awaits B, the stack grows from [A] to [A, B]. B alone is resumed until it is done, then
    // it is popped and A continues.
    while (!t.stack.empty()) {
        auto h = t.stack.back();
        auto& p = h.promise();
        // Cleared before the resume, so that afterwards the record holds only what the body has
        // just awaited.
        p.wait = {};
        running_.push_back(&t);
        h.resume();
        running_.pop_back();
        if (t.stopped) {
            Destroy(t);
            return false;
        }
        // An exception does not reach the awaiting parent: it is reported and the whole stack
        // ends. Destroy comes last because it frees the promise that p refers to.
        if (p.error) {
            try {
                std::rethrow_exception(p.error);
            } catch (const std::exception& e) {
                Log::Error("routine {} failed: {}", t.label, e.what());
                Events::Emit("routine.failed", {{"routine", t.label}, {"error", e.what()}});
            } catch (...) {
                Log::Error("routine {} failed", t.label);
                Events::Emit("routine.failed", {{"routine", t.label}});
            }
            Destroy(t);
            return false;
        }
        if (h.done()) {
            h.destroy();
            t.stack.pop_back();
            continue;  // the parent goes on at once, in the same frame
        }
        if (p.wait.kind == Routine::WaitState::Child) {
            t.stack.push_back(p.wait.child);
            p.wait.child = {};
            continue;  // the child runs at once up to its first wait
        }
        return true;
    }
    return false;
}

RoutineScheduler::Id RoutineScheduler::Start(Routine r, std::weak_ptr<bool> owner, const void* ownerKey,
                                             std::string label) {
    // 0 also comes back when the first step fails or is stopped; real ids start at 1.
    if (!r.valid()) return 0;
    Task t{next_++, {r.Release()}, std::move(owner), ownerKey, std::move(label)};
    if (!Advance(t)) return 0;
    // During Tick the task goes to started_, since growing tasks_ could move a task whose address
    // running_ holds.
    Id id = t.id;
    (ticking_ ? started_ : tasks_).push_back(std::move(t));
    return id;
}

void RoutineScheduler::MarkStopped(Task& t) {
    t.stopped = true;
    if (!IsRunning(t)) Destroy(t);
}

bool RoutineScheduler::IsRunning(const Task& t) const {
    return std::find(running_.begin(), running_.end(), &t) != running_.end();
}

void RoutineScheduler::Stop(Id id) {
    for (auto* r : running_)
        if (r->id == id) r->stopped = true;
    for (auto* list : {&tasks_, &started_})
        for (auto& t : *list)
            if (t.id == id) MarkStopped(t);
}

void RoutineScheduler::StopAll(const void* ownerKey) {
    for (auto* list : {&tasks_, &started_})
        for (auto& t : *list)
            if (t.ownerKey == ownerKey) MarkStopped(t);
    // A running task may be a local of Start, not yet in a list.
    for (auto* r : running_)
        if (r->ownerKey == ownerKey) r->stopped = true;
}

bool RoutineScheduler::Running(Id id) const {
    // A stopped task can stay listed with an empty stack until Tick erases it, so being listed is
    // not enough.
    for (auto* list : {&tasks_, &started_})
        for (auto& t : *list)
            if (t.id == id && !t.stack.empty()) return true;
    return false;
}

void RoutineScheduler::Tick() {
    ticking_ = true;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        Task& t = tasks_[i];
        if (t.stack.empty()) continue;
        if (t.stopped) { Destroy(t); continue; }
        auto o = t.owner.lock();
        if (!o || !*o) { Destroy(t); continue; }
        if (!Ready(t.stack.back().promise().wait)) continue;
        if (!Advance(tasks_[i])) Destroy(tasks_[i]);
    }
    ticking_ = false;
    // Erased only after the loop, so indexes and addresses stay valid while tasks run.
    std::erase_if(tasks_, [](const Task& t) { return t.stack.empty(); });
    for (auto& t : started_) tasks_.push_back(std::move(t));
    started_.clear();
}

}  // namespace eng
