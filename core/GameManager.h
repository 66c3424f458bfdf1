#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameData.h"
#include "core/GameState.h"
#include "core/Singleton.h"
#include "engine/core/Random.h"
#include "engine/resources/Picture.h"

class AchievementDatabase;
class AudioManager;
class GameDatabase;
class RewardedAds;
class UpgradeDatabase;

// Handlers without arguments that run together, first-added first. Each is added under a key
// (usually its owner's address) so that the same handler can be taken out again.
class CallbackChain {
public:
    using Key = const void*;
    void Add(Key key, std::function<void()> handler);
    // Takes out the handler added last under that key; nothing when there is none.
    void Remove(Key key);
    void Clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }
    size_t size() const { return handlers_.size(); }
    bool Contains(Key key) const;
    // Runs the handlers present when it was called; they may add or remove handlers meanwhile.
    void Invoke() const;

private:
    std::vector<std::pair<Key, std::function<void()>>> handlers_;
};

// The session manager: what must survive the change between the menu and the play scene, the
// catalogues, and a few shared helpers. Its object comes from the first scene's content, with the
// catalogues and the audio manager linked to it there.
class GameManager : public Framework::Singleton<GameManager> {
public:
    enum class GameMode : int32_t { Normal = 0, Tower = 1 };

    GameDatabase* gameDatabase = nullptr;
    UpgradeDatabase* upgradeDatabase = nullptr;
    AchievementDatabase* achievementDatabase = nullptr;
    AudioManager* audioManager = nullptr;
    RewardedAds* rewardedAds = nullptr;
    CallbackChain callback;  // the back key runs every handler
    std::vector<eng::Picture> rewardsSpriteList;  // one picture per reward kind 0 to 9
    std::vector<std::shared_ptr<GameData>> unlocks;  // newly owned, not yet shown by the unlock reveal
    bool soundOn = true;
    bool musicOn = true;
    bool notificationOn = true;
    bool vibrationOn = true;
    uint16_t selectGame = 1;
    GameState gameState = GameState::NotPlaying;
    std::array<uint16_t, 5> scoreGoals{500, 600, 700, 800, 950};
    GameMode gameMode = GameMode::Normal;
    int32_t currentFloor = 0;
    int32_t currentHighScore = 0;
    bool firstLaunch = true;
    uint16_t firstLaunchBonus = 2500;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Update() override;

    // Empties the back-key chain and loads the play scene.
    void GoToGame();
    // The bonus of upgrade `id` at `level` (from 1); 0 without a definition or beyond its table.
    float GetUpgradeBonus(const std::string& id, int level) const;
    // 4 to 6 characters as thousands ("123K"), 7 to 9 as millions ("1M"), anything else as it is.
    static std::string ChangeValueFormat(int value);
    // Forward Fisher-Yates on the game's random source; a position may stay where it is.
    template <class T> static void Shuffle(std::vector<T>& list) {
        const int n = int(list.size());
        for (int i = 0; i < n; ++i) {
            int a = eng::Random::Global().Range(0, n - i);
            std::swap(list[size_t(i)], list[size_t(i + a)]);
        }
    }
};
