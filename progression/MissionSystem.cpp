/*
 * Builds the missions page from the save record and pays out finished missions. InitMission sets
 * up the daily, progress and special missions in turn, adding what the record lacks and filling in
 * the widgets, then has CheckMissionComplete set the collect button, and saves. CollectAllRewards
 * adds up what is ready, resets or marks each mission, banks the total and calls InitMission
 * again. Both the button and the payment go by PageMissions, so a stored mission without a place
 * on the page is neither offered nor paid. The steps under InitMission use saveManager and
 * playerData unchecked and rely on the check made there.
 */
#include "progression/MissionSystem.h"

#include <algorithm>
#include <fmt/format.h>
#include <set>

#include "core/AudioManager.h"
#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "presentation/MenuAnimation.h"

QUORREL_COMPONENT(MissionSystem);

namespace {
constexpr int kCollectSound = 7;

void Show(eng::Object* o, bool on) {
    // Calls SetActive only on a real change, so a refresh doesn't switch objects that are already
    // right.
    if (o && o->activeSelf() != on) o->SetActive(on);
}
template <class T> T* Piece(eng::Object* o, std::string_view name) {
    eng::Object* p = o ? o->Find(name) : nullptr;
    return p ? p->GetComponent<T>() : nullptr;
}
// The page may be refreshed while it is hidden, before a button's own creation step has found its
// picture.
void SetButtonPicture(eng::Button* b, const eng::Picture& p) {
    // An empty picture leaves the button looking as it does now.
    if (!b || p.empty()) return;
    if (!b->targetImage) b->targetImage = b->obj().GetComponent<eng::Image>();
    b->SetNormalPicture(p);
}
void SetPieceText(eng::Object* o, std::string_view name, const std::string& text) {
    if (auto* t = Piece<eng::Text>(o, name)) t->SetText(text);
}
// Null for an id that is neither one of the progress missions nor the special one; callers must
// allow for that.
const MissionSystem::Fixed* FixedFor(const std::string& id) {
    for (const auto& f : MissionSystem::kProgress)
        if (id == f.id) return &f;
    if (id == MissionSystem::kSpecial.id) return &MissionSystem::kSpecial;
    return nullptr;
}
}  // namespace

void MissionSystem::bind(eng::Binder& b) {
    b.value("checkBoxInProgressTexture", checkBoxInProgressTexture);
    b.value("checkBoxCompleteTexture", checkBoxCompleteTexture);
    b.ref("alertImage", alertImage);
    b.ref("allTaskComplete", allTaskComplete);
    b.ref("collectAllMissionBtn", collectAllMissionBtn);
    b.refs("dMissionBtn", dMissionBtn);
    b.refs("pMissionProgress", pMissionProgress);
    b.refs("pMissionComplete", pMissionComplete);
    b.refs("sMissionComplete", sMissionComplete);
    b.ref("menuAnimation", menuAnimation);
    b.value("pointSprite", pointSprite);
    b.ref("endPos", endPos);
    b.refs("pMissionCount", pMissionCount);
    b.ref("sMissionCount", sMissionCount);
    b.ref("dailyLockedNote", dailyLockedNote);
    b.value("collectReadyPicture", collectReadyPicture);
    b.value("collectIdlePicture", collectIdlePicture);
    b.value("dailyCardPicture", dailyCardPicture);
    b.value("dailyDonePicture", dailyDonePicture);
}

void MissionSystem::Awake() { TakeServices(); }

void MissionSystem::Start() {
    TakeServices();
    if (collectAllMissionBtn) {
        // Clearing first leaves one listener, so that one tap makes one call.
        collectAllMissionBtn->onClick.RemoveAllListeners();
        collectAllMissionBtn->onClick.AddListener([this] { CollectAllRewards(); });
    }
    // The order is progress, special, daily. Null entries are kept so that the later ones don't
    // shift, since BurstStart looks points up by index.
    brustPointList.clear();
    for (auto* i : pMissionComplete) brustPointList.push_back(i ? &i->obj() : nullptr);
    for (auto* i : sMissionComplete) brustPointList.push_back(i ? &i->obj() : nullptr);
    for (auto* b : dMissionBtn) brustPointList.push_back(b ? &b->obj() : nullptr);
}

// The menu may refresh the page before this component's own start step has run.
void MissionSystem::TakeServices() {
    saveManager = SaveManager::instance;
    gameManager = GameManager::instance;
    audioManager = gameManager ? gameManager->audioManager : nullptr;
}

// The slot is the position in kProgress and also in the widget lists pMissionComplete,
// pMissionProgress and pMissionCount, so these must keep the same order. An unknown id gives -1.
int MissionSystem::ProgressSlot(const std::string& _missionId) {
    for (int k = 0; k < 6; ++k)
        if (_missionId == kProgress[k].id) return k;
    return -1;
}

// Picks the stored missions that the page has room for: as many dailies as there are buttons, in
// record order, and the first record of each known progress or special id. With three buttons and
// four stored dailies, the fourth is left out.
RecordList<MissionData> MissionSystem::PageMissions() const {
    RecordList<MissionData> out;
    if (!saveManager || !saveManager->playerData || !saveManager->playerData->mission) return out;
    std::set<std::string> seen;
    size_t dailies = 0;
    for (auto& m : *saveManager->playerData->mission) {
        if (!m) continue;
        switch (m->missionType) {
            case MissionType::Daily:
                if (dailies++ < dMissionBtn.size()) out.push_back(m);
                break;
            case MissionType::Progress:
                if (ProgressSlot(m->missionId) >= 0 && seen.insert(m->missionId).second) out.push_back(m);
                break;
            case MissionType::Special:
                if (m->missionId == kSpecial.id && seen.insert(m->missionId).second) out.push_back(m);
                break;
            default: break;
        }
    }
    return out;
}

void MissionSystem::InitMission() {
    TakeServices();
    if (!saveManager || !saveManager->playerData) {
        eng::Log::Error("{}: the missions page needs the save record", obj().Path());
        return;
    }
    // The three steps may add missions and correct their complete flags, which
    // CheckMissionComplete reads, so it has to come after them. The single save at the end stores
    // it all.
    InitDailyMission();
    InitProgressMission();
    InitSpecialMission();
    CheckMissionComplete();
    saveManager->SaveData();
}

// Lists each owned game once and drops those missing from the catalogue; without a database that
// test is skipped. Owned ids 4, 4 and 9, with 9 not in the catalogue, give just 4.
std::vector<int> MissionSystem::DrawableGames() const {
    std::vector<int> ids;
    const auto& owned = saveManager->playerData->unlockGame;
    if (!owned) return ids;
    GameDatabase* db = gameManager ? gameManager->gameDatabase : nullptr;
    for (auto& g : *owned)
        if (g && std::find(ids.begin(), ids.end(), g->id) == ids.end() && (!db || db->GetGameData(g->id)))
            ids.push_back(g->id);
    return ids;
}

void MissionSystem::DrawDaily(int _index) {
    const auto& owned = *saveManager->playerData->unlockGame;
    const std::vector<int> drawable = DrawableGames();
    const bool anyFree = std::any_of(drawable.begin(), drawable.end(), [&](int id) {
        return !saveManager->CheckMissionContainGameId(MissionType::Daily, id);
    });
    // Each daily mission needs a game of its own; owned records may repeat a game or name one the
    // catalogue no longer has, so the draw stops when no game is left instead of trying for ever.
    if (!anyFree) {
        eng::Log::Warn("missions: no game left for daily mission d{}", _index);
        return;
    }
    // Tries random owned records until one is drawable and not yet used by a daily mission. The
    // anyFree test has shown that there is such a record, so the loop comes to an end. Picking
    // among records and not among ids makes a repeated game likelier: with 4, 4 and 9 all free,
    // game 4 has two chances in three.
    for (;;) {
        const int pick = eng::Random::Global().Range(0, int(owned.size()));
        const auto& g = owned[size_t(pick)];
        if (!g || std::find(drawable.begin(), drawable.end(), g->id) == drawable.end()) continue;
        if (saveManager->CheckMissionContainGameId(MissionType::Daily, g->id)) continue;
        saveManager->AddMission(std::make_shared<MissionData>("d" + std::to_string(_index), g->id, kDailyTarget,
                                                              kDailyReward, MissionType::Daily));
        eng::Events::Emit("mission.drawn", {{"id", "d" + std::to_string(_index)}, {"game", g->id}});
        return;
    }
}

void MissionSystem::InitDailyMission() {
    // With too few games the note takes the place of the buttons, and nothing is drawn or
    // repaired.
    if (saveManager->GetTotalUnlockedGame() < kDailyGamesNeeded) {
        Show(dailyLockedNote, true);
        for (auto* b : dMissionBtn)
            if (b) Show(&b->obj(), false);
        return;
    }
    Show(dailyLockedNote, false);
    if (saveManager->CheckResetDailyMision())
        for (size_t i = 0; i < dMissionBtn.size(); ++i) DrawDaily(int(i));

    // A record with fewer daily missions than buttons (an older save, a hand-edited one) gets the
    // missing ones drawn now rather than leaving buttons without a mission.
    size_t stored = saveManager->GetMissionList(MissionType::Daily).size();
    if (stored < dMissionBtn.size()) {
        eng::Events::Emit("mission.repaired", {{"daily", stored}, {"buttons", dMissionBtn.size()}});
        // Starts at the stored count: with three buttons and one stored mission, d1 and d2 are
        // drawn. DrawDaily may run out of games, in which case the count stays short and
        // DisplayDaily hides the spare buttons.
        for (size_t i = stored; i < dMissionBtn.size(); ++i) DrawDaily(int(i));
    }
    DisplayDaily();
    saveManager->UpdateDailyMissionReset();
}

// Pairs button i with the i-th stored daily. A button whose mission is missing, or whose game
// can't be found in the database, is hidden.
void MissionSystem::DisplayDaily() {
    const auto dailies = saveManager->GetMissionList(MissionType::Daily);
    if (dailies.empty()) return;
    GameDatabase* db = gameManager ? gameManager->gameDatabase : nullptr;
    for (size_t i = 0; i < dMissionBtn.size(); ++i) {
        eng::Button* button = dMissionBtn[i];
        if (!button) continue;
        auto game = i < dailies.size() && db ? db->GetGameData(dailies[i]->gameId) : nullptr;
        Show(&button->obj(), game != nullptr);
        if (!game) continue;
        const auto& mission = dailies[i];
        // Each refresh would otherwise add another listener, and a finished mission must be left
        // with none.
        button->onClick.RemoveAllListeners();
        // With an "Icon" child the game's picture goes there and the button's own picture shows
        // whether the mission is done. Without one the button itself carries the game's picture,
        // so the card pictures further down are not applied.
        if (auto* icon = Piece<eng::Image>(&button->obj(), "Icon")) icon->SetPicture(game->image);
        else SetButtonPicture(button, game->image);

        const bool done = mission->collected || mission->complete;
        button->interactable = !done;
        if (Piece<eng::Image>(&button->obj(), "Icon")) SetButtonPicture(button, done ? dailyDonePicture : dailyCardPicture);
        if (!done) {
            // The listener keeps a copy of the id and so doesn't depend on the game data looked up
            // for this refresh.
            const uint16_t id = game->id;
            button->onClick.AddListener([this, id] {
                // Set before openGameInfo runs, so that the chosen game is already in place when
                // it is called.
                if (gameManager) gameManager->selectGame = id;
                eng::Events::Emit("mission.daily.open", {{"game", id}});
                if (openGameInfo) openGameInfo();
            });
        }
        SetPieceText(&button->obj(), "TX_Game", game->title);
        // The text asks for one more than the target: a target of 99 would read "Score 100+".
        SetPieceText(&button->obj(), "TX_Status", mission->collected  ? "Collected"
                                                  : mission->complete ? "Done!"
                                                                      : fmt::format("Score {}+", kDailyTarget + 1));
        if (auto* check = Piece<eng::Image>(&button->obj(), "IMG_Check"))
            check->SetPicture(done ? checkBoxCompleteTexture : checkBoxInProgressTexture);
    }
}

void MissionSystem::InitProgressMission() {
    auto list = saveManager->GetMissionList(MissionType::Progress);
    if (list.empty()) {
        for (const auto& f : kProgress)
            saveManager->AddMission(std::make_shared<MissionData>(f.id, -1, f.target, f.reward, MissionType::Progress));
    } else {
        // An older or hand-edited record may lack some of the six.
        for (const auto& f : kProgress)
            if (std::none_of(list.begin(), list.end(), [&](auto& m) { return m->missionId == f.id; })) {
                saveManager->AddMission(std::make_shared<MissionData>(f.id, -1, f.target, f.reward, MissionType::Progress));
                eng::Events::Emit("mission.repaired", {{"added", f.id}});
            }
    }
    // When a record repeats an id, only the first one is drawn, the same one that PageMissions
    // picks.
    std::vector<bool> drawn(6, false);
    for (auto& m : saveManager->GetMissionList(MissionType::Progress)) {
        // Collecting divides by the target; a record without one gets the mission's own.
        if (m->target == 0) m->target = FixedFor(m->missionId) ? FixedFor(m->missionId)->target : 1;
        // Worked out anew from the counts at each refresh, so a flag left over from the save or
        // from a payment doesn't last.
        m->complete = m->current >= m->target;
        const int slot = ProgressSlot(m->missionId);
        if (slot < 0 || drawn[size_t(slot)]) continue;
        drawn[size_t(slot)] = true;
        if (size_t(slot) < pMissionComplete.size() && pMissionComplete[size_t(slot)])
            pMissionComplete[size_t(slot)]->SetPicture(m->complete ? checkBoxCompleteTexture : checkBoxInProgressTexture);
        // The count may run past the target, since several rewards can gather before they are
        // collected; 25 of 10 still fills the bar just once.
        if (size_t(slot) < pMissionProgress.size() && pMissionProgress[size_t(slot)])
            pMissionProgress[size_t(slot)]->fillAmount = std::min(1.f, float(m->current) / float(m->target));
        if (size_t(slot) < pMissionCount.size() && pMissionCount[size_t(slot)])
            pMissionCount[size_t(slot)]->SetText(NumberFormat::Short(m->current) + " / " +
                                                 NumberFormat::Short(m->target));
    }
}

void MissionSystem::InitSpecialMission() {
    auto list = saveManager->GetMissionList(MissionType::Special);
    if (list.empty()) {
        saveManager->AddMission(
            std::make_shared<MissionData>(kSpecial.id, -1, kSpecial.target, kSpecial.reward, MissionType::Special));
        // Read again so that the loop below also handles the mission just added.
        list = saveManager->GetMissionList(MissionType::Special);
    }
    for (size_t i = 0; i < list.size(); ++i) {
        auto& m = list[i];
        // The count itself is the number of rewards waiting, so anything above zero is ready to
        // collect.
        m->complete = m->current != 0;
        if (i < sMissionComplete.size() && sMissionComplete[i])
            sMissionComplete[i]->SetPicture(m->complete ? checkBoxCompleteTexture : checkBoxInProgressTexture);
        // A count is written only from two upwards: 3 gives "x3", while 1 leaves the text empty.
        if (i == 0 && sMissionCount) sMissionCount->SetText(m->current > 1 ? fmt::format("x{}", m->current) : "");
    }
}

// Switches the collect button and the alert off first and on again only when a page mission is
// ready, so the early return leaves both off.
void MissionSystem::CheckMissionComplete() {
    auto setCollect = [this](bool on) {
        if (!collectAllMissionBtn) return;
        collectAllMissionBtn->interactable = on;
        SetButtonPicture(collectAllMissionBtn, on ? collectReadyPicture : collectIdlePicture);
    };
    setCollect(false);
    Show(alertImage, false);
    if (saveManager->GetTotalUnlockedGame() < kCollectGamesNeeded || locks) return;
    const auto missions = PageMissions();
    if (std::any_of(missions.begin(), missions.end(), [](auto& m) { return m->complete && !m->collected; })) {
        setCollect(true);
        Show(alertImage, true);
    }
    Show(allTaskComplete, false);
}

// Finds the widget that shows this mission, for the burst to start from. If there is none it tries
// the point at the stored index, then the collect button, and the result may still be null. A
// daily is matched by address, so the caller must pass the stored record itself and not a copy.
eng::Object* MissionSystem::BurstStart(const MissionData& _mission, size_t _storedIndex) const {
    eng::Object* at = nullptr;
    if (_mission.missionType == MissionType::Progress) {
        const int slot = ProgressSlot(_mission.missionId);
        if (slot >= 0 && size_t(slot) < pMissionComplete.size() && pMissionComplete[size_t(slot)])
            at = &pMissionComplete[size_t(slot)]->obj();
    } else if (_mission.missionType == MissionType::Special) {
        if (!sMissionComplete.empty() && sMissionComplete[0]) at = &sMissionComplete[0]->obj();
    } else if (_mission.missionType == MissionType::Daily && saveManager) {
        const auto dailies = saveManager->GetMissionList(MissionType::Daily);
        for (size_t i = 0; i < dailies.size() && i < dMissionBtn.size(); ++i)
            if (dailies[i].get() == &_mission && dMissionBtn[i]) at = &dMissionBtn[i]->obj();
    }
    if (!at && _storedIndex < brustPointList.size()) at = brustPointList[_storedIndex];
    return at ? at : (collectAllMissionBtn ? &collectAllMissionBtn->obj() : nullptr);
}

void MissionSystem::CollectAllRewards() {
    TakeServices();
    if (!saveManager || !saveManager->playerData || !saveManager->playerData->mission) return;
    const auto page = PageMissions();
    auto ready = [](const std::shared_ptr<MissionData>& m) { return m->complete && !m->collected; };
    // A second tap (or a call while nothing is ready) must not pay again or run the queue again.
    if (std::none_of(page.begin(), page.end(), ready)) return;

    if (audioManager) audioManager->PlaySound(kCollectSound);
    // Sixty-four bits, because a count times its reward can exceed 32 bits.
    uint64_t total = 0;
    nlohmann::json ids = nlohmann::json::array();
    const auto& stored = *saveManager->playerData->mission;
    // Goes through the stored list and not the page list because BurstStart needs the stored
    // index; the search in page still keeps out missions that aren't shown.
    for (size_t i = 0; i < stored.size(); ++i) {
        const auto& m = stored[i];
        if (!m || !ready(m) || std::find(page.begin(), page.end(), m) == page.end()) continue;
        switch (m->missionType) {
            case MissionType::Special:
                // Pays the reward once for each count and empties it: a count of 3 at 50 points
                // gives 150.
                total += uint64_t(m->current) * m->reward;
                m->current = 0;
                break;
            case MissionType::Progress: {
                const uint32_t target = std::max<uint32_t>(m->target, 1);
                // Pays once for each whole target reached and keeps the rest: 25 with a target of
                // 10 pays two rewards and leaves 5. The lower limit of 1 prevents a division by
                // zero.
                total += uint64_t(m->current / target) * m->reward;
                m->current %= target;
                break;
            }
            case MissionType::Daily:
                // A daily pays once; the flag stays set and keeps it from being ready again.
                m->collected = true;
                total += m->reward;
                break;
            default: break;
        }
        ids.push_back(m->missionId);
        if (menuAnimation) {
            eng::Object* from = BurstStart(*m, i);
            menuAnimation->RewardsGetBurst(3, pointSprite, MenuAnimation::WorldPosition(from),
                                           MenuAnimation::WorldPosition(endPos));
        }
    }

    if (eng::World* w = world()) {
        // Only rewardCallback waits for kRewardDelay, with rewardPending_ set in the meantime; the
        // points are banked below without waiting. Without a world the callback isn't run.
        rewardPending_ = true;
        w->tweens().DelayedCall(&obj(), kRewardDelay, [this] {
            rewardPending_ = false;
            if (rewardCallback) rewardCallback();
        });
    }
    // The cap keeps a very large total from turning negative in the 32-bit value.
    const int32_t banked = int32_t(std::min<uint64_t>(total, INT32_MAX));
    saveManager->UpdateRewardPoint(banked);
    eng::Events::Emit("mission.collected", {{"total", banked}, {"missions", ids}});
    // Progress and special missions still carry complete from before the payment. This works the
    // flags out again from the reduced counts, so the same rewards can't be collected twice, and
    // it saves the record.
    InitMission();
}
