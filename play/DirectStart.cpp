#include "play/DirectStart.h"

#include <memory>

#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"

void DirectStart::Update() {
    if (done_) return;
    SaveManager* sm = SaveManager::instance;
    GameManager* gm = GameManager::instance;
    if (!sm || !gm || !sm->loadSuccessful || !sm->playerData) return;
    done_ = true;
    // A game the player's level already gives is owned, as the game browser would find; the
    // record is what keeps its high score. Premium and higher games are played unrecorded.
    if (gm->gameDatabase && !sm->HaveUnlockedGame(gameId)) {
        auto data = gm->gameDatabase->GetGameData(gameId);
        if (data && !data->premium && sm->playerData->level >= data->unReq) {
            sm->AddUnlockGame(std::make_shared<GameRecordData>(gameId));
        } else if (data) {
            eng::Log::Info("direct start: game {} is not owned at level {}; its score will not be kept", gameId,
                           sm->playerData->level);
        }
    }
    gm->selectGame = gameId;
    gm->gameMode = GameManager::GameMode::Normal;
    eng::Events::Emit("direct.start", {{"game", gameId}});
    gm->GoToGame();
}
