#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// A step routine: a C++20 coroutine that runs until it waits, and is resumed by the frame loop
// on a later frame. Start one with Component::StartRoutine; it runs at once up to its first wait.
//
//   Routine Countdown() {
//       co_await Wait(0.2f);
//       co_await NextFrame();
//       co_await Flash();          // another routine, run to its end in place
//       co_await request;          // an AsyncOp, polled each frame until done
//   }
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What a suspended routine waits for.
    struct WaitState {
        enum Kind { None, Seconds, Frame, Until, Child } kind = None;
        double resumeAt = 0;
        std::function<bool()> until;
        Handle child;
    };

    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); h_ = o.h_; o.h_ = {}; }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { auto h = h_; h_ = {}; return h; }
    bool valid() const { return bool(h_); }

    // co_await on a Routine runs it as a child of the awaiting routine.
    bool await_ready() const noexcept { return !h_; }
    void await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
        auto& w = parent.promise().wait;
        w.kind = WaitState::Child;
        w.child = Release();
    }
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Awaitables.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait.kind = Routine::WaitState::Frame; }
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) {
        auto& w = h.promise().wait;
        w.kind = Routine::WaitState::Until;
        w.until = std::move(condition);
    }
    void await_resume() const noexcept {}
};

inline WaitSeconds Wait(float seconds) { return {seconds}; }
inline WaitNextFrame NextFrame() { return {}; }
inline WaitUntil Until(std::function<bool()> c) { return {std::move(c)}; }

// An asynchronous operation that a routine can wait on. Whoever starts it keeps the state and
// sets done (and the result fields of its own subclass) from the frame loop.
struct AsyncState {
    bool done = false;
    virtual ~AsyncState() = default;
};
template <class S = AsyncState> struct AsyncOp {
    std::shared_ptr<S> state;
    bool await_ready() const { return !state || state->done; }
    void await_suspend(Routine::Handle h) const {
        auto s = state;
        auto& w = h.promise().wait;
        w.kind = Routine::WaitState::Until;
        w.until = [s] { return s->done; };
    }
    S& await_resume() const { return *state; }
};

// Runs routines. Each one belongs to an owner (a component's alive token) and ends with it.
class RoutineScheduler {
public:
    using Id = uint64_t;
    ~RoutineScheduler();
    // Runs the routine at once up to its first wait. Returns 0 if it finished straight away.
    Id Start(Routine r, std::weak_ptr<bool> owner, const void* ownerKey, std::string label = {});
    void Stop(Id id);
    void StopAll(const void* ownerKey);
    // Resumes every routine whose wait is over. Called once a frame.
    void Tick();
    size_t count() const { return tasks_.size(); }
    bool Running(Id id) const;

private:
    struct Task {
        Id id;
        std::vector<Routine::Handle> stack;  // outermost first; the last one is the one waiting
        std::weak_ptr<bool> owner;
        const void* ownerKey;
        std::string label;
        bool stopped = false;  // frames are destroyed only when no one is inside them
    };
    // Steps the task until it waits or ends; false when it ended.
    bool Advance(Task& t);
    static bool Ready(const Routine::WaitState& w);
    static void Destroy(Task& t);
    void MarkStopped(Task& t);
    bool IsRunning(const Task& t) const;

    std::vector<Task> tasks_;
    std::vector<Task> started_;  // started during Tick; joined after it
    bool ticking_ = false;
    std::vector<Task*> running_;  // tasks inside a resume, outermost first
    Id next_ = 1;
};

}  // namespace eng
