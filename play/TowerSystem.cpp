/*
 * Turns the save's tower record into the fifty rows of the tower page and sends the player into
 * the current floor. InitTower is the hub: it fetches the record, decides whether the stored climb
 * can go on or a fresh one is due, has GenerateTower settle the data and row of each floor, then
 * lays out the rows, fills the texts and saves. ConquerTower works on the towerData that InitTower
 * left behind: it copies the floor into GameManager, spends a life and loads the game.
 */
#include "play/TowerSystem.h"

#include <algorithm>
#include <fmt/format.h>

#include "core/AudioManager.h"
#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "play/NextGame.h"
#include "play/RunNotice.h"
#include "play/TowerClimb.h"

QUORREL_COMPONENT(TowerSystem);

namespace {
constexpr int kClick = 19;
// The reward kinds the ledger knows: experience, points, coins and seven fragment kinds.
constexpr int kRewardKinds = 10;

// A null row, an absent child and a child without the component all give null, so a row template
// may leave parts out.
template <class T> T* ChildComponent(eng::Object* row, const char* name) {
    eng::Object* o = row ? row->Find(name) : nullptr;
    return o ? o->GetComponent<T>() : nullptr;
}
}  // namespace

// The plain pointers lead to parts of the row and are only good while it lives; towerGameObject is
// the weak handle to test first. GenerateTower builds a new TowerInfo on each refresh, even for a
// row it reuses.
TowerSystem::TowerInfo::TowerInfo(eng::Object* row) : towerGameObject(row) {
    towerInfoGameImage = ChildComponent<eng::Image>(row, "IMG_Game");
    towerInfoPrizeImage = ChildComponent<eng::Image>(row, "IMG_Prize");
    towerInfoFloorText = ChildComponent<eng::Text>(row, "TX_Floor");
    nameText = ChildComponent<eng::Text>(row, "TX_Name");
    face = row ? row->GetComponent<eng::Image>() : nullptr;
    doneMark = row ? row->Find("IMG_Done") : nullptr;
    hereMark = row ? row->Find("IMG_Here") : nullptr;
    prizeRing = row ? row->Find("IMG_PrizeRing") : nullptr;
}

void TowerSystem::TowerInfo::SetGame(const eng::Picture& _sprite) {
    if (towerInfoGameImage) towerInfoGameImage->SetPicture(_sprite);
}

void TowerSystem::TowerInfo::SetPrize(const eng::Picture& _sprite) {
    if (towerInfoPrizeImage) towerInfoPrizeImage->SetPicture(_sprite);
}

void TowerSystem::TowerInfo::SetFloor(const std::string& _floor) {
    if (towerInfoFloorText) towerInfoFloorText->SetText(_floor);
}

void TowerSystem::TowerInfo::DestroyTower() {
    if (eng::Object* o = towerGameObject.get()) o->Destroy();
}

void TowerSystem::bind(eng::Binder& b) {
    b.ref("towerListTranfrom", towerListTranfrom);
    b.prefab("towerPrefab", towerPrefab);
    b.ref("towerPlayButton", towerPlayButton);
    b.ref("alertImage", alertImage);
    b.ref("targetPointText", targetPointText);
    b.ref("recordHighestFloor", recordHighestFloor);
    b.ref("recordHighScore", recordHighScore);
    b.ref("recordLife", recordLife);
    b.ref("scrollView", scrollView);
    b.ref("playLabel", playLabel);
    b.ref("climbScoreText", climbScoreText);
    b.value("playFormat", playFormat);
    b.value("rowHeight", rowHeight);
    b.value("listBottomPadding", listBottomPadding);
    b.value("rowAhead", rowAhead);
    b.value("rowCurrent", rowCurrent);
    b.value("rowDone", rowDone);
}

void TowerSystem::Start() { TakeReferences(); }

// Fills only what is still null, so repeating it is cheap. InitTower, ConquerTower and
// ClearTowerList call it themselves because they may run before Start. The database is reached
// through the game manager, hence the order.
void TowerSystem::TakeReferences() {
    if (!saveManager) saveManager = SaveManager::Instance();
    if (!gameManager) gameManager = GameManager::Instance();
    if (!gameDatabase && gameManager) gameDatabase = gameManager->gameDatabase;
}

void TowerSystem::Update() {
    // Letters typed into a text field are not commands.
    if (eng::InputField::Focused()) return;
    if (eng::Input::GetKeyDown(eng::Key::Z)) InitTower();
    if (eng::Input::GetKeyDown(eng::Key::X)) ClearTowerList();
}

// The number of kinds follows the picture list. Below 4 the draw in DrawPrize would have no room:
// with 3 kinds it would be Range(1, 1). The fallback keeps the draw valid, and RewardPicture then
// gives empty pictures for kinds the list lacks.
int TowerSystem::RewardKinds() const {
    const int r = gameManager ? int(gameManager->rewardsSpriteList.size()) : 0;
    if (r >= 4) return r;
    eng::Log::Error("tower: {} reward pictures; drawing prizes over the {} reward kinds", r, kRewardKinds);
    return kRewardKinds;
}

eng::Picture TowerSystem::RewardPicture(int kind) const {
    if (!gameManager || kind < 0 || size_t(kind) >= gameManager->rewardsSpriteList.size()) return {};
    return gameManager->rewardsSpriteList[size_t(kind)];
}

// Draws are independent, so one game can appear on several floors of a climb. The result is 0 when
// the catalogue is empty or the drawn entry is null.
int TowerSystem::DrawGame() const {
    if (!gameDatabase || gameDatabase->gameDataList.empty()) {
        eng::Log::Error("tower: the game catalogue is empty; the floor has no game");
        return 0;
    }
    auto& list = gameDatabase->gameDataList;
    auto& entry = list[size_t(eng::Random::Global().Range(0, int(list.size())))];
    return entry ? entry->id : 0;
}

// Floors that are not a multiple of five get kind 0 without a draw. The two highest kinds are kept
// for the last two prize floors: with 10 kinds, floor 50 gives 9, floor 45 gives 8, and floors 5
// to 40 draw from 1 to 7, since the upper bound of Range is exclusive.
int TowerSystem::DrawPrize(int floor) const {
    if (floor % 5 != 0) return 0;
    const int r = RewardKinds();
    if (floor == TowerClimb::kFloors) return r - 1;
    if (floor == TowerClimb::kFloors - 5) return r - 2;
    return eng::Random::Global().Range(1, r - 2);
}

std::shared_ptr<TowerSystem::TowerContain> TowerSystem::DrawFloor(int floor) const {
    // The game is drawn in a statement of its own so that it comes before the prize. As two
    // arguments of one call, their order would be unspecified, and the same random sequence could
    // give different climbs.
    const int game = DrawGame();
    return std::make_shared<TowerContain>(game, DrawPrize(floor));
}

// Works on the stored record itself. A list of 53 floors loses the last 3 and adds 3 to repaired_;
// a list that is too short is left for GenerateTower to fill up. A false result makes InitTower
// replace the whole record, so the current floor is not corrected here.
bool TowerSystem::RepairClimb(TowerData& tower) {
    auto& list = tower.towerList;
    if (list.size() > size_t(TowerClimb::kFloors)) {
        eng::Log::Warn("tower: the climb holds {} floors; the floors above {} are dropped", list.size(), TowerClimb::kFloors);
        repaired_ += int(list.size()) - TowerClimb::kFloors;
        list.resize(size_t(TowerClimb::kFloors));
    }
    if (tower.currentFloor < 1 || tower.currentFloor > TowerClimb::kFloors) {
        eng::Log::Warn("tower: the climb stands on floor {}, which it does not have; a new climb starts", tower.currentFloor);
        return false;
    }
    return true;
}

void TowerSystem::InitTower() {
    TakeReferences();
    if (!saveManager || !saveManager->playerData) {
        eng::Log::Error("tower: there is no save record to show the climb of");
        return;
    }
    towerData = saveManager->GetTowerData();
    if (!towerData) {
        towerData = std::make_shared<TowerData>();
        saveManager->UpdateTowerData(towerData);
    }
    // Both reset here because one page can be refreshed many times: the count describes this
    // refresh alone, and the play button works again.
    repaired_ = 0;
    entering_ = false;

    // A climb cleared to its top by an earlier version stands on the floor after the last.
    if (towerData->towerList.size() == size_t(TowerClimb::kFloors) && towerData->currentFloor == TowerClimb::kFloors + 1)
        TowerClimb::Conquer(*towerData, gameManager);

    // Read after Conquer, which may just have raised the bests, and before towerData is swapped
    // for a fresh record. A stored best floor of 60 becomes 50 and a negative total becomes 0.
    const int bestFloor = std::clamp(towerData->highScoreFloor, 0, TowerClimb::kFloors);
    const int bestPoint = std::max(0, towerData->highScorePoint);
    // RepairClimb comes last so that a record with no current floor or no lives left is not mended
    // first: it is about to be replaced anyway.
    bool haveData = towerData->currentFloor != 0 && towerData->life > 0 && RepairClimb(*towerData);
    if (!haveData) {
        int level = 1;
        if (auto u5 = saveManager->GetUpgradeData("U5")) level = u5->level;
        int lives = gameManager ? int(gameManager->GetUpgradeBonus("U5", level)) : 0;
        if (lives < 1) {
            eng::Log::Error("tower: the lives upgrade gives {} lives at level {}; the climb starts with 1", lives, level);
            lives = 1;
        }
        // A new record starts with an empty floor list, which GenerateTower then fills. Only the
        // two bests carry over from the old climb.
        auto fresh = std::make_shared<TowerData>();
        fresh->life = lives;
        fresh->goal = TowerClimb::kGoal;
        fresh->currentFloor = 1;
        fresh->currentHighScore = 0;
        fresh->highScoreFloor = bestFloor;
        fresh->highScorePoint = bestPoint;
        towerData = fresh;
    }

    // The alert covers the page while locks is true, but the floors are drawn and the climb is
    // saved either way.
    if (alertImage) alertImage->SetActive(!locks);
    // The floors must go upwards from 1: GenerateTower appends missing entries to the list and
    // puts each row before its siblings, which leaves floor 50 at the top.
    for (int n = 1; n <= TowerClimb::kFloors; ++n) GenerateTower(n, haveData);
    LayoutRows();
    ShowTexts(bestFloor, bestPoint);

    if (!haveData) {
        // The fresh record is handed over only after the loop above, when its floors exist. The
        // event lists them as pairs of game and prize, floor 1 first.
        saveManager->UpdateTowerData(towerData);
        auto floors = nlohmann::json::array();
        for (auto& f : towerData->towerList) floors.push_back({f->gameId, f->gameReward});
        eng::Events::Emit("tower.started", {{"life", towerData->life}, {"goal", towerData->goal}, {"floors", floors}});
    } else if (repaired_ > 0) {
        eng::Log::Warn("tower: {} floors of the stored climb were mended", repaired_);
        eng::Events::Emit("tower.repaired", {{"floors", repaired_}});
    }

    if (towerPlayButton) {
        // Without this, each refresh would add another listener to the same button.
        towerPlayButton->onClick.RemoveAllListeners();
        towerPlayButton->onClick.AddListener([this] { ConquerTower(); });
    }
    saveManager->SaveData();
}

// Settles the floor's data first and its row second, so a climb is complete even when no row can
// be made. Floor n sits at index n - 1 in both towerList and towerInfoList.
void TowerSystem::GenerateTower(int _index, bool _haveData) {
    if (_index < 1 || !towerData) return;
    auto& list = towerData->towerList;
    const size_t at = size_t(_index - 1);
    std::shared_ptr<TowerContain> entry = at < list.size() ? list[at] : nullptr;
    if (!_haveData || !entry) {
        // Only a gap in a stored climb counts as a repair; in a fresh climb every floor is missing
        // at first. A stored list of 48 floors gets floors 49 and 50 appended and counts 2.
        if (_haveData) ++repaired_;
        entry = DrawFloor(_index);
        if (at < list.size()) list[at] = entry;
        else list.push_back(entry);
    }
    std::shared_ptr<GameData> game = gameDatabase ? gameDatabase->GetGameData(entry->gameId) : nullptr;
    // An empty catalogue is left out on purpose: the stored game number stays as it is instead of
    // being overwritten with 0.
    if (!game && gameDatabase && !gameDatabase->gameDataList.empty()) {
        // A floor naming a game the catalogue does not have (a hand-edited record) gets a new one.
        eng::Log::Warn("tower: floor {} names game {}, which there is not; it gets another", _index, entry->gameId);
        entry->gameId = DrawGame();
        game = gameDatabase->GetGameData(entry->gameId);
        ++repaired_;
    }
    if (entry->gameReward < 0 || entry->gameReward >= RewardKinds()) {
        eng::Log::Warn("tower: floor {} has prize {}, which there is not; it gets another", _index, entry->gameReward);
        entry->gameReward = DrawPrize(_index);
        ++repaired_;
    }

    // A row from an earlier refresh is used again if it still exists. The weak handle gives null
    // once the row is destroyed, and a new one is made in its place.
    eng::Object* row = at < towerInfoList.size() ? towerInfoList[at].towerGameObject.get() : nullptr;
    if (!row && towerListTranfrom && world()) {
        row = towerPrefab.object ? world()->Instantiate(*towerPrefab.object, towerListTranfrom)
                                 : world()->Instantiate(towerPrefab.layout, towerListTranfrom);
        if (row) row->SetActive(true);
        else eng::Log::Error("tower: the floor row template could not be made");
    }
    if (!row) return;
    row->SetName("TowerFloor" + std::to_string(_index));
    TowerInfo info(row);
    info.SetGame(game ? game->image : eng::Picture{});
    info.SetFloor(std::to_string(_index) + "F");
    info.SetPrize(RewardPicture(entry->gameReward));
    // The empty string matters for a reused row, which would otherwise keep the name of its former
    // game.
    if (info.nameText) info.nameText->SetText(game ? game->title : std::string());
    ShowRowState(info, _index);
    row->SetAsFirstSibling();
    if (at < towerInfoList.size()) towerInfoList[at] = info;
    else towerInfoList.push_back(info);
}

// With current floor 12, floors 1 to 11 are done, 12 is here and 13 to 50 lie ahead. Marks are set
// both ways, on and off, because a reused row may show an older state. An empty face picture
// leaves the row's own face alone.
void TowerSystem::ShowRowState(TowerInfo& info, int floor) const {
    const int current = towerData ? towerData->currentFloor : 0;
    const bool done = floor < current, here = floor == current;
    if (info.face) {
        const eng::Picture& p = done ? rowDone : here ? rowCurrent : rowAhead;
        if (!p.empty()) info.face->SetPicture(p);
    }
    if (info.doneMark) info.doneMark->SetActive(done);
    if (info.hereMark) info.hereMark->SetActive(here);
    if (info.prizeRing) info.prizeRing->SetActive(floor % 5 == 0);
}

void TowerSystem::LayoutRows() {
    if (!towerListTranfrom) return;
    // Rows stack from the top of their container down in sibling order: floor 50 first.
    const auto& rows = towerListTranfrom->children();
    // Each child of the container counts as a row. Anchor and pivot are at the top centre, so
    // positions run downwards as negative values: at a row height of 104 the first row is at 0,
    // the fiftieth at -5096, and the list is 5200 high.
    for (size_t i = 0; i < rows.size(); ++i) {
        auto& r = rows[i]->rect();
        r.anchorMin = r.anchorMax = {0.5f, 1};
        r.pivot = {0.5f, 1};
        r.anchoredPosition = {0, -rowHeight * float(i)};
    }
    auto& list = towerListTranfrom->rect();
    list.sizeDelta.y = rowHeight * float(rows.size());
    if (!scrollView || !scrollView->content) return;
    // A list placed directly in the scrolled content may start below its top edge, and that gap
    // has to be part of the height. At y -200 with 50 rows of 104 and no padding, the content
    // becomes 5400 high.
    const float top = towerListTranfrom->parent() == scrollView->content ? -list.anchoredPosition.y : 0;
    scrollView->content->rect().sizeDelta.y = top + list.sizeDelta.y + listBottomPadding;
    const int current = towerData ? towerData->currentFloor : 0;
    if (current >= 1 && size_t(current) <= towerInfoList.size())
        scrollView->ScrollTo(towerInfoList[size_t(current - 1)].towerGameObject.get());
}

// Needs towerData to be set. The bests come in as arguments because InitTower has clamped them,
// while the record of a continued climb may still hold the raw values.
void TowerSystem::ShowTexts(int bestFloor, int bestPoint) {
    if (targetPointText) targetPointText->SetText(NumberFormat::Short(towerData->goal) + " PTS");
    if (recordHighestFloor) recordHighestFloor->SetText(std::to_string(bestFloor) + "F");
    if (recordHighScore) recordHighScore->SetText(NumberFormat::Short(bestPoint));
    if (recordLife) recordLife->SetText("X" + NumberFormat::Short(towerData->life));
    if (climbScoreText) climbScoreText->SetText(NumberFormat::Short(towerData->currentHighScore));
    if (playLabel) {
        // playFormat can be set from the layout, so it is parsed at run time. A malformed pattern
        // such as "FLOOR {" throws, and the label then shows the pattern itself.
        try {
            playLabel->SetText(fmt::format(fmt::runtime(playFormat), towerData->currentFloor));
        } catch (const fmt::format_error&) {
            playLabel->SetText(playFormat);
        }
    }
}

void TowerSystem::ConquerTower() {
    TakeReferences();
    // A second tap before the play scene has loaded would spend a second life.
    if (entering_ || !towerData || !gameManager || !saveManager) return;
    AudioManager* audio = gameManager->audioManager;
    if (audio) {
        audio->Stop(AudioTypes::none);
        audio->PlaySound(kClick);
    }
    const int floor = towerData->currentFloor;
    auto& list = towerData->towerList;
    std::shared_ptr<TowerContain> entry = floor >= 1 && size_t(floor) <= list.size() ? list[size_t(floor - 1)] : nullptr;
    if (!entry) {
        eng::Log::Error("tower: there is no floor {} to enter", floor);
        return;
    }
    // A floor whose game cannot start yet costs no life: the player hears why and stays here.
    std::shared_ptr<GameData> game = gameDatabase ? gameDatabase->GetGameData(entry->gameId) : nullptr;
    // Tested before anything is changed, so a blocked floor leaves the life, the session and
    // entering_ as they were and the button can be tapped again.
    if (!game || !NextGame::CanLoad(*game)) {
        const std::string why = game ? "\"" + game->title + "\" is not ready to play yet"
                                     : "there is no game number " + std::to_string(entry->gameId);
        eng::Log::Error("tower: floor {} cannot start: {}", floor, why);
        eng::Events::Emit("tower.blocked", {{"floor", floor}, {"game", entry->gameId}, {"error", why}});
        RunNotice::Show("Floor " + std::to_string(floor) + " cannot start: " + why + ".");
        return;
    }
    entering_ = true;
    gameManager->currentFloor = floor;
    gameManager->currentHighScore = towerData->currentHighScore;
    gameManager->selectGame = uint16_t(entry->gameId);
    gameManager->gameMode = GameManager::GameMode::Tower;
    // The life is paid on entry and saved before the scene changes, so quitting during the run
    // does not give it back. When the last one is spent the record holds 0, and an InitTower that
    // finds it so starts a new climb.
    towerData->life -= 1;
    eng::Events::Emit("tower.floor", {{"floor", floor}, {"game", entry->gameId}, {"life", towerData->life},
                                      {"prize", entry->gameReward}});
    saveManager->SaveData();
    // Last: a scene loaded at once (outside a frame) takes this page with it.
    gameManager->GoToGame();
}

void TowerSystem::ClearTowerList() {
    TakeReferences();
    if (!saveManager || !saveManager->playerData) return;
    saveManager->ClearTowerData();
    // InitTower fetches the record again, so the page does not go on with the climb it was
    // holding.
    InitTower();
}
