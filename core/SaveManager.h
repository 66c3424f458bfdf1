#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Data.h"
#include "core/DataManager.h"
#include "core/Singleton.h"
#include "engine/net/HttpGet.h"
#include "engine/routine/Routine.h"

// Owns the player's save record for the whole process. It comes up by asking the time server for
// the current time; only then is the record loaded (or created), the login day counted, the time
// away added up and the daily reset watched. Every saved date is on the server-adjusted clock:
// server now = device local now + gapTime.
//
// Every change to the record goes through the operations below; none of them writes the file
// except SaveData and ResetUpgrade.
class SaveManager : public Framework::Singleton<SaveManager> {
public:
    using MissionType = MissionData::MissionType;
    static constexpr int64_t kTicksPerHour = 3600LL * 10'000'000;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
    // The one failure code of the time request (the menu's server-down notice).
    static constexpr int kServerFailure = 1;

    int64_t ResetTime = 0;  // ticks: the next daily reset, 10:00 by the device's date at creation
    std::unique_ptr<SaveFile::DataManager> dataManager;
    std::shared_ptr<SaveFile::Data> playerData;  // the same record as dataManager->saveData
    double loginGapBonus = 0;  // 1 or more: a login-gap bonus (the lucky draw) is owed; not saved
    int64_t serverTime = 0;    // ticks: what the server answered
    int64_t gapTime = 0;       // ticks: serverTime - device local time when the reply was read
    bool loadSuccessful = false;
    std::function<void()> connectSuccessCallback;
    std::function<void(int)> connectFailCallback;

    // How the time is asked. Tests shorten the timeouts; the game keeps these.
    eng::HttpOptions requestOptions = DefaultRequestOptions();

    // What start-up found of an unreadable save file, for the menu to tell the player: the file
    // was kept aside at unreadableSavePath (empty if even that failed), and saveReplaced says that
    // its backup could not be read either, so a new record took its place.
    bool saveReplaced = false;
    // The same, but its backup could be read and took its place.
    bool saveRestored = false;
    std::string unreadableSavePath;
    // Whether the last save failed; the record stays in memory and the next save tries again.
    bool saveFailing() const { return saveFailing_; }

    double LoginGapBonus() const { return loginGapBonus; }
    void SetLoginGapBonus(double value) { loginGapBonus = value; }

    // The time endpoint: a URL given here (the --time-server flag, the build setting) wins;
    // otherwise the game's own server on loopback. A URL without a path gets the endpoint's path.
    static void SetTimeServerUrl(std::string url);
    static std::string TimeServerUrl();
    static eng::HttpOptions DefaultRequestOptions();

    void Awake() override;

    // Step routine: the time request, then Init and the callbacks.
    eng::Routine InitServerTime();
    // After a failure: asks again. False (and nothing happens) while a request is out or once
    // start-up has succeeded.
    bool RetryServerTime();
    bool requestInFlight() const { return requesting_; }
    // Code of the last failed request; 0 while none failed since the last try.
    int lastFailure() const { return lastFailure_; }

    void Init();
    void UpdateLogin();
    eng::Routine CallUpdateLogin();
    int64_t ServerNow() const;

    // Saving.
    void SaveData();
    void SaveData(std::shared_ptr<SaveFile::Data> _data);

    // Adding records (appended, no duplicate check).
    void AddUnlockGame(std::shared_ptr<GameRecordData> _data);
    void AddMission(std::shared_ptr<MissionData> _data);
    void AddUpgrade(std::shared_ptr<UpgradedData> _data);
    void AddAchievement(std::shared_ptr<AchievementRecord> _data);

    // Balances, counters and progress. Achievement progress counts from level 12, mission
    // progress from level 8.
    void UpdateGamePlayed(uint32_t _amount);
    void UpdateExp(uint32_t _amount);
    void UpdateTappingData(uint32_t _tap);
    void UpdatePoint(int32_t _amount);
    void UpdateCoins(int32_t _amount);
    void UpdateFragment(int _index, int32_t _amount);
    void UpdateLevel(uint32_t _level);
    void UpdateAchievement(const std::string& _id, int32_t _amount);

    // Rewards banked now and paid out later in the menu.
    void UpdateRewardExp(int32_t _amount);
    void UpdateRewardPoint(int32_t _amount);
    void UpdateRewardGold(int32_t _amount, bool _record);
    void UpdateRewardFragment(int _id, int32_t _amount);
    // One prize by reward kind (0 experience, 1 points, 2 coins, 3 to 9 fragment kinds); a
    // negative amount is the kind's default.
    void UpdateAdsBonus(int _rewards, int32_t amount, bool _record);
    void ResetRewardExp();
    void ResetRewardPoint();
    void ResetRewardCoins();
    void ResetRewardFragment();

    // Games, missions and upgrades.
    void UpdateGameHighScore(int _id, uint16_t _score, uint16_t _trophy);
    void UpdateDailyMission(uint16_t _gameid, int32_t _target);
    void UpdateMissionComplete(const std::string& _id, int32_t _amount);
    void RemoveMission(const std::string& _missionId, MissionType _missionType);
    bool CheckResetDailyMision();
    void UpdateDailyMissionReset();
    void UpdateUpgrade(std::shared_ptr<UpgradedData> _data);
    void ResetUpgrade();  // saves
    void ResetTotalTimeOut();

    // Tower.
    void UpdateTowerData(std::shared_ptr<TowerData> _towerData);
    void ClearTowerData();
    std::shared_ptr<TowerData> GetTowerData();

    // Settings.
    void UpdateBgm(bool _bgm);
    void UpdateSfx(bool _sfx);
    void UpdateNotification(bool _notification);
    void UpdateVibration(bool _vibration);

    // Queries.
    std::shared_ptr<GameRecordData> GetGameRecordData(int _id) const;
    bool HaveUnlockedGame(int _id) const;
    int GetGameHighScore(int _id) const;
    int GetTotalUnlockedGame() const;
    int GetTotalCollectedTrophies() const;
    int GetTotalTrophiesType(int _type) const;
    int GetTotalFragments() const;
    bool HaveRewardFragment() const;
    int GetExp() const;
    int GetTotalTapCount() const;
    int GetTotalPlayed() const;
    int GetTotalDaysPlayedCount() const;
    std::shared_ptr<MissionData> GetMissionData(const std::string& _missionId) const;
    RecordList<MissionData> GetMissionList(MissionType _missionType) const;
    bool CheckMissionContainGameId(MissionType _missionType, int _gameId) const;
    std::shared_ptr<UpgradedData> GetUpgradeData(const std::string& _id) const;
    RecordList<UpgradedData>& GetUpgradeList();
    RecordList<AchievementRecord>& GetAchievementRecordList();

private:
    // Start-up gives a record whose lists, arrays and tower record all exist; these make sure of it.
    void RepairRecord();
    static int64_t TodayAtTen(int64_t deviceTicks);

    // Says once, over whatever is on screen, that saving failed and play goes on.
    void TellSaveFailed(const std::string& why);

    bool requesting_ = false;
    int lastFailure_ = 0;
    bool saveFailing_ = false;
};
