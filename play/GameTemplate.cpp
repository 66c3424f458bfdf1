/*
 * Plays a fixed number of rounds on top of the GameSystem steps: Awake, Init, Pressed and Update
 * each call the base step first, and all but Pressed then add their own. Update ends the run and
 * refreshes the round counter under the goal.
 */
#include "play/GameTemplate.h"

#include <string>

#include "core/GameManager.h"
#include "engine/scene/Registry.h"
#include "play/ArcadeManager.h"

QUORREL_COMPONENT(GameTemplate);

void GameTemplate::Awake() {
    GameSystem::Awake();
    maxRounds = 20;
    maxScoreBonus = 800;
    maxTimeBonus = 200;
    calcBonus = false;
}

void GameTemplate::Start() { StartRoutine(StartRound(3), "StartRound"); }

eng::Routine GameTemplate::StartRound(float _wait) {
    if (curRound < maxRounds) co_await eng::Wait(_wait);
}

void GameTemplate::Init(ArcadeManager* _arcade) {
    GameSystem::Init(_arcade);
    if (arcade) ShowTarget();
}

void GameTemplate::ShowTarget() {
    if (arcade->textTarget) arcade->textTarget->SetText(std::to_string(curRound) + "/" + std::to_string(maxRounds));
}

void GameTemplate::Pressed(int _index) { GameSystem::Pressed(_index); }

void GameTemplate::Update() {
    GameSystem::Update();
    if (!gameManager || !arcade) return;
    if (gameManager->gameState == 1) {
        // Rounds are tested before the clock, so a last round finished as time runs out ends with
        // 2, not 1.
        if (curRound >= maxRounds) arcade->GameEnd(2);
        else if (arcade->currentTime == 0) arcade->GameEnd(1);
        ShowTarget();
    } else if (gameManager->gameState == 2 && !calcBonus) {
        calcBonus = true;
    }
}
