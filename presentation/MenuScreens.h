#pragma once
#include <cstdint>

// The menu's windows and pages by name. The values are the positions of their groups in the menu
// layout (smallWindowSubGroups, bigWindowSubGroups, mainSubGroups) and what the window and page
// events report, so they never change.

enum class SmallWindow : int32_t {
    LuckyDraw = 0,
    Experience = 1,
    FragmentReward = 2,
    UnitsReward = 3,
    UnlockReveal = 4,
    FragmentShop = 5,
    CoinConverter = 6,
    HelpText = 7,
};

enum class BigWindow : int32_t {
    Settings = 0,
    Stats = 1,
    Unused = 2,  // a slot of the layout that nothing opens
    Ranking = 3,
    GameInfo = 4,
};

enum class Page : int32_t {
    Browser = 0,
    Missions = 1,
    Shop = 2,
    Tower = 3,
    Upgrades = 4,
    Awards = 5,
};

// The number an event or a layout index carries.
constexpr int32_t Index(SmallWindow w) { return int32_t(w); }
constexpr int32_t Index(BigWindow w) { return int32_t(w); }
constexpr int32_t Index(Page p) { return int32_t(p); }
