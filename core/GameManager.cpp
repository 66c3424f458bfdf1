/*
 * Holds the session's back-key handling, the change to the play scene and the upgrade bonus
 * lookup. Update turns a press of Escape or the Android back key into one run of the callback
 * chain, and going to the game empties that chain first so menu handlers don't carry over.
 */
#include "core/GameManager.h"

#include <algorithm>

#include "core/AchievementDatabase.h"
#include "core/AudioManager.h"
#include "core/GameDatabase.h"
#include "core/NumberFormat.h"
#include "core/RewardedAds.h"
#include "core/UpgradeDatabase.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"

QUORREL_COMPONENT(GameManager);

void CallbackChain::Add(Key key, std::function<void()> handler) { handlers_.emplace_back(key, std::move(handler)); }

void CallbackChain::Remove(Key key) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it)
        if (it->first == key) {
            // A reverse iterator's base is one past its element, hence the step forward first.
            // With keys A, B, A, removing A drops the last entry.
            handlers_.erase(std::next(it).base());
            return;
        }
}

bool CallbackChain::Contains(Key key) const {
    return std::any_of(handlers_.begin(), handlers_.end(), [key](auto& h) { return h.first == key; });
}

void CallbackChain::Invoke() const {
    // The copy keeps the loop and the running handler valid if a handler clears the chain. A
    // handler removed during the run is still called this time.
    auto copy = handlers_;
    for (auto& h : copy)
        if (h.second) h.second();
}

void GameManager::bind(eng::Binder& b) {
    b.ref("gameDatabase", gameDatabase);
    b.ref("upgradeDatabase", upgradeDatabase);
    b.ref("achievementDatabase", achievementDatabase);
    b.ref("audioManager", audioManager);
    b.ref("rewardedAds", rewardedAds);
    b.value("rewardsSpriteList", rewardsSpriteList);
}

void GameManager::Awake() {
    if (!AwakeSingleton()) return;
    eng::Device::SetScreenSleep(false);
}

void GameManager::Update() {
    bool back = eng::Input::GetKeyDown(eng::Key::Escape) || eng::Input::GetKeyDown(eng::Key::AndroidBack);
    if (back && !callback.empty()) callback.Invoke();
}

void GameManager::GoToGame() {
    callback.Clear();
    if (eng::World* w = world() ? world() : eng::World::Current()) w->LoadScene("Game 2");
}

float GameManager::GetUpgradeBonus(const std::string& id, int level) const {
    if (!upgradeDatabase || level < 1) return 0;
    auto data = upgradeDatabase->GetUpgradeData(id);
    // Level 1 is the first entry: with three entries, level 3 reads index 2 and level 4 gives 0.
    if (!data || data->reward.size() < size_t(level)) return 0;
    return data->reward[size_t(level - 1)];
}

// Ten-digit values read as billions and negatives keep their sign: counting characters would show
// 2147483647 as it is (too wide for any pill) and -150 as "0K".
std::string GameManager::ChangeValueFormat(int value) { return NumberFormat::Short(value); }
