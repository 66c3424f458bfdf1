/*
 * Picks the game that follows in normal mode. Choose takes the list from Candidates, which walks
 * the unlock records and keeps those that CanLoad accepts, then draws one that differs from the
 * current game.
 */
#include "play/NextGame.h"

#include <algorithm>

#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Registry.h"

namespace NextGame {

bool CanLoad(const GameData& data) {
    if (data.gamePrefab.layout.empty() || !eng::ComponentRegistry::Has(data.type)) return false;
    return eng::Layout::Get(data.gamePrefab.layout) != nullptr;
}

std::vector<uint16_t> Candidates(const GameManager& gm, const SaveManager& sm) {
    std::vector<uint16_t> ids;
    if (!gm.gameDatabase || !sm.playerData || !sm.playerData->unlockGame) return ids;
    for (const auto& record : *sm.playerData->unlockGame) {
        // Checked before the narrowing cast, as an id of 65536 would otherwise wrap to 0 and pass
        // for another game.
        if (!record || record->id < 0 || record->id > 0xFFFF) continue;
        uint16_t id = uint16_t(record->id);
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        auto data = gm.gameDatabase->GetGameData(id);
        if (data && CanLoad(*data)) ids.push_back(id);
    }
    return ids;
}

uint16_t Choose(const GameManager& gm, const SaveManager& sm, uint16_t current) {
    std::vector<uint16_t> others = Candidates(gm, sm);
    std::erase(others, current);
    // Also keeps the draw below from indexing an empty list.
    if (others.empty()) return current;
    return others[size_t(eng::Random::Global().Range(0, int(others.size())))];
}

}  // namespace NextGame
