#pragma once
#include <functional>
#include <vector>

#include "presentation/MenuScreens.h"

// What the menu pays out on arrival, one small window at a time, in a fixed order. Each step says
// whether something is owed and how to open its panel; the panel closes its window when it is
// done, and the queue goes on from the next step. After the last step the pass is over and the
// next pass starts at the first step again.
class ArrivalQueue {
public:
    struct Step {
        const char* panel;             // named in the log when the scene has no such panel
        SmallWindow window;
        std::function<bool()> owed;    // something is waiting to be paid
        // The panel's "done" slot, or none when the scene lacks the panel (the step is skipped).
        std::function<std::function<void()>*()> done;
        std::function<void()> start;   // fills the panel, its window already open
    };

    std::vector<Step> steps;
    std::function<void(SmallWindow)> openWindow;
    std::function<void()> closeWindow;
    std::function<void(const char*)> missing;
    std::function<void()> passDone;

    // Opens the next step that is owed, or ends the pass.
    void Next();
    size_t position() const { return next_; }

private:
    size_t next_ = 0;
};
