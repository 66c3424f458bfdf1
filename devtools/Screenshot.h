#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

// Saves a picture of the screen each time the space key goes down: fileName, "_", number, ".png",
// in the "screenshots" folder of the player's data.
class Screenshot : public eng::Component {
public:
    std::string fileName;
    int32_t superSize = 1;
    int32_t number = 1;

    void bind(eng::Binder& b) override;
    void Update() override;
    std::string NextFileName() const { return fileName + "_" + std::to_string(number) + ".png"; }

private:
    bool warnedSize_ = false;
};
