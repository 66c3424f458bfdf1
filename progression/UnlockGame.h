#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng
struct GameData;
class GameManager;
class SaveManager;

// The unlock reveal of the arrival queue: the newly owned games one by one, a tap for each, and a
// last tap that saves them and closes.
class UnlockGame : public eng::Component {
public:
    eng::Image* unlockGameImage = nullptr;
    eng::Text* unlockGameText = nullptr;
    eng::Button* closeBtn = nullptr;
    std::function<void()> completeCallback;
    SaveManager* saveManager = nullptr;
    GameManager* gameManager = nullptr;
    std::vector<std::shared_ptr<GameData>>* newGameList = nullptr;  // GameManager.unlocks itself
    int32_t unlockCount = 0;

    // Look only: the button's word ("NEXT" while more follow), the count "1 / 2", the picture that pops.
    eng::Text* closeLabel = nullptr;
    eng::Text* countText = nullptr;
    eng::Object* showcase = nullptr;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Start() override;
    // A panel that goes with its scene takes its handler out of the back-key chain.
    void OnDestroy() override;

    void InitUnlockGame();
    void DisplayUnlockGame();
    void SavedUnlockGame();

    bool isOpen() const { return open_; }

private:
    void TakeServices();
    bool open_ = false;
};
