#pragma once

namespace eng {

// A scene that can be paused when the window goes to the background (the play scene during a
// run). Registered while it is loaded.
class PauseHandler {
public:
    // Whether a pause is wanted now (a run under way, say).
    virtual bool WantsPause() const = 0;
    // Shows or hides the card that says the game is paused and how to go on.
    virtual void ShowPause(bool on) = 0;

protected:
    ~PauseHandler() = default;
};

// What the window's focus does to the game. Losing focus (or being minimised) pauses a scene that
// wants it: the frame loop stops stepping the world, so its clock, routines, tweens and physics
// stand still, and every voice is paused. Other scenes go on but fall quiet. With focus back, the
// next press resumes; that press is not passed on to the game. Headless runs are never paused.
class FocusPause {
public:
    static void SetHandler(PauseHandler* h);
    static void ClearHandler(PauseHandler* h);  // only when h is the one registered
    static PauseHandler* handler();

    explicit FocusPause(bool headless) : headless_(headless) {}
    ~FocusPause();

    void FocusLost();
    void FocusGained();
    // A press while paused resumes and is taken (true): the caller drops it. False otherwise.
    bool TakePress();

    bool paused() const { return paused_; }
    bool focused() const { return focused_; }

private:
    void Resume();

    bool headless_;
    bool focused_ = true;
    bool paused_ = false;
    bool quiet_ = false;
};

}  // namespace eng
