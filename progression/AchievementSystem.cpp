/*
 * Walks the achievement definitions and the saved records side by side, repairing records,
 * deciding the alert and, while `display` is set, paying finished levels and redrawing rows.
 * InitAchievement drives the pass: CheckAchievement reads a record before CalculateLevel spends
 * its progress, DisplayAchievement draws what is left, and a single save ends it. A row's help
 * button leads to ShowHelpMenu, which hands the back key and the close button to BackTrigger.
 * Definition, record and row are matched by index alone, so their order must agree.
 */
#include "progression/AchievementSystem.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Widgets.h"

QUORREL_COMPONENT(AchievementSystem);

namespace {
constexpr int kClickSound = 19;

void Show(eng::Object* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

// A named object anywhere below a row, so the row's pieces may sit inside frames of their own.
eng::Object* FindBelow(eng::Object* root, std::string_view name) {
    if (!root) return nullptr;
    // The object's own lookup comes first, then each child's subtree in turn. The first match
    // wins, so a name used twice within a row yields only the first one met.
    if (eng::Object* direct = root->Find(name)) return direct;
    for (auto& ch : root->children())
        if (eng::Object* found = FindBelow(ch.get(), name)) return found;
    return nullptr;
}
template <class T> T* PieceOf(eng::Object* row, std::string_view name) {
    eng::Object* o = FindBelow(row, name);
    return o ? o->GetComponent<T>() : nullptr;
}
void SetText(eng::Object* row, std::string_view name, const std::string& text) {
    if (auto* t = PieceOf<eng::Text>(row, name)) t->SetText(text);
}

std::string RewardAmountText(const AchievementLevel& l) {
    if (l.rewardId == 2 || l.rewardId >= 3) return "+" + NumberFormat::Short(l.reward);
    return "+" + NumberFormat::Short(l.reward);
}
}  // namespace

void AchievementSystem::bind(eng::Binder& b) {
    b.ref("alertImage", alertImage);
    b.refs("achievementList", achievementList);
    b.ref("closeButton", closeButton);
    b.ref("helpInfo", helpInfo);
    b.ref("helpTitle", helpTitle);
}

void AchievementSystem::Awake() { TakeServices(); }
void AchievementSystem::Start() { TakeServices(); }

void AchievementSystem::OnDestroy() {
    // The handler added by ShowHelpMenu captures `this`, so it must leave the list before the
    // component is gone.
    if (GameManager::instance) GameManager::instance->callback.Remove(this);
}

void AchievementSystem::TakeServices() {
    // Read again at each call, because a singleton may not exist yet when Awake runs. The list
    // comes from the database and the database from the game manager, so without a manager both
    // turn null together.
    saveManager = SaveManager::instance;
    gameManager = GameManager::instance;
    achievementDatabase = gameManager ? gameManager->achievementDatabase : nullptr;
    achievementDataList = achievementDatabase ? &achievementDatabase->GetAchievementDataList() : nullptr;
}

const AchievementData* AchievementSystem::Definition(int _index) const {
    if (!achievementDataList || _index < 0 || size_t(_index) >= achievementDataList->size()) return nullptr;
    return (*achievementDataList)[size_t(_index)].get();
}

bool AchievementSystem::alertShown() const { return alertImage && alertImage->activeSelf(); }

void AchievementSystem::InitAchievement() {
    TakeServices();
    if (!saveManager || !saveManager->playerData || !achievementDataList) {
        eng::Log::Error("{}: the achievements page needs the save record and the achievement catalogue", obj().Path());
        return;
    }
    auto& records = saveManager->GetAchievementRecordList();
    bool alertFound = false;
    for (size_t i = 0; i < achievementDataList->size(); ++i) {
        const AchievementData* def = (*achievementDataList)[i].get();
        if (!def) continue;
        // A definition the save does not know yet gets a fresh record. The lookup of `records[i]`
        // below relies on AddAchievement appending to the same list that `records` refers to.
        if (i >= records.size()) {
            saveManager->AddAchievement(std::make_shared<AchievementRecord>(def->id));
        } else if (!records[i]) {
            records[i] = std::make_shared<AchievementRecord>(def->id);
        }
        AchievementRecord& rec = *records[i];
        // Older or hand-edited records: a level the ladder knows (past its end means done) and a
        // progress that is a number.
        if (!std::isfinite(rec.progress)) rec.progress = 0;
        if (rec.level < 1) rec.level = 1;
        if (!rec.complete && size_t(rec.level) > def->achievementList.size()) rec.complete = true;

        // The first finished level settles the alert and later entries leave it alone. The test
        // must come before CalculateLevel, which subtracts the goal from the progress it looks at.
        // `locks` keeps the alert off whatever the progress.
        if (!alertFound) {
            alertFound = CheckAchievement(int(i), rec) && !locks;
            Show(alertImage, alertFound);
        }
        if (display) {
            CalculateLevel(*def, rec);
            // The level is read after CalculateLevel may have raised it, and goes in minus 1
            // because DisplayAchievement counts from 0.
            DisplayAchievement(int(i), rec.progress, *def, rec.level - 1, rec.complete);
        }
    }
    // With no definitions the loop never runs, so an alert left on is put out here.
    if (achievementDataList->empty()) Show(alertImage, false);
    saveManager->SaveData();
}

bool AchievementSystem::CheckAchievement(int _index, const AchievementRecord& _newRecord) const {
    if (_newRecord.complete) return false;
    const AchievementData* def = Definition(_index);
    if (!def || _newRecord.level < 1 || size_t(_newRecord.level) > def->achievementList.size()) return false;
    return _newRecord.progress > def->achievementList[size_t(_newRecord.level - 1)].Goal;
}

// Turns progress into levels and carries the surplus over. With goals 10 and 20, a record at level
// 1 with progress 35 pays level 1 and keeps 25, pays level 2 and keeps 5, then ends complete at
// level 3, one past the ladder. Nothing is saved here; the caller has to do it.
void AchievementSystem::CalculateLevel(const AchievementData& _data, AchievementRecord& _newRecord) {
    const size_t levels = _data.achievementList.size();
    while (!_newRecord.complete) {
        if (_newRecord.level < 1 || size_t(_newRecord.level) > levels) {
            // A level past the end of a ladder means it is finished. With an empty ladder or a
            // level below 1 nothing is finished, so the level returns to 1. Leaving the loop
            // either way keeps the index below in range.
            _newRecord.complete = levels > 0 && _newRecord.level >= 1;
            if (!_newRecord.complete) _newRecord.level = 1;
            break;
        }
        const AchievementLevel& l = _data.achievementList[size_t(_newRecord.level - 1)];
        if (_newRecord.progress < l.Goal) break;
        if (size_t(_newRecord.level) >= levels) _newRecord.complete = true;
        if (saveManager) saveManager->UpdateAdsBonus(l.rewardId, l.reward, false);
        // Sent before the level is raised, so listeners get the level just finished, while
        // `complete` already says whether it was the last.
        eng::Events::Emit("achievement.level", {{"id", _data.id}, {"level", _newRecord.level}, {"rewardId", l.rewardId},
                                                {"reward", l.reward}, {"complete", _newRecord.complete}});
        _newRecord.progress -= l.Goal;
        _newRecord.level += 1;
    }
}

void AchievementSystem::DisplayAchievement(int _index, float _amount, const AchievementData& _data, int _level,
                                           bool _complete) {
    if (_index < 0 || size_t(_index) >= achievementList.size() || !achievementList[size_t(_index)]) {
        eng::Log::Warn("{}: no row for achievement {}", obj().Path(), _data.id);
        return;
    }
    if (_data.achievementList.empty()) return;
    eng::Object* row = achievementList[size_t(_index)];
    const size_t levels = _data.achievementList.size();
    // A finished ladder shows its last trophy. Otherwise the index is held between 0 and levels -
    // 1, which is why an empty ladder is turned away above.
    const AchievementLevel& l = _complete ? _data.achievementList.back()
                                          : _data.achievementList[std::clamp<size_t>(size_t(std::max(_level, 0)), 0, levels - 1)];
    auto* bar = PieceOf<eng::Image>(row, "IMG_Bar");
    if (_complete) {
        SetText(row, "TX_Current", "MAX");
        SetText(row, "TX_Target", "MAX");
        if (bar) bar->fillAmount = 1;
    } else {
        SetText(row, "TX_Current", NumberFormat::Short(double(_amount)));
        SetText(row, "TX_Target", NumberFormat::Short(double(l.Goal)));
        // Progress 25 towards a goal of 40 fills 0.625 of the bar.
        if (bar) bar->fillAmount = std::clamp(_amount / l.Goal, 0.f, 1.f);
    }
    if (auto* trophy = PieceOf<eng::Image>(row, "IMG_Trophy")) trophy->SetPicture(l.trophy);
    if (auto* help = PieceOf<eng::Button>(row, "BTN_Help")) {
        // A row can be drawn many times, so the old listener goes first, or one tap would open the
        // help repeatedly. The strings are captured by value and do not need `_data` to live on.
        help->onClick.RemoveAllListeners();
        const std::string info = _data.info, bonus = BonusType(l), name = _data.name;
        help->onClick.AddListener([this, info, bonus, name] {
            if (helpTitle) helpTitle->SetText(name);
            ShowHelpMenu(info, bonus);
        });
    }

    SetText(row, "TX_Name", _data.name);
    SetText(row, "TX_Level", _complete ? std::string("Complete")
                                       : fmt::format("Level {} of {}", std::max(_level, 0) + 1, levels));
    if (auto* icon = PieceOf<eng::Image>(row, "IMG_Reward")) {
        const auto& sprites = gameManager ? gameManager->rewardsSpriteList : std::vector<eng::Picture>{};
        const bool known = l.rewardId >= 0 && size_t(l.rewardId) < sprites.size();
        if (known) icon->SetPicture(sprites[size_t(l.rewardId)]);
        Show(&icon->obj(), known && !_complete);
    }
    if (eng::Object* reward = FindBelow(row, "TX_Reward")) {
        if (auto* t = reward->GetComponent<eng::Text>()) t->SetText(RewardAmountText(l));
        Show(reward, !_complete);
    }
    // A finished ladder has no next prize: its chip goes too rather than stand empty.
    if (eng::Object* chip = FindBelow(row, "Reward")) Show(chip, !_complete);
}

std::string AchievementSystem::BonusType(const AchievementLevel& _data) const {
    switch (_data.rewardId) {
        case 0: return NumberFormat::Short(_data.reward) + " EXP";
        case 1: return NumberFormat::Short(_data.reward) + " Points";
        case 2: return std::to_string(_data.reward) + " Coins";
        default: return {};
    }
}

// The title is set by the row's listener just before this call, so any other caller has to fill
// `helpTitle` itself.
void AchievementSystem::ShowHelpMenu(const std::string& _info, const std::string& _bonus) {
    TakeServices();
    if (gameManager && gameManager->audioManager) gameManager->audioManager->PlaySound(kClickSound);
    if (openHelpMenu) openHelpMenu(kHelpWindow);
    if (gameManager) {
        // Removing first leaves one handler, however often help is opened before it is closed.
        gameManager->callback.Remove(this);
        gameManager->callback.Add(this, [this] { BackTrigger(); });
    }
    if (closeButton) {
        Show(&closeButton->obj(), true);
        closeButton->onClick.RemoveAllListeners();
        closeButton->onClick.AddListener([this] { BackTrigger(); });
    }
    if (helpInfo) helpInfo->SetText(_info + "\n\n" + _bonus);
    helpOpen_ = true;
    eng::Events::Emit("achievement.help", {{"bonus", _bonus}});
}

void AchievementSystem::BackTrigger() {
    if (gameManager) gameManager->callback.Remove(this);
    helpOpen_ = false;
    if (closeHelpMenu) closeHelpMenu();
}
