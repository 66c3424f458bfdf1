#pragma once
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "core/GameData.h"
#include "engine/resources/Picture.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "menu/MenuServices.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

// The game info window of the game in GameManager::selectGame: title, round time, the number of
// buttons, high score, score goals, the fragments it may give, a cycle of guide pictures and the
// button that starts it.
class GameInfoWindow {
public:
    std::shared_ptr<GameData> selectedGameData;

    // Authored on the menu (bound under the menu's own field names).
    eng::Image* gameGuideImage = nullptr;
    eng::Button* playGameButton = nullptr;
    eng::Object* gameRewardContainer = nullptr;
    eng::Template gameRewardObject;
    eng::Text* gameHighScore = nullptr;
    std::vector<eng::Text*> gameGoals;
    std::vector<eng::Image*> gameRewardImageList;
    eng::Text* gameTitleText = nullptr;
    eng::Text* gameDetailText = nullptr;
    eng::Image* gameButtonsImage = nullptr;
    std::vector<eng::Picture> buttonCountPictures;  // one, two and three buttons

    // Opens the big window the game info lives in.
    std::function<void()> openWindow;

    GameInfoWindow(eng::Component& owner, const MenuServices& services) : owner_(owner), services_(services) {}
    void Bind(eng::Binder& b);

    void Show();
    // Shows guide page floor(index) (the cycle animates a value through the pages).
    void ViewGuide(float index);
    // The window has gone: its cycle stops.
    void Closed();

private:
    // A game still to come (no class or template yet) shows a grey, locked "COMING SOON" in
    // place of PLAY, so the player is told before pressing rather than bounced from the run.
    void ShowPlayable(bool ready);
    struct PlayLook {
        bool noted = false;
        eng::Picture face, icon;
        std::string label;
        float fontSize = 0;
        eng::Color colour, shadow;
    } playLook_;
    void ShowRewards();
    void StopGuideCycle();

    eng::Component& owner_;
    const MenuServices& services_;
    eng::TweenId guideTween_ = 0;
    int guidePage_ = -1;
};
