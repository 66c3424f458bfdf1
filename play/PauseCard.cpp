/*
 * Connects the window's focus handling to the pause card: Awake finds the run controller, hides
 * the card and registers as handler, after which WantsPause and ShowPause answer the engine.
 */
#include "play/PauseCard.h"

#include "engine/scene/Binder.h"
#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "play/ArcadeManager.h"

void PauseCard::bind(eng::Binder& b) {
    b.ref("arcade", arcade);
    b.ref("card", card);
}

void PauseCard::Awake() {
    // The run controller of the scene the card is placed in.
    if (!arcade)
        if (eng::World* w = eng::World::Current())
            if (eng::Object* o = w->Find("Canvas/Arcade")) arcade = o->GetComponent<ArcadeManager>();
    if (card) card->SetActive(false);
    // Registered by bare pointer, so OnDestroy has to withdraw it.
    eng::FocusPause::SetHandler(this);
}

void PauseCard::OnDestroy() { eng::FocusPause::ClearHandler(this); }

bool PauseCard::WantsPause() const { return arcade && arcade->State() != GameState::Result; }

void PauseCard::ShowPause(bool on) {
    if (card) card->SetActive(on);
}

QUORREL_COMPONENT(PauseCard);
