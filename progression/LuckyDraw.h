#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace eng {
class Animator;
class Button;
class Image;
class Text;
}  // namespace eng
class AudioManager;
class GameManager;
class MenuAnimation;
class SaveManager;

// The lucky draw owed after a long absence: three closed chests with a prize each. The player
// opens one and its prize is banked; the others show what they held. A video watched to the end
// within 5 seconds gives a second pick among the two left.
class LuckyDraw : public eng::Component {
public:
    // One chest of the draw, made from the chest template.
    class ItemChest {
    public:
        ItemChest(eng::Object* chest, int index);
        eng::Button* chestButton = nullptr;
        eng::Animator* chestAnimator = nullptr;
        eng::Image* chestImage = nullptr;  // the child "IMG_Item": the prize
        eng::Object* chectObject = nullptr;
        int itemId = 0;
        int boxIndex = 0;

        void ShowChest(bool _active);
        eng::Image* ChestImage() const { return chestImage; }
        eng::Button* ChestButton() const { return chestButton; }
        int ItemId() const { return itemId; }
        void SetItemId(int id) { itemId = id; }
        int GetBoxIndex() const { return boxIndex; }
        eng::Animator* GetAnimator() const { return chestAnimator; }
        bool alive() const { return bool(alive_); }

    private:
        eng::Weak<eng::Object> alive_;
    };

    eng::Object* transCoins = nullptr;
    eng::Object* transPoints = nullptr;
    eng::Object* transEXP = nullptr;
    MenuAnimation* menuAnimation = nullptr;
    eng::Button* closeWindow = nullptr;
    eng::Button* watchAds = nullptr;
    eng::Text* adsTimerProgressText = nullptr;
    eng::Image* adsTimerProgressImage = nullptr;
    eng::Template chestObject;
    eng::Object* chestPanel = nullptr;
    std::function<void()> completeCallback;
    GameManager* gameManager = nullptr;
    SaveManager* saveManager = nullptr;
    AudioManager* audioManager = nullptr;
    std::vector<ItemChest> itemChestList;
    bool isRewardsGet = false;
    bool isAdsWatched = false;
    int32_t selectedChestIndex = 0;
    int32_t timerID = 0;

    // Look only: the line that tells the player what to do and what they won.
    eng::Text* hintText = nullptr;
    eng::Text* insideText = nullptr;  // what the chests may hold, under them until one is picked

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Start() override;
    // A panel that goes with its scene takes its handler out of the back-key chain.
    void OnDestroy() override;

    void InitLuckyDraw();
    void RegenerateItem();
    void ShowButtons(bool _isActive);
    void AdsTimer(float _value);
    void ButtonOpenChest(int _chestIndex);
    ItemChest* GetSelectedBox(int _id);
    eng::Routine OpenChest(int _chestIndex);
    void GetRewards(int _rewardsIndex);
    void ButtonWatchAds();
    void BackTrigger();

    // The tap on the video offer.
    void WatchAdsPressed();

    bool isOpen() const { return open_; }

private:
    void TakeServices();
    MenuAnimation* Animation() const;
    void CancelCountdown();
    void Hint(const std::string& text);

    bool open_ = false;
    std::string prizeHint_;  // what the first pick won, said again once the offer is gone
    std::string wonHint_;    // what this pick won, said when its burst is over
    eng::RoutineScheduler::Id opening_ = 0;
};
