/*
 * Steps through GameManager's list of unlocks, one entry per tap, then saves. InitUnlockGame shows
 * the first game and routes both the close button and GameManager's callback to DisplayUnlockGame,
 * which records a game the save lacks and moves unlockCount on. Once the list has been walked, the
 * next call goes to SavedUnlockGame, which saves, empties the shared list and calls
 * completeCallback.
 */
#include "progression/UnlockGame.h"

#include <fmt/format.h>

#include "core/AudioManager.h"
#include "core/GameData.h"
#include "core/GameManager.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "progression/RewardPanelKit.h"

QUORREL_COMPONENT(UnlockGame);

namespace {
constexpr int kClickSound = 19;
}

void UnlockGame::bind(eng::Binder& b) {
    b.ref("unlockGameImage", unlockGameImage);
    b.ref("unlockGameText", unlockGameText);
    b.ref("closeBtn", closeBtn);
    b.ref("closeLabel", closeLabel);
    b.ref("countText", countText);
    b.ref("showcase", showcase);
}

void UnlockGame::Awake() { TakeServices(); }
void UnlockGame::Start() { TakeServices(); }

void UnlockGame::OnDestroy() {
    if (GameManager::instance) GameManager::instance->callback.Remove(this);
}

void UnlockGame::TakeServices() {
    saveManager = SaveManager::instance;
    gameManager = GameManager::instance;
}

void UnlockGame::InitUnlockGame() {
    TakeServices();
    newGameList = gameManager ? &gameManager->unlocks : nullptr;
    unlockCount = 0;
    // Must be set before the empty-list check, because SavedUnlockGame returns at once on a closed
    // panel.
    open_ = true;
    if (!newGameList || newGameList->empty()) {
        // Nothing to show: finish at once rather than leave a handler in the back-key chain.
        SavedUnlockGame();
        return;
    }
    DisplayUnlockGame();
    // Removed first, so that opening again does not leave two handlers for this panel.
    gameManager->callback.Remove(this);
    gameManager->callback.Add(this, [this] { DisplayUnlockGame(); });
    RewardPanelKit::Show(closeBtn, true);
    RewardPanelKit::BindClick(closeBtn, [this] { DisplayUnlockGame(); });
}

void UnlockGame::DisplayUnlockGame() {
    if (!open_) return;
    const int32_t total = newGameList ? int32_t(newGameList->size()) : 0;
    // With two games, opening shows "1 / 2" and NEXT, the first tap shows "2 / 2" and OK, and the
    // second tap finds unlockCount 2 >= 2 and finishes.
    if (unlockCount >= total) {
        SavedUnlockGame();
        return;
    }
    if (gameManager && gameManager->audioManager) gameManager->audioManager->PlaySound(kClickSound);
    const std::shared_ptr<GameData> game = (*newGameList)[size_t(unlockCount)];
    if (game) {
        if (unlockGameText) unlockGameText->SetText(game->title);
        if (unlockGameImage) unlockGameImage->SetPicture(game->image);
        // A game bought in the slot machine was recorded when it was paid for; a game must not be
        // recorded twice.
        if (saveManager && saveManager->playerData && !saveManager->HaveUnlockedGame(game->id))
            saveManager->AddUnlockGame(std::make_shared<GameRecordData>(int32_t(game->id)));
        eng::Events::Emit("unlock.show", {{"game", game->id}, {"index", unlockCount}});
    }
    // Counts a null entry too, so the walk cannot stall on one.
    ++unlockCount;
    if (countText) countText->SetText(total > 1 ? fmt::format("{} / {}", unlockCount, total) : std::string());
    if (closeLabel) closeLabel->SetText(unlockCount < total ? "NEXT" : "OK");
    if (eng::World* w = world(); w && showcase) {
        // Ends a pop still running from the last tap, which would compete with the new one for
        // localScale.
        w->tweens().Stop(showcase);
        showcase->rect().localScale = {0.4f, 0.4f};
        w->tweens().Scale(showcase, {1, 1}, 0.45f).Ease(eng::Ease::OutBack);
    }
}

void UnlockGame::SavedUnlockGame() {
    if (!open_) return;
    open_ = false;
    // The ids are gathered before the list is cleared, because the event below reports them.
    std::vector<int> ids;
    if (newGameList)
        for (auto& g : *newGameList)
            if (g) ids.push_back(g->id);
    if (saveManager && saveManager->playerData) saveManager->SaveData();
    // Empties GameManager's own list, so these games are not revealed again at the next opening.
    if (newGameList) newGameList->clear();
    if (gameManager) gameManager->callback.Remove(this);
    RewardPanelKit::Show(closeBtn, false);
    eng::Events::Emit("unlock.saved", {{"games", ids}});
    if (completeCallback) {
        // Copied because the callback may change completeCallback while it runs.
        auto fn = completeCallback;
        fn();
    }
}
