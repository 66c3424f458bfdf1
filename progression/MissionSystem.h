#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Data.h"
#include "engine/resources/Picture.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng
class AudioManager;
class GameManager;
class MenuAnimation;
class SaveManager;

// The missions page: daily missions (one per daily button, each for a different owned game, drawn
// again every new login day), six progress missions that count lifetime activity and repeat, and
// the special mission of a new high score of exactly 777. Everything pays points, collected all at
// once and paid out by the menu's units reward panel.
class MissionSystem : public eng::Component {
public:
    using MissionType = MissionData::MissionType;

    struct Fixed {
        const char* id;
        uint32_t target;
        uint32_t reward;
    };
    static constexpr Fixed kProgress[6] = {{"p1", 7, 120},   {"p2", 5000, 120}, {"p3", 20, 120},
                                           {"p4", 600, 120}, {"p5", 500, 120},  {"p6", 400, 120}};
    static constexpr Fixed kSpecial = {"s1", 777, 7777};
    static constexpr uint32_t kDailyTarget = 600;
    static constexpr uint32_t kDailyReward = 180;
    static constexpr int kDailyGamesNeeded = 4;
    static constexpr int kCollectGamesNeeded = 3;
    static constexpr float kRewardDelay = 1.5f;

    AudioManager* audioManager = nullptr;
    SaveManager* saveManager = nullptr;
    GameManager* gameManager = nullptr;
    eng::Picture checkBoxInProgressTexture;
    eng::Picture checkBoxCompleteTexture;
    eng::Object* alertImage = nullptr;
    eng::Object* allTaskComplete = nullptr;
    eng::Button* collectAllMissionBtn = nullptr;
    bool locks = true;
    std::vector<eng::Button*> dMissionBtn;       // one per daily mission, at most 4
    std::vector<eng::Image*> pMissionProgress;   // "p1" to "p6"
    std::vector<eng::Image*> pMissionComplete;
    std::vector<eng::Image*> sMissionComplete;   // "s1"
    MenuAnimation* menuAnimation = nullptr;
    eng::Picture pointSprite;
    eng::Object* endPos = nullptr;
    std::vector<eng::Object*> brustPointList;
    std::function<void()> rewardCallback;
    // Opens the game info window of the game in GameManager::selectGame (a daily mission's card).
    std::function<void()> openGameInfo;

    // Look only: counts beside the progress bars ("3/7"), the special mission's count, the note
    // shown instead of the daily cards while fewer than four games are owned, and the pictures of
    // the collect button (something to collect or not) and of a daily card (open or done).
    std::vector<eng::Text*> pMissionCount;
    eng::Text* sMissionCount = nullptr;
    eng::Object* dailyLockedNote = nullptr;
    eng::Picture collectReadyPicture;
    eng::Picture collectIdlePicture;
    eng::Picture dailyCardPicture;
    eng::Picture dailyDonePicture;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Start() override;

    void InitMission();
    void InitDailyMission();
    void InitProgressMission();
    void InitSpecialMission();
    void CheckMissionComplete();
    void CollectAllRewards();

    // The row of a progress mission: "pK" is row K - 1; -1 for any other id.
    static int ProgressSlot(const std::string& _missionId);
    // The stored missions this page shows and pays, in stored order: the first record of each
    // progress and special id it knows and the daily missions that have a button. Anything else a
    // record holds (duplicates, unknown ids, more daily missions than buttons) is left alone.
    RecordList<MissionData> PageMissions() const;
    bool rewardPending() const { return rewardPending_; }

private:
    void TakeServices();
    void DrawDaily(int _index);
    void DisplayDaily();
    eng::Object* BurstStart(const MissionData& _mission, size_t _storedIndex) const;
    std::vector<int> DrawableGames() const;

    bool rewardPending_ = false;
};
