#pragma once
#include <cstdint>
#include <vector>

class GameManager;
class SaveManager;
struct GameData;

// The normal-mode "next" choice of the result page.
namespace NextGame {
// Whether the run controller can load a definition: its template exists and its class is known.
bool CanLoad(const GameData& data);
// The owned games that can be loaded, once each, in the order of the save record.
std::vector<uint16_t> Candidates(const GameManager& gm, const SaveManager& sm);
// One of the candidates other than `current`, drawn uniformly from the game's random source;
// `current` itself when there is no other.
uint16_t Choose(const GameManager& gm, const SaveManager& sm, uint16_t current);
}  // namespace NextGame
