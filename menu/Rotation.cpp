#include "menu/Rotation.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/scene/Registry.h"

QUORREL_COMPONENT(Rotation);

void Rotation::bind(eng::Binder& b) { b.value("speed", speed); }

void Rotation::Update() {
    float& angle = obj().rect().localRotation;
    // Kept within a turn so a spin left running for hours loses no precision.
    angle = std::fmod(angle + speed * eng::Time::deltaTime(), 360.f);
}

void Rotation::OnApplicationQuit() { obj().rect().localRotation = 0; }
