#include "play/GameSystem.h"

#include <string>

#include "core/AudioManager.h"
#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/RewardedAds.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Registry.h"
#include "play/ArcadeManager.h"
#include "play/NextGame.h"
#include "play/TowerClimb.h"

namespace {
constexpr int kTapSound = 5;
}

void GameSystem::Awake() {
    gameManager = GameManager::Instance();
    saveManager = SaveManager::Instance();
}

void GameSystem::Init(ArcadeManager* _arcade) {
    if (!_arcade) return;
    redClick = greenClick = blueClick = 0;
    arcade = _arcade;
    _arcade->gameButtonPanel = InitButton();
    if (InputManager* input = InputManager::Instance()) {
        input->ResetDictionary();
        input->Init(_arcade->gameButtonPanel);
    }
}

ButtonPanelDetails GameSystem::InitButton() {
    ButtonPanelDetails panel;
    panel.name = arcade->gameData ? arcade->gameData->name : std::string();
    const int count = arcade->gameData ? arcade->gameData->button : 0;
    std::weak_ptr<bool> alive = aliveToken();
    for (size_t i = 0; i < arcade->buttons.size(); ++i) {
        CustomButton* control = arcade->buttons[i];
        if (int(i) >= count && control) control->obj().SetActive(false);
        EventButtonDetails d;
        d.buttonTitle = std::to_string(i);
        d.buttonUI = control;
        d.action = [this, alive, index = int(i)] {
            if (auto a = alive.lock(); a && *a) Pressed(index);
        };
        panel.buttonDetailList.push_back(std::move(d));
    }
    return panel;
}

void GameSystem::Update() {
    if (!arcade || !arcade->gameData) return;
    const int count = arcade->gameData->button;
    // On the result page the keys and the gamepad reach every choice that is shown, also in games
    // played with fewer buttons; during play only the game's own buttons count.
    const bool resultPage = gameManager && gameManager->gameState == 3;
    for (int i = 0; i < 3; ++i) {
        if (!eng::Input::GetButtonDown(eng::Input::kButtons[i])) continue;
        bool shown = size_t(i) < arcade->buttons.size() && arcade->buttons[size_t(i)] &&
                     arcade->buttons[size_t(i)]->obj().activeInHierarchy();
        if (resultPage ? shown : count >= i + 1) Pressed(i);
    }
}

void GameSystem::Pressed(int _index) {
    if (!gameManager || !arcade) return;
    if (gameManager->gameState == 1) {
        if (_index == 0) ++redClick;
        else if (_index == 1) ++greenClick;
        else if (_index == 2) ++blueClick;
        ++tappingCount;
        if (arcade->audioManager) arcade->audioManager->PlaySound(kTapSound);
    } else if (gameManager->gameState == 3) {
        if (!settled_) Settle();
        Choose(_index);
    }
}

void GameSystem::Settle() {
    settled_ = true;
    if (!saveManager || !saveManager->playerData) return;
    auto& data = *saveManager->playerData;
    std::shared_ptr<TowerData> tower = saveManager->GetTowerData();

    float pointFactor = 1, expFactor = 1;
    if (auto u1 = saveManager->GetUpgradeData("U1")) pointFactor = gameManager->GetUpgradeBonus("U1", u1->level) / 100.f;
    if (auto u2 = saveManager->GetUpgradeData("U2")) expFactor = gameManager->GetUpgradeBonus("U2", u2->level) / 100.f;

    if (data.level >= 8) {
        if (auto p4 = saveManager->GetMissionData("p4")) p4->current += redClick;
        if (auto p5 = saveManager->GetMissionData("p5")) p5->current += greenClick;
        if (auto p6 = saveManager->GetMissionData("p6")) p6->current += blueClick;
    }
    saveManager->UpdateTappingData(tappingCount);
    const int32_t points = int32_t(pointFactor * float(arcade->currentScore));
    const int32_t exp = int32_t(expFactor * float(arcade->currentScore));
    saveManager->UpdateRewardPoint(points);
    saveManager->UpdateRewardExp(exp);
    saveManager->UpdateGamePlayed(1);

    nlohmann::json settled{{"points", points}, {"exp", exp}, {"taps", tappingCount}, {"score", arcade->currentScore}};
    if (gameManager->gameMode == GameManager::GameMode::Tower && tower) {
        if (arcade->clearTower) {
            const int floor = gameManager->currentFloor;
            if (floor >= 1 && size_t(floor) <= tower->towerList.size() && tower->towerList[size_t(floor - 1)]) {
                const int prize = tower->towerList[size_t(floor - 1)]->gameReward;
                saveManager->UpdateAdsBonus(prize, prize == 0 ? 1000 : -1, true);
                settled["prize"] = prize;
            }
            gameManager->currentFloor += 1;
            gameManager->currentHighScore += arcade->currentScore;
        } else {
            gameManager->currentHighScore += arcade->currentScore;
        }
        tower->currentFloor = gameManager->currentFloor;
        tower->currentHighScore = gameManager->currentHighScore;
        tower->highScoreFloor = std::max(tower->highScoreFloor, tower->currentFloor);
        tower->highScorePoint = std::max(tower->highScorePoint, tower->currentHighScore);
        // The top floor cleared: the climb is won and ends, instead of standing on a floor after the last.
        if (arcade->clearTower && TowerClimb::IsTopFloor(*tower, tower->currentFloor - 1)) {
            TowerClimb::Conquer(*tower, gameManager);
            settled["won"] = true;
        }
        settled["floor"] = tower->currentFloor;
        settled["climbTotal"] = tower->currentHighScore;
    }
    eng::Events::Emit("run.settled", settled);
}

void GameSystem::Choose(int _index) {
    std::shared_ptr<TowerData> tower = saveManager ? saveManager->GetTowerData() : nullptr;
    const bool towerMode = gameManager->gameMode == GameManager::GameMode::Tower;
    eng::Events::Emit("run.choice", {{"choice", _index == 0 ? "menu" : _index == 1 ? "replay" : "next"}});
    if (_index == 2) {
        bool go = true;
        if (towerMode) {
            const int floor = gameManager->currentFloor;
            if (tower && floor >= 1 && size_t(floor) <= tower->towerList.size() && tower->towerList[size_t(floor - 1)]) {
                gameManager->selectGame = uint16_t(tower->towerList[size_t(floor - 1)]->gameId);
            } else {
                // The top floor was cleared: there is no floor to play next, so the climb ends here.
                eng::Log::Info("tower: floor {} has no game; back to the menu", floor);
                go = false;
                arcade->ToMenu();
            }
        } else {
            gameManager->selectGame = NextGame::Choose(*gameManager, *saveManager, gameManager->selectGame);
        }
        if (go) {
            gameManager->gameState = 0;
            gameManager->GoToGame();
        }
    } else if (_index == 1) {
        if (towerMode && tower && tower->life < 1) {
            RewardedAds* ads = gameManager->obj().GetComponentInChildren<RewardedAds>(true);
            if (ads) {
                std::weak_ptr<bool> alive = aliveToken();
                ads->ShowRewardedAd([this, alive] {
                    if (auto a = alive.lock(); a && *a) WatchAds();
                });
            } else {
                eng::Log::Error("GameSystem: no rewarded-ad wrapper on the session object");
            }
        } else {
            if (towerMode && tower) tower->life -= 1;
            gameManager->gameState = 0;
            gameManager->GoToGame();
        }
    } else if (_index == 0) {
        arcade->ToMenu();
    }
    if (saveManager) {
        if (tower) saveManager->UpdateTowerData(tower);
        saveManager->SaveData();
    }
}

void GameSystem::WatchAds() {
    if (!gameManager || !arcade) return;
    gameManager->currentHighScore -= arcade->currentScore;
    gameManager->GoToGame();
}
