#pragma once
#include <cstdint>

// Where a run stands; the session keeps it across the scenes. Stored as a byte.
enum class GameState : uint8_t {
    NotPlaying = 0,  // menu, loading, count-in
    Playing = 1,
    Ending = 2,      // the end banner and the end bonus
    Result = 3,      // the result page is ready for a choice
};
