#pragma once
// The systems of the progression pages and panels that the menu calls into. Each arrives with its
// own part of the game; until a system's header is in the tree its calls are left out, and the
// menu says once in the log that it skipped them. (Menu code includes this, never the headers.)

#if __has_include("play/TowerSystem.h")
#include "play/TowerSystem.h"
#define QUORREL_MENU_TOWER 1
#elif __has_include("progression/TowerSystem.h")
#include "progression/TowerSystem.h"
#define QUORREL_MENU_TOWER 1
#else
#define QUORREL_MENU_TOWER 0
#endif

#if __has_include("progression/UpgradeSystem.h")
#include "progression/UpgradeSystem.h"
#define QUORREL_MENU_UPGRADES 1
#else
#define QUORREL_MENU_UPGRADES 0
#endif

#if __has_include("progression/AchievementSystem.h")
#include "progression/AchievementSystem.h"
#define QUORREL_MENU_ACHIEVEMENTS 1
#else
#define QUORREL_MENU_ACHIEVEMENTS 0
#endif

#if __has_include("progression/MissionSystem.h")
#include "progression/MissionSystem.h"
#define QUORREL_MENU_MISSIONS 1
#else
#define QUORREL_MENU_MISSIONS 0
#endif

#if __has_include("progression/PurchaseFragment.h")
#include "progression/PurchaseFragment.h"
#define QUORREL_MENU_FRAGMENT_SHOP 1
#else
#define QUORREL_MENU_FRAGMENT_SHOP 0
#endif

#if __has_include("progression/CoinConvertion.h")
#include "progression/CoinConvertion.h"
#define QUORREL_MENU_COIN_CONVERTER 1
#else
#define QUORREL_MENU_COIN_CONVERTER 0
#endif

#if __has_include("progression/LuckyDraw.h")
#include "progression/LuckyDraw.h"
#define QUORREL_MENU_LUCKY_DRAW 1
#else
#define QUORREL_MENU_LUCKY_DRAW 0
#endif

#if __has_include("progression/ExperienceProgress.h")
#include "progression/ExperienceProgress.h"
#define QUORREL_MENU_EXPERIENCE 1
#else
#define QUORREL_MENU_EXPERIENCE 0
#endif

#if __has_include("progression/FragmentReward.h")
#include "progression/FragmentReward.h"
#define QUORREL_MENU_FRAGMENT_REWARD 1
#else
#define QUORREL_MENU_FRAGMENT_REWARD 0
#endif

#if __has_include("progression/UnitsReward.h")
#include "progression/UnitsReward.h"
#define QUORREL_MENU_UNITS_REWARD 1
#else
#define QUORREL_MENU_UNITS_REWARD 0
#endif

#if __has_include("progression/UnlockGame.h")
#include "progression/UnlockGame.h"
#define QUORREL_MENU_UNLOCK 1
#else
#define QUORREL_MENU_UNLOCK 0
#endif

#if __has_include("progression/SlotMachine.h")
#include "progression/SlotMachine.h"
#define QUORREL_MENU_SLOT_MACHINE 1
#else
#define QUORREL_MENU_SLOT_MACHINE 0
#endif
