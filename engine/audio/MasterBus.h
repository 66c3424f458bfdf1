#pragma once

// The player's controls over the whole output, applied on the master bus (engine/audio).
namespace eng::MasterBus {

// The volume of everything, 0..1, applied before the bus's limiter.
void SetVolume(float v);
float Volume();
// Fades everything out (and back in) without touching the volume: the window is in the background.
void SetQuiet(bool on);
// Holds every voice where it is, or lets them all go on.
void PauseAll(bool on);

}  // namespace eng::MasterBus
