#pragma once
#include <cstdint>

#include "engine/scene/Component.h"

// Starts a normal run of one game as soon as start-up has succeeded (quorrel --game N).
class DirectStart : public eng::Component {
public:
    uint16_t gameId = 1;
    void Update() override;
    bool done() const { return done_; }

private:
    bool done_ = false;
};
