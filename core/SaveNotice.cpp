/*
 * Show fills the label, switches the panel on and sets a deadline on the engine clock; Update
 * switches the panel off once that deadline has passed.
 */
#include "core/SaveNotice.h"

#include "engine/core/Clock.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"

QUORREL_COMPONENT(SaveNotice);

void SaveNotice::bind(eng::Binder& b) {
    b.ref("panel", panel);
    b.ref("label", label);
    b.value("seconds", seconds);
}

void SaveNotice::Show(const std::string& why) {
    text_ = "Your progress is kept while you play and saved again at the next chance (" + why + ").";
    if (label) label->SetText(text_);
    if (panel) panel->SetActive(true);
    // Calling Show again while the banner is up restarts the full wait.
    hideAt_ = eng::Time::time() + seconds;
}

void SaveNotice::Update() {
    if (!showing()) return;
    if (eng::Time::time() >= hideAt_) {
        panel->SetActive(false);
        return;
    }
    // Over a scene that loaded after it too.
    if (world() && !obj().parent()) world()->DrawRootLast(&obj());
}

// Update relies on the null test here before it uses panel.
bool SaveNotice::showing() const { return panel && panel->activeSelf(); }
