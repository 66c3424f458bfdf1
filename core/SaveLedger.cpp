// The ledger operations of the save manager: every change to the save record goes through one of
// these. Counters wrap in their field's width, as the record's fields do.
#include <algorithm>

#include "core/GameManager.h"
#include "core/SaveManager.h"
#include "engine/core/Log.h"

namespace {

// Player levels that gate progress: work done below them isn't counted, and nothing here makes up
// for it later.
constexpr uint32_t kMissionLevel = 8;
constexpr uint32_t kAchievementLevel = 12;

// The sum is made unsigned because signed overflow is undefined: 2147483647 plus 1 becomes
// -2147483648.
void Add(int32_t& field, int32_t amount) { field = int32_t(uint32_t(field) + uint32_t(amount)); }
// A negative amount still subtracts, by wrapping: 5 with -2 gives 3.
void Add(uint32_t& field, int32_t amount) { field += uint32_t(amount); }

// The writable form creates an absent list, so callers can append at once. The const form below
// leaves the record untouched and hands out a shared empty list instead.
template <class T> RecordList<T>& ListOf(std::optional<RecordList<T>>& list) {
    if (!list) list.emplace();
    return *list;
}
template <class T> const RecordList<T>& ListOf(const std::optional<RecordList<T>>& list) {
    static const RecordList<T> none;
    return list ? *list : none;
}

// An entry of a fragment array, or nothing for a kind outside 0 to 6.
int32_t* Slot(std::optional<std::vector<int32_t>>& arr, int index) {
    // A missing array is treated like a bad index: a warning and a null pointer, which callers
    // must check before writing.
    if (!arr || index < 0 || size_t(index) >= arr->size()) {
        eng::Log::Warn("save: fragment kind {} does not exist", index);
        return nullptr;
    }
    return &(*arr)[size_t(index)];
}

}  // namespace

// The four Add operations append without looking for an existing id. Lookups by id return the
// first match, so a second entry of the same id would stay hidden from them.
void SaveManager::AddUnlockGame(std::shared_ptr<GameRecordData> _data) { ListOf(playerData->unlockGame).push_back(std::move(_data)); }
void SaveManager::AddMission(std::shared_ptr<MissionData> _data) { ListOf(playerData->mission).push_back(std::move(_data)); }
void SaveManager::AddUpgrade(std::shared_ptr<UpgradedData> _data) { ListOf(playerData->upgrade).push_back(std::move(_data)); }
void SaveManager::AddAchievement(std::shared_ptr<AchievementRecord> _data) {
    ListOf(playerData->achieve).push_back(std::move(_data));
}

void SaveManager::UpdateGamePlayed(uint32_t _amount) {
    playerData->totalGamesPlayed += _amount;
    if (_amount == 0) return;
    UpdateAchievement("A6", int32_t(_amount));
    // The mission's level is checked here, while UpdateAchievement checks its own, higher one.
    if (auto m = GetMissionData("p1"); m && playerData->level >= kMissionLevel) m->current += _amount;
}

// Adds experience only; the player's level doesn't follow from it here and is set separately
// through UpdateLevel.
void SaveManager::UpdateExp(uint32_t _amount) {
    if (_amount == 0) return;
    playerData->exp += _amount;
    UpdateAchievement("A2", int32_t(_amount));
    eng::Log::Info("Logging a post-score event.");
}

void SaveManager::UpdateTappingData(uint32_t _tap) {
    if (_tap == 0) return;
    playerData->totalTapCounts += _tap;
    UpdateAchievement("A5", int32_t(_tap));
}

void SaveManager::UpdatePoint(int32_t _amount) {
    Add(playerData->points, _amount);
    // Spending lowers the balance but leaves progress alone: -300 on 1000 points leaves 700, with
    // achievement A1 and mission p2 unchanged.
    if (_amount <= 0) return;
    UpdateAchievement("A1", _amount);
    if (auto m = GetMissionData("p2"); m && playerData->level >= kMissionLevel) Add(m->current, _amount);
}

void SaveManager::UpdateCoins(int32_t _amount) {
    Add(playerData->coins, _amount);
    if (_amount >= 0) UpdateAchievement("A3", _amount);
}

void SaveManager::UpdateFragment(int _index, int32_t _amount) {
    int32_t* slot = Slot(playerData->fragmentList, _index);
    // An unknown kind stops here, so the achievement doesn't count fragments that were never
    // stored.
    if (!slot) return;
    Add(*slot, _amount);
    if (_amount > 0) UpdateAchievement("A4", _amount);
}

void SaveManager::UpdateLevel(uint32_t _level) { playerData->level = _level; }

void SaveManager::UpdateAchievement(const std::string& _id, int32_t _amount) {
    // The one level check for all achievement progress, so callers report amounts without testing
    // the level.
    if (playerData->level < kAchievementLevel) return;
    for (auto& a : ListOf(playerData->achieve))
        if (a && a->id == _id) a->progress += float(_amount);
}

// The reward fields are kept apart from the balances: adding here changes neither points nor coins
// and advances no achievement.
void SaveManager::UpdateRewardExp(int32_t _amount) { Add(playerData->rewardExp, _amount); }
void SaveManager::UpdateRewardPoint(int32_t _amount) { Add(playerData->rewardPoint, _amount); }

// With _record set, a non-zero amount also gets the bonus of upgrade U3. The bonus is a flat
// number of coins per call, cut to a whole number: 50 coins with a bonus of 10.5 add 60. Without
// the upgrade or a session manager, just the amount is added.
void SaveManager::UpdateRewardGold(int32_t _amount, bool _record) {
    int32_t extra = 0;
    if (_record && _amount != 0)
        if (auto u3 = GetUpgradeData("U3")) {
            // The authored session manager, never one made on demand: that one would have no
            // catalogues and would then push the real one out.
            if (GameManager* gm = GameManager::instance) extra = int32_t(gm->GetUpgradeBonus("U3", u3->level));
            else eng::Log::Warn("save: no session manager for the coin upgrade's bonus");
        }
    Add(playerData->rewardCoins, int32_t(uint32_t(_amount) + uint32_t(extra)));
}

void SaveManager::UpdateRewardFragment(int _id, int32_t _amount) {
    if (_id < 0 || _amount <= 0) return;
    if (int32_t* slot = Slot(playerData->rewardFragment, _id)) Add(*slot, _amount);
}

// A negative amount asks for the standard reward of that kind, while 0 is taken literally and adds
// nothing.
void SaveManager::UpdateAdsBonus(int _rewards, int32_t amount, bool _record) {
    const bool byDefault = amount < 0;
    switch (_rewards) {
        case 0: {
            // Level 4 gives 4000 experience; from level 10 on it stays at 10000. Testing the level
            // first also keeps the multiplication small.
            int32_t standard = playerData->level > 10 ? 10000 : int32_t(playerData->level) * 1000;
            UpdateRewardExp(byDefault ? standard : amount);
            break;
        }
        case 1: UpdateRewardPoint(byDefault ? 3000 : amount); break;
        case 2: UpdateRewardGold(byDefault ? 1 : amount, _record); break;
        // Fragment kinds start at 3 but their array starts at 0, so kind 5 goes to slot 2.
        case 3: case 4: case 5: case 6: case 7: case 8: case 9:
            UpdateRewardFragment(_rewards - 3, byDefault ? 1 : amount);
            break;
        default: break;
    }
}

void SaveManager::ResetRewardExp() { playerData->rewardExp = 0; }
void SaveManager::ResetRewardPoint() { playerData->rewardPoint = 0; }
void SaveManager::ResetRewardCoins() { playerData->rewardCoins = 0; }
// Builds the array anew, so slots 0 to 6 exist afterwards even if the record had none.
void SaveManager::ResetRewardFragment() { playerData->rewardFragment = std::vector<int32_t>(7, 0); }

// Overwrites the stored score and trophies without comparing them, so deciding whether a run is a
// new best is up to the caller. A game without a record is skipped, but its run can still advance
// missions.
void SaveManager::UpdateGameHighScore(int _id, uint16_t _score, uint16_t _trophy) {
    if (auto rec = GetGameRecordData(_id)) {
        rec->highScore = _score;
        rec->trophies = _trophy;
    }
    if (playerData->level < kMissionLevel || _trophy == 0) return;
    if (auto s1 = GetMissionData("s1"); s1 && _score == s1->target) s1->current += 1;
    if (auto p3 = GetMissionData("p3")) p3->current += _trophy;
}

void SaveManager::UpdateDailyMission(uint16_t _gameid, int32_t _target) {
    if (playerData->level < kMissionLevel) return;
    // Completes every mission tied to this game whose own target is strictly below _target: with a
    // target of 2, passing 2 does nothing and 3 completes it. The 64-bit comparison keeps a
    // negative _target negative.
    for (auto& m : ListOf(playerData->mission))
        if (m && m->gameId == _gameid && int64_t(m->target) < int64_t(_target)) m->complete = true;
}

void SaveManager::UpdateMissionComplete(const std::string& _id, int32_t _amount) {
    for (auto& m : ListOf(playerData->mission))
        if (m && m->missionId == _id) {
            m->complete = true;
            // -1 means complete the mission but keep its counter as it stands.
            if (_amount != -1) m->current = uint32_t(_amount);
        }
}

// An entry goes if either its id or its type matches, so passing both removes more than passing
// one. The empty id with type None is refused.
void SaveManager::RemoveMission(const std::string& _missionId, MissionType _missionType) {
    if (_missionType == MissionType::None && _missionId.empty()) return;
    auto& list = ListOf(playerData->mission);
    // Walking backwards means an erase shifts only entries already visited, so none is skipped.
    for (size_t i = list.size(); i-- > 0;)
        if (list[i] && (list[i]->missionId == _missionId || list[i]->missionType == _missionType))
            list.erase(list.begin() + std::ptrdiff_t(i));
}

// Removes the daily missions while the reset flag is set, but doesn't clear it. New ones must be
// followed by UpdateDailyMissionReset, or the next call removes them too.
bool SaveManager::CheckResetDailyMision() {
    if (!playerData->dailyMissionReset) return false;
    RemoveMission("", MissionType::Daily);
    return true;
}

void SaveManager::UpdateDailyMissionReset() { playerData->dailyMissionReset = false; }

void SaveManager::UpdateUpgrade(std::shared_ptr<UpgradedData> _data) {
    if (!_data) return;
    // Replaces an owned upgrade with the given object itself; an id not yet in the list is
    // ignored, so a first purchase goes through AddUpgrade.
    for (auto& u : ListOf(playerData->upgrade))
        if (u && u->id == _data->id) u = _data;
}

void SaveManager::ResetUpgrade() {
    ListOf(playerData->upgrade).clear();
    // Saves at once, whereas the other operations here change the record in memory and leave
    // saving to their caller.
    SaveData();
}

void SaveManager::ResetTotalTimeOut() { playerData->totalTimeOut = 0; }

void SaveManager::UpdateTowerData(std::shared_ptr<TowerData> _towerData) { playerData->towerData = std::move(_towerData); }
// Puts a fresh default object in place, so GetTowerData isn't null after a clear.
void SaveManager::ClearTowerData() { playerData->towerData = std::make_shared<TowerData>(); }
std::shared_ptr<TowerData> SaveManager::GetTowerData() { return playerData->towerData; }

void SaveManager::UpdateBgm(bool _bgm) { playerData->bgm = _bgm; }
void SaveManager::UpdateSfx(bool _sfx) { playerData->sfx = _sfx; }
void SaveManager::UpdateNotification(bool _notification) { playerData->notification = _notification; }
void SaveManager::UpdateVibration(bool _vibration) { playerData->vibration = _vibration; }

// Returns the live entry, not a copy: UpdateGameHighScore writes the record through it. The
// mission and upgrade lookups work the same way.
std::shared_ptr<GameRecordData> SaveManager::GetGameRecordData(int _id) const {
    for (auto& g : ListOf(playerData->unlockGame))
        if (g && g->id == _id) return g;
    return nullptr;
}

bool SaveManager::HaveUnlockedGame(int _id) const { return GetGameRecordData(_id) != nullptr; }

int SaveManager::GetGameHighScore(int _id) const {
    auto g = GetGameRecordData(_id);
    // An unowned game and one with a best score of 0 both give 0; HaveUnlockedGame tells them
    // apart.
    return g ? g->highScore : 0;
}

int SaveManager::GetTotalUnlockedGame() const { return int(ListOf(playerData->unlockGame).size()); }

int SaveManager::GetTotalCollectedTrophies() const {
    int total = 0;
    for (auto& g : ListOf(playerData->unlockGame))
        if (g) total += g->trophies;
    return total;
}

int SaveManager::GetTotalTrophiesType(int _type) const {
    int n = 0;
    for (auto& g : ListOf(playerData->unlockGame))
        if (g && g->trophies >= _type) ++n;
    return n;
}

int SaveManager::GetTotalFragments() const {
    int total = 0;
    if (playerData->fragmentList)
        for (int32_t f : *playerData->fragmentList) total = int(uint32_t(total) + uint32_t(f));
    return total;
}

bool SaveManager::HaveRewardFragment() const {
    const auto& arr = playerData->rewardFragment;
    // An absent array reads as no reward, the same as seven zeros.
    return arr && std::any_of(arr->begin(), arr->end(), [](int32_t v) { return v != 0; });
}

int SaveManager::GetExp() const { return int(playerData->exp); }
int SaveManager::GetTotalTapCount() const { return int(playerData->totalTapCounts); }
int SaveManager::GetTotalPlayed() const { return int(playerData->totalGamesPlayed); }
int SaveManager::GetTotalDaysPlayedCount() const { return int(playerData->totalDaysPlayed); }

std::shared_ptr<MissionData> SaveManager::GetMissionData(const std::string& _missionId) const {
    for (auto& m : ListOf(playerData->mission))
        if (m && m->missionId == _missionId) return m;
    return nullptr;
}

// The returned list is new but its entries are shared: removing one from it leaves the record
// alone, while editing one changes the save.
RecordList<MissionData> SaveManager::GetMissionList(MissionType _missionType) const {
    RecordList<MissionData> out;
    for (auto& m : ListOf(playerData->mission))
        if (m && m->missionType == _missionType) out.push_back(m);
    return out;
}

bool SaveManager::CheckMissionContainGameId(MissionType _missionType, int _gameId) const {
    const auto& list = ListOf(playerData->mission);
    return std::any_of(list.begin(), list.end(),
                       [&](auto& m) { return m && m->missionType == _missionType && m->gameId == _gameId; });
}

std::shared_ptr<UpgradedData> SaveManager::GetUpgradeData(const std::string& _id) const {
    for (auto& u : ListOf(playerData->upgrade))
        if (u && u->id == _id) return u;
    return nullptr;
}

// Both getters return the record's own list, created if absent, so adding or erasing through the
// reference changes the record directly.
RecordList<UpgradedData>& SaveManager::GetUpgradeList() { return ListOf(playerData->upgrade); }
RecordList<AchievementRecord>& SaveManager::GetAchievementRecordList() { return ListOf(playerData->achieve); }
