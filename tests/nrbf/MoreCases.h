#pragma once
// Records beyond the peer's cases, for what only our own codec meets: long and shared texts,
// every form of spare list room, values at their limits.
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/nrbf/SaveCases.h"

namespace savecases {

// Texts with a two-byte length, non-ASCII, empty, and shared between the three lists that hold
// text; a mission type the enumeration does not name.
inline std::shared_ptr<SaveFile::Data> Texts() {
    using T = MissionData::MissionType;
    auto d = Strings();
    d->mission->push_back(std::make_shared<MissionData>(std::string(300, 'x'), 2, 1, 1, T::Progress));
    d->mission->push_back(std::make_shared<MissionData>("Fünf Äpfel ✓", 3, 1, 1, T(7)));
    d->mission->push_back(std::make_shared<MissionData>("", 3, 1, 1, T::Daily));
    d->upgrade->push_back(std::make_shared<UpgradedData>(std::string(300, 'x')));
    d->upgrade->back()->fragmentAmount = {};
    d->upgrade->push_back(std::make_shared<UpgradedData>("Fünf Äpfel ✓"));
    d->upgrade->back()->fragmentAmount = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    d->achieve->push_back(std::make_shared<AchievementRecord>(""));
    return d;
}

// Spare room after the records of every size the writer has a form for: none, one null, a run
// below 256 and a longer run; an empty list and an empty tower list.
inline std::shared_ptr<SaveFile::Data> Rooms() {
    auto d = New();
    for (int i = 0; i < 3; ++i) d->achieve->push_back(std::make_shared<AchievementRecord>("A" + std::to_string(i)));
    for (int i = 0; i < 4; ++i) d->unlockGame->push_back(std::make_shared<GameRecordData>(i));
    for (int i = 0; i < 513; ++i) d->towerData->towerList.push_back(std::make_shared<TowerContain>(i, i % 10));
    d->upgrade->push_back(std::make_shared<UpgradedData>("U1"));
    return d;
}

// Values at their limits and lists missing next to lists present.
inline std::shared_ptr<SaveFile::Data> Limits() {
    auto d = Full();
    d->lastloginTime = eng::nrbf::MaxDateTimeTicks;
    d->totalTimeOut = std::numeric_limits<double>::quiet_NaN();
    d->adsTimer = -0.0f;
    d->rewardCoins = std::numeric_limits<int32_t>::min();
    d->coins = std::numeric_limits<uint32_t>::max();
    d->rewardFragment.reset();
    d->unlockGame.reset();
    d->achieve.reset();
    (*d->mission)[0]->gameId = std::numeric_limits<int32_t>::min();
    d->towerData->towerList.clear();
    return d;
}

// The peer's cases and these, by name.
inline std::vector<std::pair<std::string, std::shared_ptr<SaveFile::Data>>> AllCases() {
    std::vector<std::pair<std::string, std::shared_ptr<SaveFile::Data>>> out;
    for (auto name : {"new", "full", "capacity", "strings", "nulls", "older"}) out.emplace_back(name, Get(name));
    out.emplace_back("texts", Texts());
    out.emplace_back("rooms", Rooms());
    out.emplace_back("limits", Limits());
    return out;
}

}  // namespace savecases
