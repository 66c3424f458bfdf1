#pragma once
#include <string>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace eng {
class Text;
class CanvasGroup;
}  // namespace eng

// A short note that fades in over everything, stays a moment and fades out ("Upgrades open at level 4").
// A new note replaces the one showing.
class Toast : public eng::Component {
public:
    eng::Text* label = nullptr;
    eng::CanvasGroup* group = nullptr;
    float seconds = 2.2f;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Show(const std::string& text);
    bool showing() const;

private:
    eng::TweenId fade_ = 0;
    eng::TweenId hide_ = 0;
};
