/*
 * Converts a finished run into saved progress and then carries out the player's choice. Settle
 * must come before Choose: it pays the rewards and moves the tower floor on, and Choose reads that
 * floor to pick the next game. The climb lives twice, in the session's GameManager and in the
 * saved TowerData; Settle changes the session's copy first and then copies it over. Writing to
 * disk is left to the end of Choose.
 */
#include "play/RunSettlement.h"

#include <algorithm>

#include "core/GameManager.h"
#include "core/RewardedAds.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "play/ArcadeManager.h"
#include "play/Points.h"
#include "play/GameSystem.h"
#include "play/NextGame.h"
#include "play/TowerClimb.h"

QUORREL_COMPONENT(RunSettlement);

void RunSettlement::Awake() {
    gameManager = GameManager::Instance();
    saveManager = SaveManager::Instance();
}

RunSettlement::Earnings RunSettlement::Earned(uint16_t score) {
    SaveManager* save = SaveManager::Instance();
    GameManager* game = GameManager::Instance();
    // 100 percent is the neutral value, used when a manager or an upgrade record is absent. With
    // 105 percent a score of 150 banks 157, the fraction being dropped.
    float pointPercent = 100, expPercent = 100;
    if (save && game) {
        if (auto u1 = save->GetUpgradeData("U1")) pointPercent = game->GetUpgradeBonus("U1", u1->level);
        if (auto u2 = save->GetUpgradeData("U2")) expPercent = game->GetUpgradeBonus("U2", u2->level);
    }
    return {Points::Banked(score, pointPercent), Points::Banked(score, expPercent)};
}

void RunSettlement::Settle(const GameSystem& _game) {
    if (settled_ || !arcade) return;
    // Set before the manager checks, so a call that finds no save data still uses up the one
    // settlement.
    settled_ = true;
    if (!saveManager || !saveManager->playerData || !gameManager) return;
    auto& data = *saveManager->playerData;
    std::shared_ptr<TowerData> tower = saveManager->GetTowerData();
    const uint16_t score = arcade->currentScore;

    // Below level 8 the presses aren't credited to these three missions, though the tapping total
    // still grows.
    if (data.level >= 8) {
        if (auto p4 = saveManager->GetMissionData("p4")) p4->current += _game.redClick;
        if (auto p5 = saveManager->GetMissionData("p5")) p5->current += _game.greenClick;
        if (auto p6 = saveManager->GetMissionData("p6")) p6->current += _game.blueClick;
    }
    saveManager->UpdateTappingData(_game.tappingCount);
    const auto [points, exp] = Earned(score);
    saveManager->UpdateRewardPoint(points);
    saveManager->UpdateRewardExp(exp);
    saveManager->UpdateGamePlayed(1);

    nlohmann::json settled{{"points", points}, {"exp", exp}, {"taps", _game.tappingCount}, {"score", score}};
    if (gameManager->gameMode == GameManager::GameMode::Tower && tower) {
        if (arcade->clearTower) {
            const int floor = gameManager->currentFloor;
            // Floors count from 1 and the list from 0, so floor 3 is entry 2. A floor outside the
            // list or with an empty entry pays no prize, but the climb still moves up.
            if (floor >= 1 && size_t(floor) <= tower->towerList.size() && tower->towerList[size_t(floor - 1)]) {
                const int prize = tower->towerList[size_t(floor - 1)]->gameReward;
                saveManager->UpdateAdsBonus(prize, prize == 0 ? 1000 : -1, true);
                settled["prize"] = prize;
            }
            gameManager->currentFloor += 1;
        }
        // The run's score joins the climb total whether or not the floor was cleared;
        // RetryAfterVideo relies on that when it subtracts it again.
        gameManager->currentHighScore += score;
        tower->currentFloor = gameManager->currentFloor;
        tower->currentHighScore = gameManager->currentHighScore;
        tower->highScoreFloor = std::max(tower->highScoreFloor, tower->currentFloor);
        tower->highScorePoint = std::max(tower->highScorePoint, tower->currentHighScore);
        // The top floor cleared: the climb is won and ends, instead of standing on a floor after the last.
        if (arcade->clearTower && TowerClimb::IsTopFloor(*tower, tower->currentFloor - 1)) {
            // currentFloor has already moved on, hence the minus one in the test: clearing floor
            // 10 of 10 leaves 11, and 10 matches the list size. Conquer then resets the floor to
            // 0, which is what the event below reports.
            TowerClimb::Conquer(*tower, gameManager);
            settled["won"] = true;
        }
        settled["floor"] = tower->currentFloor;
        settled["climbTotal"] = tower->currentHighScore;
    }
    eng::Events::Emit("run.settled", settled);
}

void RunSettlement::Choose(int _index) {
    if (!arcade || !gameManager) return;
    std::shared_ptr<TowerData> tower = saveManager ? saveManager->GetTowerData() : nullptr;
    const bool towerMode = gameManager->gameMode == GameManager::GameMode::Tower;
    eng::Events::Emit("run.choice", {{"choice", _index == 0 ? "menu" : _index == 1 ? "replay" : "next"}});
    if (_index == 2) {
        bool go = true;
        if (towerMode) {
            // Settle has already advanced this after a clear. After a won climb it is 0, which
            // fails the range test and leads to the menu.
            const int floor = gameManager->currentFloor;
            if (tower && floor >= 1 && size_t(floor) <= tower->towerList.size() && tower->towerList[size_t(floor - 1)]) {
                gameManager->selectGame = uint16_t(tower->towerList[size_t(floor - 1)]->gameId);
            } else {
                // The top floor was cleared: there is no floor to play next, so the climb ends here.
                eng::Log::Info("tower: floor {} has no game; back to the menu", floor);
                go = false;
                arcade->ToMenu();
            }
        } else if (saveManager) {
            gameManager->selectGame = NextGame::Choose(*gameManager, *saveManager, gameManager->selectGame);
        }
        if (go) {
            gameManager->gameState = GameState::NotPlaying;
            gameManager->GoToGame();
        }
    } else if (_index == 1) {
        // In tower mode a replay costs one life, and with none left a video instead; in normal
        // mode it is free.
        if (towerMode && tower && tower->life < 1) {
            RewardedAds* ads = gameManager->obj().GetComponentInChildren<RewardedAds>(true);
            if (ads) {
                // The video is ours: its reward is the retry of this floor and nothing else.
                std::weak_ptr<bool> alive = aliveToken();
                // The reward arrives later, when this component may be gone, so the token is
                // tested before the retry.
                ads->ShowRewardedAd([this, alive] {
                    if (auto a = alive.lock(); a && *a) RetryAfterVideo();
                });
            } else {
                eng::Log::Error("settlement: no rewarded-ad wrapper on the session object");
            }
        } else {
            if (towerMode && tower) tower->life -= 1;
            gameManager->gameState = GameState::NotPlaying;
            gameManager->GoToGame();
        }
    } else if (_index == 0) {
        arcade->ToMenu();
    }
    // Reached after each of the choices, so the rewards from Settle and a life spent above are
    // stored together. With a video pending, this saves before its reward comes in.
    if (saveManager) {
        if (tower) saveManager->UpdateTowerData(tower);
        saveManager->SaveData();
    }
}

void RunSettlement::RetryAfterVideo() {
    if (!gameManager || !arcade) return;
    // Takes back what Settle added: a climb at 500 with a run of 120 was settled at 620 and
    // returns to 500. This presumes Settle has run. No life is taken, and the floor is unchanged
    // because a failed run doesn't advance it.
    gameManager->currentHighScore -= arcade->currentScore;
    gameManager->GoToGame();
}
