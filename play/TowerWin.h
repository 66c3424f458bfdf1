#pragma once
#include <string>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/ui/Widgets.h"

// The celebration of a tower climb cleared to its top floor. It is asked for while the last
// floor's run settles in the play scene, and appears over the menu once the menu is in view; a tap
// closes it, and the menu's reward windows go on beneath it.
class TowerWin : public eng::Component {
public:
    static constexpr const char* kLayout = "menu/pages/TowerWin";
    static constexpr const char* kScene = "Menu 2";
    static constexpr int kFanfare = 14;

    eng::Text* floorsText = nullptr;
    eng::Text* totalText = nullptr;
    eng::Text* bestText = nullptr;
    eng::Object* card = nullptr;
    eng::Object* rays = nullptr;
    eng::Button* closeButton = nullptr;
    std::string floorsFormat = "All {} floors cleared!";
    std::string totalFormat = "{} PTS";
    std::string newBestWords = "NEW BEST CLIMB!";
    std::string bestFormat = "Best climb: {} PTS";

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Close();
    void Fill(int floors, int total, int best, bool newBest);

    // Shows the celebration over the menu: at once when the menu is in view, otherwise as soon as
    // it is. A second win before the first is shown replaces it.
    static void Show(int floors, int total, int best, bool newBest);

private:
    bool closing_ = false;
};
