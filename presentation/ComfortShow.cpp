/*
 * Switches a target object on or off by one comfort preference, once in Awake and again on each
 * change. OnDestroy removes the listener because its callback holds a pointer to this component.
 */
#include "presentation/ComfortShow.h"

#include "engine/core/Log.h"
#include "engine/platform/UserConfig.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"

void ComfortShow::bind(eng::Binder& b) {
    b.ref("target", target);
    b.value("option", option);
}

void ComfortShow::Awake() {
    Apply();
    listener_ = eng::UserConfig::Current().AddListener([this](const eng::UserPrefs&) { Apply(); });
}

void ComfortShow::OnDestroy() {
    if (listener_) eng::UserConfig::Current().RemoveListener(listener_);
    listener_ = 0;
}

void ComfortShow::Apply() {
    if (!target) return;
    const eng::UserPrefs& p = eng::UserConfig::Current().prefs();
    const bool invert = !option.empty() && option[0] == '!';
    const std::string name = invert ? option.substr(1) : option;
    bool on = false;
    if (name == "buttonSymbols") on = p.buttonSymbols;
    else if (name == "reduceMotion") on = p.reduceMotion;
    else {
        eng::Log::Warn("ComfortShow: no option \"{}\"", option);
        return;
    }
    // The comparison flips the result for a leading "!": with "!reduceMotion" and the preference
    // on, true != true is false and the target is hidden.
    target->SetActive(on != invert);
}

QUORREL_COMPONENT(ComfortShow);
