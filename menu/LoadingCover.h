#pragma once
#include <vector>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

// The cover shown while the menu waits for start-up: the spinner turns and the dots hop in turn.
class LoadingCover : public eng::Component {
public:
    eng::Object* spinner = nullptr;
    std::vector<eng::Object*> dots;
    float spinSpeed = -240;   // degrees a second (clockwise)
    float hopHeight = 14;
    float hopPeriod = 0.9f;   // seconds for one round of the dots

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Update() override;

private:
    std::vector<float> restY_;
    float t_ = 0;
};
