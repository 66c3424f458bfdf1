#pragma once
#include <string>

#include "engine/scene/Component.h"

// A short message over whatever scene is showing, kept across the scene load that follows it:
// the play scene uses it to tell the player on the menu why a game could not start.
class RunNotice : public eng::Component {
public:
    float seconds = 4;
    void Update() override;
    static RunNotice* Show(const std::string& text, float seconds = 4);

private:
    float elapsed_ = 0;
};
