#pragma once
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

namespace eng {
class Image;
}

// The dimmed screen behind a window group: as dark as the group is far in (slid up to y 0, or
// scaled up to 1), and catching taps only while it shows, so nothing behind an open window can be
// pressed. It is not part of the group, so a hidden window leaves no strip of shade on a tall
// screen. The darkness is in the pictures, one for each step of the fade, lightest first: they are
// drawn untinted, which the software renderer does several times faster than a tinted picture
// the size of the screen.
class WindowShade : public eng::Component {
public:
    eng::Object* target = nullptr;
    bool byScale = false;       // follow the target's scale instead of its height
    float distance = 1200;      // how far down the target rests when hidden
    std::vector<eng::Picture> steps;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void LateUpdate() override;
    float shown() const { return shown_; }

private:
    eng::Image* image_ = nullptr;
    float shown_ = 0;
};
