#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/nrbf/Nrbf.h"

// The save record. Nested records are shared objects: components keep pointers to the records
// they got from the save manager and change them in place, and the next save writes them.
template <class T> using RecordList = std::vector<std::shared_ptr<T>>;

struct GameRecordData {
    int32_t id = 0;
    int32_t highScore = 0;
    int32_t trophies = 0;  // 0 none, 1 copper, 2 pewter, 3 bronze, 4 silver, 5 gold

    GameRecordData() = default;
    explicit GameRecordData(int32_t _id) : id(_id) {}
    bool operator==(const GameRecordData&) const = default;
};

struct MissionData {
    enum class MissionType : int32_t { Daily = 0, Progress = 1, Special = 2, None = 3 };

    std::string missionId;
    int32_t gameId = 0;  // -1 for missions about no game
    uint32_t current = 0;
    uint32_t target = 0;
    uint32_t reward = 0;
    bool complete = false;
    bool collected = false;
    MissionType missionType = MissionType::Daily;

    MissionData() = default;
    MissionData(std::string _missionId, int32_t _gameId, uint32_t _target, uint32_t _reward, MissionType _missionType)
        : missionId(std::move(_missionId)), gameId(_gameId), target(_target), reward(_reward), missionType(_missionType) {}
    bool operator==(const MissionData&) const = default;
};

struct UpgradedData {
    std::string id;
    int32_t level = 1;
    std::vector<int32_t> fragmentAmount = std::vector<int32_t>(2, 0);  // a stored null reads as empty

    UpgradedData() = default;
    explicit UpgradedData(std::string _id) : id(std::move(_id)) {}
    bool operator==(const UpgradedData&) const = default;
};

struct AchievementRecord {
    std::string id;
    int32_t level = 1;
    float progress = 0;
    bool complete = false;

    AchievementRecord() = default;
    explicit AchievementRecord(std::string _id) : id(std::move(_id)) {}
    // Compares progress bit for bit, so a record equals itself whatever was stored.
    bool operator==(const AchievementRecord& o) const;
};

// The tower climb's records; the tower system names them as its own nested types.
struct TowerContain {
    int32_t gameId = 0;
    int32_t gameReward = 0;  // a reward kind: 0 experience, 1 points, 2 coins, 3..9 fragment kinds

    TowerContain() = default;
    TowerContain(int32_t _id, int32_t _reward) : gameId(_id), gameReward(_reward) {}
    bool operator==(const TowerContain&) const = default;
};

struct TowerData {
    int32_t life = 0;
    int32_t goal = 0;
    int32_t currentFloor = 0;  // next floor to play, from 1; 0 = no climb
    int32_t currentHighScore = 0;
    int32_t highScoreFloor = 0;
    int32_t highScorePoint = 0;
    RecordList<TowerContain> towerList;  // floor n at n - 1

    bool operator==(const TowerData& o) const;
};

namespace SaveFile {

// Members an older layout may lack are empty optionals / a null pointer after reading.
struct Data {
    uint32_t level = 0;
    uint32_t coins = 0;
    uint32_t points = 0;
    int64_t lastloginTime = 0;  // 100-ns ticks since 0001-01-01, kind unspecified
    uint32_t totalDaysPlayed = 0;
    uint32_t totalGamesPlayed = 0;
    uint32_t totalTapCounts = 0;
    uint32_t exp = 0;
    double totalTimeOut = 0;  // hours away since the last lucky draw
    int32_t rewardExp = 0;
    int32_t rewardPoint = 0;
    int32_t rewardCoins = 0;
    std::optional<std::vector<int32_t>> rewardFragment;
    uint32_t adsBonus = 0;
    float adsTimer = 0;
    std::optional<std::vector<int32_t>> fragmentList;
    std::optional<RecordList<GameRecordData>> unlockGame;
    std::optional<RecordList<MissionData>> mission;
    std::optional<RecordList<UpgradedData>> upgrade;
    std::optional<RecordList<AchievementRecord>> achieve;
    std::shared_ptr<TowerData> towerData;
    bool dailyMissionReset = true;
    bool bgm = true;
    bool sfx = true;
    bool vibration = true;
    bool notification = true;

    // Compares values, not object identity.
    bool operator==(const Data& o) const;
};

// The record of a first start: every field at its starting value.
std::shared_ptr<Data> NewRecord();
// A copy that shares no nested record with the original.
std::shared_ptr<Data> DeepCopy(const Data& d);

// Written into every save so that files stay readable from version to version.
inline constexpr std::string_view LibraryName = "Quorrel, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Reads a save stream. Classes are matched by name and members by name; the library identity
// is not checked; unknown members are skipped; a member of the wrong type is an error.
// A stream laid out the way Encode writes it is mapped straight onto the record; anything else
// (older layouts, other writers, damage) goes through DecodeGraph, which also gives the error.
eng::nrbf::Result<std::shared_ptr<Data>> Decode(std::span<const uint8_t> bytes);
// The same record always gives the same bytes. Fails only on a value the format cannot hold
// (a tick count outside the DateTime range, a list holding no record). Writes the stream
// directly, without an object graph; the bytes are those of EncodeGraph.
eng::nrbf::Result<std::vector<uint8_t>> Encode(const Data& data);

// The general route: the full object graph reader and writer with the mapping by names. Decode
// and Encode must give exactly what these give (record, bytes and errors); the tests and the
// fuzzer hold them to it.
eng::nrbf::Result<std::shared_ptr<Data>> DecodeGraph(std::span<const uint8_t> bytes);
eng::nrbf::Result<std::vector<uint8_t>> EncodeGraph(const Data& data);
// Decode's direct route alone: the record, or null for a stream not laid out as Encode writes it.
std::shared_ptr<Data> DecodeDirect(std::span<const uint8_t> bytes);

}  // namespace SaveFile
