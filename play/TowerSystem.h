#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/Data.h"
#include "engine/resources/Picture.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/ui/Widgets.h"

class GameDatabase;
class GameManager;
class SaveManager;

// The tower page of the menu. A climb is 50 floors, each a mini-game drawn from the whole
// catalogue with a prize; the climb lives in the save record's tower record. The page draws the
// floors (50 at the top, 1 at the bottom), starts a new climb when there is none or its lives are
// spent, and its play button enters the climb at its current floor. The run side of a climb (the
// goal, the prize, the next floor, retries) belongs to the run controller and the mini-game base.
class TowerSystem : public eng::Component {
public:
    using TowerData = ::TowerData;
    using TowerContain = ::TowerContain;

    // One floor row, found by the children of a row object.
    class TowerInfo {
    public:
        eng::Image* towerInfoGameImage = nullptr;   // "IMG_Game"
        eng::Image* towerInfoPrizeImage = nullptr;  // "IMG_Prize"
        eng::Text* towerInfoFloorText = nullptr;    // "TX_Floor"
        eng::Weak<eng::Object> towerGameObject;
        // Optional children of our row: the game's name, the row's face, the marks of a cleared
        // floor and of the floor to play, the ring of a prize floor.
        eng::Text* nameText = nullptr;          // "TX_Name"
        eng::Image* face = nullptr;             // the row object's own image
        eng::Object* doneMark = nullptr;        // "IMG_Done"
        eng::Object* hereMark = nullptr;        // "IMG_Here"
        eng::Object* prizeRing = nullptr;       // "IMG_PrizeRing"

        explicit TowerInfo(eng::Object* row);
        void SetGame(const eng::Picture& _sprite);
        void SetPrize(const eng::Picture& _sprite);
        void SetFloor(const std::string& _floor);
        void DestroyTower();
    };

    eng::Object* towerListTranfrom = nullptr;
    eng::Template towerPrefab;
    eng::Button* towerPlayButton = nullptr;
    eng::Object* alertImage = nullptr;
    eng::Text* targetPointText = nullptr;
    eng::Text* recordHighestFloor = nullptr;
    eng::Text* recordHighScore = nullptr;
    eng::Text* recordLife = nullptr;
    SaveManager* saveManager = nullptr;
    GameManager* gameManager = nullptr;
    GameDatabase* gameDatabase = nullptr;
    std::shared_ptr<TowerData> towerData;
    std::vector<TowerInfo> towerInfoList;
    // Set false by the menu once the player reaches the tower's level. A member default rather
    // than a start step: a page shown late starts late, after the menu may have opened it.
    bool locks = true;

    // Look: the scroll area of the floors, the play button's label and the climb's own total, the
    // row height, the space below the rows in the scrolled content, and the row faces by state.
    eng::ScrollView* scrollView = nullptr;
    eng::Text* playLabel = nullptr;
    eng::Text* climbScoreText = nullptr;
    std::string playFormat = "PLAY FLOOR {}";
    float rowHeight = 104;
    float listBottomPadding = 0;
    eng::Picture rowAhead, rowCurrent, rowDone;

    void bind(eng::Binder& b) override;
    void Start() override;
    void Update() override;

    void InitTower();
    void GenerateTower(int _index, bool _haveData);
    void ConquerTower();
    void ClearTowerList();

    // How many floors a refresh redrew or dropped to mend a stored climb (0: it was whole).
    int repairedFloors() const { return repaired_; }

private:
    void TakeReferences();
    // Mends the stored climb in place; false when it cannot be continued and a new one is due.
    bool RepairClimb(TowerData& tower);
    std::shared_ptr<TowerContain> DrawFloor(int floor) const;
    int DrawGame() const;
    int DrawPrize(int floor) const;
    int RewardKinds() const;
    eng::Picture RewardPicture(int kind) const;
    void ShowRowState(TowerInfo& info, int floor) const;
    void LayoutRows();
    void ShowTexts(int bestFloor, int bestPoint);

    bool entering_ = false;
    int repaired_ = 0;
};
