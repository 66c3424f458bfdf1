/*
 * Builds save records in memory and hands them out by name through Get, so that tests can run the
 * same data through the codec. Full, Strings and Nulls start from New and change it, Capacity
 * trims a Full record, and Older fills a bare Data by hand. Between them they cover large values,
 * repeated text, lists that are empty and lists that are absent.
 */
#pragma once
// Records built the same way as the cases of Peer.cs; keep the two in step.
#include <memory>
#include <string>
#include <string_view>

#include "core/Data.h"

namespace savecases {

// The cases built on this push onto its lists and write to its tower data without creating them,
// so they rely on NewRecord to supply both.
inline std::shared_ptr<SaveFile::Data> New() { return SaveFile::NewRecord(); }

// A long-played record: every list full, values above 2^31, all mission types, 50 floors.
inline std::shared_ptr<SaveFile::Data> Full() {
    auto d = New();
    d->level = 42;
    // Above 2147483647, so reading it as a signed 32-bit number would turn it negative.
    d->coins = 4000000000u;
    d->points = 2147483649u;
    d->lastloginTime = 637000000000000000LL;
    d->totalDaysPlayed = 321;
    d->totalGamesPlayed = 3000000000u;
    d->totalTapCounts = 4294967295u;
    d->exp = 2500000000u;
    d->totalTimeOut = 12.75;
    d->rewardExp = -5;
    d->rewardPoint = 2147483647;
    // The lowest 32-bit value, written as a subtraction because 2147483648 by itself does not fit
    // an int.
    d->rewardCoins = -2147483647 - 1;
    // Overwrites seven entries in place, so both lists must already be that long. The rewards run
    // from -4 to 14, with negative, zero and positive values.
    for (int i = 0; i < 7; i++) {
        (*d->rewardFragment)[size_t(i)] = i * 3 - 4;
        (*d->fragmentList)[size_t(i)] = 1000 * i + 7;
    }
    d->adsBonus = 2147483648u;
    d->adsTimer = 1.5f;
    for (int i = 1; i <= 27; i++) {
        auto g = std::make_shared<GameRecordData>(i);
        g->highScore = i * 37 % 1001;
        g->trophies = i % 6;
        d->unlockGame->push_back(g);
    }
    for (int i = 0; i < 30; i++) {
        // Every third mission has -1 as its second argument, and even ones pass a last number of
        // 2^31 or more: m0 gets -1, 100, 2147483648 and type 0.
        auto m = std::make_shared<MissionData>("m" + std::to_string(i), i % 3 == 0 ? -1 : i, 100u + uint32_t(i),
                                               i % 2 == 0 ? 2147483648u + uint32_t(i) : uint32_t(i),
                                               MissionData::MissionType(i % 4));
        m->current = uint32_t(i * 3);
        // The two flags vary independently, so all four pairs occur: m0 is just complete, m1 just
        // collected, m3 neither and m4 both.
        m->complete = i % 2 == 0;
        m->collected = i % 3 == 1;
        d->mission->push_back(m);
    }
    for (int i = 0; i < 5; i++) {
        auto u = std::make_shared<UpgradedData>("U" + std::to_string(i + 1));
        u->level = i + 1;
        u->fragmentAmount = {i, 2 * i};
        d->upgrade->push_back(u);
    }
    for (int i = 0; i < 6; i++) {
        auto a = std::make_shared<AchievementRecord>("A" + std::to_string(i + 1));
        a->level = i;
        // Multiples of 1.25 are exact in binary, so these floats can be compared for equality.
        a->progress = float(i) * 1.25f;
        a->complete = i % 2 == 1;
        d->achieve->push_back(a);
    }
    auto& t = *d->towerData;
    t.life = 3;
    t.goal = 700;
    t.currentFloor = 12;
    t.currentHighScore = 8100;
    t.highScoreFloor = 31;
    t.highScorePoint = 25000;
    // The first number cycles through 1 to 27, the ids unlocked above: i = 26 gives 27 and i = 27
    // starts again at 1.
    for (int i = 0; i < 50; i++) t.towerList.push_back(std::make_shared<TowerContain>(i % 27 + 1, i % 10));
    d->dailyMissionReset = true;
    d->bgm = false;
    d->sfx = true;
    d->vibration = false;
    d->notification = true;
    return d;
}

// Lists holding far more room than records, and one emptied by removal.
inline std::shared_ptr<SaveFile::Data> Capacity() {
    auto d = Full();
    d->mission->erase(d->mission->begin() + 5);
    // The first removal has shifted the rest down, so index 20 now holds m21, not m20. 28 missions
    // remain.
    d->mission->erase(d->mission->begin() + 20);
    // The list stays present with no records in it, unlike in Nulls, where it is absent.
    d->achieve->clear();
    return d;
}

// The same text in many places.
inline std::shared_ptr<SaveFile::Data> Strings() {
    using T = MissionData::MissionType;
    // The repeats fall within one list, as A2 does, and across lists, as s1 and d0 do.
    auto d = New();
    d->mission->push_back(std::make_shared<MissionData>("s1", 4, 950, 10, T::Special));
    d->mission->push_back(std::make_shared<MissionData>("s1", -1, 950, 10, T::None));
    d->mission->push_back(std::make_shared<MissionData>("d0", 7, 500, 3, T::Daily));
    d->upgrade->push_back(std::make_shared<UpgradedData>("d0"));
    d->achieve->push_back(std::make_shared<AchievementRecord>("s1"));
    d->achieve->push_back(std::make_shared<AchievementRecord>("A2"));
    d->achieve->push_back(std::make_shared<AchievementRecord>("A2"));
    return d;
}

// Members present but holding nothing.
inline std::shared_ptr<SaveFile::Data> Nulls() {
    auto d = New();
    d->rewardFragment.reset();
    d->fragmentList.reset();
    d->upgrade.reset();
    d->achieve.reset();
    d->towerData.reset();
    d->unlockGame.reset();
    d->mission.reset();
    return d;
}

// As OldLayout.cs writes it.
inline std::shared_ptr<SaveFile::Data> Older() {
    // Not built on New, so whatever is not set below keeps the defaults of Data.
    auto d = std::make_shared<SaveFile::Data>();
    d->level = 9;
    d->coins = 120;
    d->points = 3456;
    d->lastloginTime = 636500000000000000LL;
    d->totalDaysPlayed = 4;
    d->totalGamesPlayed = 17;
    d->totalTapCounts = 900;
    d->exp = 12000;
    d->totalTimeOut = 2.5;
    // Creates the list before anything is pushed onto it.
    d->unlockGame.emplace();
    d->unlockGame->push_back(std::make_shared<GameRecordData>(1));
    auto g = std::make_shared<GameRecordData>(2);
    g->highScore = 640;
    g->trophies = 2;
    d->unlockGame->push_back(g);
    d->mission.emplace();
    d->mission->push_back(std::make_shared<MissionData>("d0", 2, 500, 5, MissionData::MissionType::Daily));
    d->dailyMissionReset = false;
    return d;
}

// Names must match exactly. An unknown one gives null, which a caller has to check before use.
inline std::shared_ptr<SaveFile::Data> Get(std::string_view name) {
    if (name == "new") return New();
    if (name == "full") return Full();
    if (name == "capacity") return Capacity();
    if (name == "strings") return Strings();
    if (name == "nulls") return Nulls();
    if (name == "older") return Older();
    return nullptr;
}

}  // namespace savecases
