#pragma once
#include "engine/scene/Component.h"

// Keeps the first object that carries it alive across scene loads; a copy brought in by a later
// load of the same scene destroys its own object.
class DontDestroy : public eng::Component {
public:
    static inline DontDestroy* instance = nullptr;

    void Awake() override;
    ~DontDestroy() override;
};
