#pragma once
#include <string>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

namespace eng {
class Text;
}

// A banner over whatever is on screen, in the menu or in a run, saying that the progress could
// not be written and that play goes on. It goes by itself after a few seconds.
class SaveNotice : public eng::Component {
public:
    eng::Object* panel = nullptr;
    eng::Text* label = nullptr;
    float seconds = 6.f;

    void bind(eng::Binder& b) override;
    void Show(const std::string& why);
    void Update() override;
    bool showing() const;
    const std::string& text() const { return text_; }

private:
    double hideAt_ = 0;
    std::string text_;
};
