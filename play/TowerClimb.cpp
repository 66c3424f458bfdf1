#include "play/TowerClimb.h"

#include <algorithm>

#include "core/Data.h"
#include "core/GameManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "play/TowerWin.h"

namespace TowerClimb {

bool IsTopFloor(const TowerData& tower, int floor) {
    return floor >= 1 && size_t(floor) == tower.towerList.size();
}

void Conquer(TowerData& tower, GameManager* gameManager) {
    const int top = int(tower.towerList.size());
    // Every floor is cleared: the best floor is the top one, never the floor after it.
    tower.highScoreFloor = top;
    tower.highScorePoint = std::max(tower.highScorePoint, tower.currentHighScore);
    // The settlement may have recorded the total already; equal to the best is the best.
    const bool newBest = tower.currentHighScore > 0 && tower.currentHighScore == tower.highScorePoint;
    tower.currentFloor = 0;
    if (gameManager) gameManager->currentFloor = 0;
    eng::Log::Info("tower: all {} floors cleared with {} points", top, tower.currentHighScore);
    eng::Events::Emit("tower.won", {{"floors", top}, {"total", tower.currentHighScore},
                                    {"bestPoint", tower.highScorePoint}, {"newBest", newBest}});
    TowerWin::Show(top, tower.currentHighScore, tower.highScorePoint, newBest);
}

}  // namespace TowerClimb
