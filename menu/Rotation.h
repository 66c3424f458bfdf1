#pragma once
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

// Spins its object about its own centre, `speed` degrees a second (counter-clockwise).
class Rotation : public eng::Component {
public:
    float speed = 0;

    void bind(eng::Binder& b) override;
    void Update() override;
    void OnApplicationQuit() override;
};
