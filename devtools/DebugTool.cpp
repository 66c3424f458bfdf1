/*
 * Applies code words typed into a text field to the save manager's record. Opening the menu shows
 * the field and hooks its end-of-edit event, which leads to CheckInput. That runs the matching
 * effect, saves and reloads the menu scene, and it does the last two even when no word matched.
 * Without a save record it stops before changing anything.
 */
#include "devtools/DebugTool.h"

#include <vector>

#include "core/Data.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/storage/Storage.h"

QUORREL_COMPONENT(DebugTool);

namespace {
// The most that Discard will read of a save file, 64 MiB.
constexpr size_t kSaveFileLimit = 64 * 1024 * 1024;
}

void DebugTool::bind(eng::Binder& b) {
    b.ref("OpenMenuBtn", OpenMenuBtn);
    b.ref("password", password);
    b.ref("menuPanel", menuPanel);
    b.ref("closeButton", closeButton);
}

void DebugTool::Awake() {
    saveManager = SaveManager::Instance();
    if (OpenMenuBtn) OpenMenuBtn->onClick.AddListener([this] { ShowPasswordMenu(); });
    if (closeButton) closeButton->onClick.AddListener([this] { CloseMenu(); });
}

void DebugTool::ShowPasswordMenu() {
    if (!password) return;
    // The field lives in the panel; both show.
    for (eng::Object* o = &password->obj(); o && o != &obj(); o = o->parent()) o->SetActive(true);
    // Opening the menu again must not add a second listener, or one "zephyr" would grant its
    // 500000 points twice.
    password->onEndEdit.RemoveAllListeners();
    password->onEndEdit.AddListener([this](const std::string& text) { CheckInput(text); });
}

void DebugTool::CheckInput(const std::string& _input) {
    // Awake may have run before there was a save manager, so it is looked up again.
    if (!saveManager) saveManager = SaveManager::Instance();
    if (!saveManager || !saveManager->playerData) {
        eng::Log::Error("developer menu: there is no save record yet");
        return;
    }
    // Cleared first so that an unmatched word reports "" and not the word before it.
    lastCode_.clear();
    if (_input == "plumb") {
        saveManager->SetLoginGapBonus(2);
        lastCode_ = _input;
    } else if (_input == "zephyr") {
        saveManager->UpdateRewardExp(500000);
        saveManager->UpdateRewardGold(1000, true);
        saveManager->UpdateRewardPoint(500000);
        lastCode_ = _input;
    } else if (_input == "moth") {
        for (int kind = 0; kind < 7; ++kind) saveManager->UpdateRewardFragment(kind, 100);
        lastCode_ = _input;
    } else if (_input == "quilt") {
        Discard();
        lastCode_ = _input;
    } else if (_input == "wire") {
        // The colliders' outlines over every physics scene from now on, until typed again.
        eng::PhysicsWorld::SetDebugView(!eng::PhysicsWorld::debugView());
        lastCode_ = _input;
    }
    eng::Log::Info("developer menu: {}", lastCode_.empty() ? "no code word" : "code word " + lastCode_);
    eng::Events::Emit("dev.code", {{"code", lastCode_}});
    // Has to follow the effects above: Discard changes the record only in memory, and this writes
    // it out.
    saveManager->SaveData();
    if (password) {
        // The listener goes before the text is cleared and the field hidden, so neither can lead
        // back into CheckInput.
        password->onEndEdit.RemoveAllListeners();
        password->SetText("");
        password->obj().SetActive(false);
    }
    // Last: loaded at once outside a frame, the scene takes this component with it.
    if (eng::World* w = world()) w->LoadScene(kMenuScene);
}

// Copies the save file aside, then puts a new record in memory. A failed copy is logged and does
// not stop the discard.
void DebugTool::Discard() {
    if (saveManager->dataManager) {
        // The save that follows keeps the old file as the backup, but the menu saves again as it
        // rebuilds, so the discarded record is also kept where no save writes over it.
        const std::string& path = saveManager->dataManager->path;
        // The copy is taken from the file as raw bytes, so it needs no parsing, and changes not
        // yet saved are not in it.
        std::vector<uint8_t> bytes;
        if (eng::storage::Exists(path)) {
            if (auto e = eng::storage::ReadFile(path, kSaveFileLimit, bytes))
                eng::Log::Error("developer menu: the record to discard cannot be read: {}", e->ToString());
            else if (auto w = eng::storage::ReplaceFile(DiscardedPath(path), bytes, {.keepBackup = false}))
                eng::Log::Error("developer menu: the discarded record cannot be kept: {}", w->ToString());
            else
                eng::Log::Info("developer menu: the discarded record is kept at {}", DiscardedPath(path));
        }
    }
    auto fresh = SaveFile::NewRecord();
    // The save manager and its data manager both get the new record, so neither is left holding
    // the old one.
    saveManager->playerData = fresh;
    if (saveManager->dataManager) saveManager->dataManager->saveData = fresh;
}

// Hides the panel without saving or reloading; the field's listener stays until the next opening
// replaces it.
void DebugTool::CloseMenu() {
    if (menuPanel) menuPanel->SetActive(false);
}
