/*
 * Turns the spinner and moves the dots by the time passed since the last frame. Awake notes where
 * each dot rests, and Update sets heights from there, so hops do not add up.
 */
#include "menu/LoadingCover.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/scene/Registry.h"

QUORREL_COMPONENT(LoadingCover);

void LoadingCover::bind(eng::Binder& b) {
    b.ref("spinner", spinner);
    b.refs("dots", dots);
    b.value("spinSpeed", spinSpeed);
    b.value("hopHeight", hopHeight);
    b.value("hopPeriod", hopPeriod);
}

void LoadingCover::Awake() {
    restY_.clear();
    for (auto* d : dots) restY_.push_back(d ? d->rect().anchoredPosition.y : 0.f);
}

void LoadingCover::Update() {
    float dt = eng::Time::deltaTime();
    t_ += dt;
    if (spinner) spinner->rect().localRotation = std::fmod(spinner->rect().localRotation + spinSpeed * dt, 360.f);
    const float n = float(dots.size());
    for (size_t i = 0; i < dots.size(); ++i) {
        if (!dots[i]) continue;
        // Each dot hops during its own slice of the period.
        float phase = std::fmod(t_ / hopPeriod - float(i) / n + 1.f, 1.f);
        // The hop is half a sine wave over the first 35 percent of the phase; with three dots and
        // a 0.9 second round, dot 1 starts at 0.3 seconds.
        float hop = phase < 0.35f ? std::sin(phase / 0.35f * 3.14159265f) : 0.f;
        dots[i]->rect().anchoredPosition.y = restY_[i] + hop * hopHeight;
    }
}
