#include "menu/ArrivalQueue.h"

void ArrivalQueue::Next() {
    for (;;) {
        // Only the panel on screen may close a window and move the queue on.
        for (auto& s : steps)
            if (auto* slot = s.done()) *slot = nullptr;
        const size_t k = next_++;
        if (k >= steps.size()) break;
        const Step& step = steps[k];
        if (!step.owed()) continue;
        std::function<void()>* done = step.done();
        if (!done) {
            if (missing) missing(step.panel);
            continue;
        }
        *done = closeWindow;
        if (openWindow) openWindow(step.window);
        if (step.start) step.start();
        return;
    }
    next_ = 0;
    if (passDone) passDone();
}
