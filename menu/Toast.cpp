/*
 * Shows a note by starting two tweens on the group's alpha at once: one in, and a delayed one out.
 */
#include "menu/Toast.h"

#include "engine/core/Events.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Widgets.h"

QUORREL_COMPONENT(Toast);

void Toast::bind(eng::Binder& b) {
    b.ref("label", label);
    b.ref("group", group);
    b.value("seconds", seconds);
}

void Toast::Awake() {
    if (!group) group = obj().GetComponent<eng::CanvasGroup>();
    if (group) group->alpha = 0;
}

bool Toast::showing() const { return group && group->alpha > 0; }

void Toast::Show(const std::string& text) {
    if (label) label->SetText(text);
    eng::Events::Emit("toast", {{"text", text}});
    // Without a group there is nothing to fade, but the text and the event have already gone out.
    if (!group || !world()) return;
    auto& tweens = world()->tweens();
    tweens.Cancel(fade_);
    // Otherwise the previous note's fade-out would hide the new one early.
    tweens.Cancel(hide_);
    eng::CanvasGroup* g = group;
    fade_ = tweens.Property(&obj(), [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.f, 0.15f).id();
    // The delay counts from Show: at 2.2 seconds the fade starts, and by 2.5 the note is gone.
    hide_ = tweens.Property(&obj(), [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 0.f, 0.3f)
                .Delay(seconds)
                .id();
}
