#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/DataSchema.h"
#include "engine/nrbf/Nrbf.h"

// The save record. Each class lists its members once, in stored order: M(kind, name, starting
// value[, option]); core/DataSchema.h has the kinds. A new member is one more line in its list.

#define QUORREL_SAVE_GAME_RECORD(M) \
    M(Int32, id, 0)                 \
    M(Int32, highScore, 0)          \
    M(Int32, trophies, 0) /* 0 none, 1 copper, 2 pewter, 3 bronze, 4 silver, 5 gold */

struct GameRecordData {
    QUORREL_SAVE_RECORD(GameRecordData, "GameRecordData", QUORREL_SAVE_GAME_RECORD)

    GameRecordData() = default;
    explicit GameRecordData(int32_t _id) : id(_id) {}
};

#define QUORREL_SAVE_MISSION(M)                                           \
    M(Text, missionId, {})                                                \
    M(Int32, gameId, 0) /* -1 for missions about no game */               \
    M(UInt32, current, 0)                                                 \
    M(UInt32, target, 0)                                                  \
    M(UInt32, reward, 0)                                                  \
    M(Boolean, complete, false)                                           \
    M(Boolean, collected, false)                                          \
    M(Enum<MissionType>, missionType, MissionType::Daily,                 \
      ValueClass("MissionData+MissionType", MissionType::None))

struct MissionData {
    enum class MissionType : int32_t { Daily = 0, Progress = 1, Special = 2, None = 3 };

    QUORREL_SAVE_RECORD(MissionData, "MissionData", QUORREL_SAVE_MISSION)

    MissionData() = default;
    MissionData(std::string _missionId, int32_t _gameId, uint32_t _target, uint32_t _reward, MissionType _missionType)
        : missionId(std::move(_missionId)), gameId(_gameId), target(_target), reward(_reward), missionType(_missionType) {}
};

#define QUORREL_SAVE_UPGRADE(M) \
    M(Text, id, {})             \
    M(Int32, level, 1)          \
    M(Ints, fragmentAmount, std::vector<int32_t>(2, 0))

struct UpgradedData {
    QUORREL_SAVE_RECORD(UpgradedData, "UpgradedData", QUORREL_SAVE_UPGRADE)

    UpgradedData() = default;
    explicit UpgradedData(std::string _id) : id(std::move(_id)) {}
};

#define QUORREL_SAVE_ACHIEVEMENT(M) \
    M(Text, id, {})                 \
    M(Int32, level, 1)              \
    M(Single, progress, 0)          \
    M(Boolean, complete, false)

struct AchievementRecord {
    QUORREL_SAVE_RECORD(AchievementRecord, "AchievementRecord", QUORREL_SAVE_ACHIEVEMENT)

    AchievementRecord() = default;
    explicit AchievementRecord(std::string _id) : id(std::move(_id)) {}
};

// The tower climb's records; the tower system names them as its own nested types.
#define QUORREL_SAVE_TOWER_CONTAIN(M) \
    M(Int32, gameId, 0)               \
    M(Int32, gameReward, 0) /* a reward kind: 0 experience, 1 points, 2 coins, 3..9 fragment kinds */

struct TowerContain {
    QUORREL_SAVE_RECORD(TowerContain, "TowerSystem+TowerContain", QUORREL_SAVE_TOWER_CONTAIN)

    TowerContain() = default;
    TowerContain(int32_t _id, int32_t _reward) : gameId(_id), gameReward(_reward) {}
};

#define QUORREL_SAVE_TOWER(M)                                         \
    M(Int32, life, 0)                                                 \
    M(Int32, goal, 0)                                                 \
    M(Int32, currentFloor, 0) /* next floor to play, from 1; 0 = no climb */ \
    M(Int32, currentHighScore, 0)                                     \
    M(Int32, highScoreFloor, 0)                                       \
    M(Int32, highScorePoint, 0)                                       \
    M(List<TowerContain>, towerList, {}) /* floor n at n - 1 */

struct TowerData {
    QUORREL_SAVE_RECORD(TowerData, "TowerSystem+TowerData", QUORREL_SAVE_TOWER)
};

namespace SaveFile {

// Members an older layout may lack (MayLack) are empty optionals / a null pointer after reading.
#define QUORREL_SAVE_DATA(M)                                                            \
    M(UInt32, level, 0)                                                                 \
    M(UInt32, coins, 0)                                                                 \
    M(UInt32, points, 0)                                                                \
    M(Ticks, lastloginTime, 0) /* 100-ns ticks since 0001-01-01, kind unspecified */    \
    M(UInt32, totalDaysPlayed, 0)                                                       \
    M(UInt32, totalGamesPlayed, 0)                                                      \
    M(UInt32, totalTapCounts, 0)                                                        \
    M(UInt32, exp, 0)                                                                   \
    M(Double, totalTimeOut, 0) /* hours away since the last lucky draw */               \
    M(Int32, rewardExp, 0)                                                              \
    M(Int32, rewardPoint, 0)                                                            \
    M(Int32, rewardCoins, 0)                                                            \
    M(OptInts, rewardFragment, std::nullopt, MayLack)                                   \
    M(UInt32, adsBonus, 0)                                                              \
    M(Single, adsTimer, 0)                                                              \
    M(OptInts, fragmentList, std::nullopt, MayLack)                                     \
    M(OptList<GameRecordData>, unlockGame, std::nullopt)                                \
    M(OptList<MissionData>, mission, std::nullopt)                                      \
    M(OptList<UpgradedData>, upgrade, std::nullopt, MayLack)                            \
    M(OptList<AchievementRecord>, achieve, std::nullopt, MayLack)                       \
    M(Ref<TowerData>, towerData, nullptr, MayLack)                                      \
    M(Boolean, dailyMissionReset, true)                                                 \
    M(Boolean, bgm, true)                                                               \
    M(Boolean, sfx, true)                                                               \
    M(Boolean, vibration, true)                                                         \
    M(Boolean, notification, true)

struct Data {
    QUORREL_SAVE_RECORD(Data, "SaveFile.Data", QUORREL_SAVE_DATA)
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
