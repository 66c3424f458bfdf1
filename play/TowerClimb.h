#pragma once
#include <cstdint>

struct TowerData;
class GameManager;

// Rules of a tower climb that the tower page and the run side share.
namespace TowerClimb {

inline constexpr int kFloors = 50;
inline constexpr int kGoal = 800;

// Whether `floor` is the top floor of the climb (the last entry of its floor list).
bool IsTopFloor(const TowerData& tower, int floor);

// The climb was cleared to its top floor: the best floor and best total are recorded, the climb
// ends (no floor to play next; the tower page starts a new climb on its next refresh) and the
// celebration is shown in the menu. The session's floor is reset with it.
void Conquer(TowerData& tower, GameManager* gameManager);

}  // namespace TowerClimb
