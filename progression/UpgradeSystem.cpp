/*
 * Runs the upgrades page: builds the rows, takes payments and keeps the save record in step.
 * InitUpgrade pairs the catalogue's definitions with saved records, repairs those records and
 * connects the rows' buttons. A tap goes through PressPart to ProcessUpgrade, which moves points
 * or fragments from the stock into the record and saves; DisplayUpgradeProgression then redraws
 * the rows, and a full row gains its level there. Stock and records belong to the save manager and
 * are reached through pointers, so InitUpgrade must run before rows can be used, while ShowAlert
 * also works earlier.
 */
#include "progression/UpgradeSystem.h"

#include <algorithm>
#include <fmt/format.h>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "presentation/MenuAnimation.h"
#include "progression/UpgradeItem.h"

QUORREL_COMPONENT(UpgradeSystem);

namespace {
constexpr int kClickSound = 19;
constexpr int kTopLevel = int(UpgradeData::kTopLevel);
// Indexed by fragment kind, which is a part id minus 3: id 3 is red and id 9 is violet.
constexpr const char* kFragmentNames[7] = {"red", "orange", "yellow", "green", "cyan", "blue", "violet"};

void Show(eng::Object* o, bool on) {
    // Skips objects already in the wanted state, so repeated redraws do not switch them again.
    if (o && o->activeSelf() != on) o->SetActive(on);
}
void Show(eng::Component* c, bool on) {
    if (c) Show(c->object(), on);
}
void Bind(eng::Button* b, std::function<void()> fn) {
    if (!b) return;
    // Replaces the listeners, because the page binds the same buttons again when it is reopened
    // and a second listener would pay twice for one tap.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(std::move(fn));
}
}  // namespace

void UpgradeSystem::bind(eng::Binder& b) {
    b.prefab("upgradeItemObject", upgradeItemObject);
    b.ref("upgradeItemPanel", upgradeItemPanel);
    b.ref("pointAmount", pointAmount);
    b.refs("fragmentAmountList", fragmentAmountList);
    b.ref("pointsIconRect", pointsIconRect);
    b.ref("closeButton", closeButton);
    b.ref("helpInfo", helpInfo);
    b.ref("alertImage", alertImage);
    b.ref("helpTitle", helpTitle);
    b.ref("noticeText", noticeText);
    b.value("rowSpacing", rowSpacing);
    b.value("rowTop", rowTop);
    b.ref("scrollContent", scrollContent);
    b.value("noticeSeconds", noticeSeconds);
}

void UpgradeSystem::Awake() {
    TakeServices();
    Show(noticeText, false);
}

void UpgradeSystem::Start() { TakeServices(); }

void UpgradeSystem::OnDestroy() {
    // Without this the manager would keep a handler that calls into a destroyed page. The static
    // instance is asked because the stored pointer would not show that the manager has gone first.
    if (GameManager::instance) GameManager::instance->callback.Remove(this);
}

// The menu may build the page before this component's own start step has run.
void UpgradeSystem::TakeServices() {
    saveManager = SaveManager::instance;
    gameManager = GameManager::instance;
    upgradeDatabase = gameManager ? gameManager->upgradeDatabase : nullptr;
}

int32_t UpgradeSystem::Points() const {
    // The stock is unsigned, so a plain cast of 3,000,000,000 would come out negative; the minimum
    // holds it at 2,147,483,647.
    return saveManager && saveManager->playerData ? int32_t(std::min<uint32_t>(saveManager->playerData->points, INT32_MAX))
                                                  : 0;
}

int32_t UpgradeSystem::Fragments(int kind) const {
    if (!saveManager || !saveManager->playerData || !saveManager->playerData->fragmentList) return 0;
    const auto& f = *saveManager->playerData->fragmentList;
    // An unknown kind counts as an empty stock, so a part that asks for it cannot be paid.
    return kind >= 0 && size_t(kind) < f.size() ? f[size_t(kind)] : 0;
}

std::shared_ptr<UpgradedData> UpgradeSystem::RecordAt(size_t i) const {
    // Looks up by position, in the order of the catalogue. Null means the list is not loaded yet
    // or has no entry there, and callers must allow for it.
    return newUpgradeList && i < newUpgradeList->size() ? (*newUpgradeList)[i] : nullptr;
}

void UpgradeSystem::InitUpgrade() {
    TakeServices();
    if (!saveManager || !saveManager->playerData || !upgradeDatabase) {
        eng::Log::Error("{}: the upgrades page needs the save record and the upgrade catalogue", obj().Path());
        return;
    }
    upgradeList = upgradeDatabase->GetUpgradeDataList();
    newUpgradeList = &saveManager->GetUpgradeList();
    DisplayFragmentList();

    for (size_t i = 0; i < upgradeList.size(); ++i) {
        const auto& def = upgradeList[i];
        if (!def) continue;
        // Records are matched to definitions by position, so an upgrade added at the end of the
        // catalogue gets a fresh record here.
        if (i >= newUpgradeList->size()) {
            saveManager->AddUpgrade(std::make_shared<UpgradedData>(def->upgradeId));
        } else if (auto& rec = (*newUpgradeList)[i]; !rec) {
            rec = std::make_shared<UpgradedData>(def->upgradeId);
        } else {
            // Older or hand-edited records: two counters, no debt, a level the table knows.
            rec->fragmentAmount.resize(2, 0);
            for (auto& paid : rec->fragmentAmount) paid = std::max(paid, 0);
            // The level indexes the amount table directly and the reward table less one, so 0 or a
            // level above kTopLevel must not reach the rows.
            rec->level = std::clamp(rec->level, 1, kTopLevel);
        }

        UpgradeItem* row = nullptr;
        // Rows from an earlier opening are kept and set up again; a new one is made only where
        // none exists.
        if (upgradeItemList.size() <= i) {
            eng::Object* made = nullptr;
            if (eng::World* w = world()) {
                // The template may be an object or a layout, and the object is used when both are
                // given.
                if (upgradeItemObject.object) made = w->Instantiate(*upgradeItemObject.object, upgradeItemPanel);
                else if (!upgradeItemObject.layout.empty()) made = w->Instantiate(upgradeItemObject.layout, upgradeItemPanel);
            }
            if (made) {
                made->SetName("Upgrade_" + def->upgradeId);
                made->SetActive(true);
                row = made->GetComponent<UpgradeItem>();
            }
            if (!row) {
                eng::Log::Error("{}: the upgrade row template has no UpgradeItem", obj().Path());
                return;
            }
            upgradeItemList.push_back(row);
        } else {
            row = upgradeItemList[i];
        }
        PlaceRow(&row->obj(), i);

        row->Init(def, RecordAt(i), [this, i](const std::string& info, const std::string& bonus) {
            if (helpTitle && i < upgradeList.size() && upgradeList[i]) helpTitle->SetText(upgradeList[i]->upgradeName);
            ShowHelpInfo(info, bonus);
        });
        // Must be in place before the redraw below, which can already raise a level if a saved
        // record has both parts full.
        row->itemLevelUp = [this] { DisplayUpgradeProgression(); };
        for (int p = 0; p < 2; ++p) {
            eng::Button* part = row->upgradePart[size_t(p)];
            Bind(part, [this, i, p] { PressPart(int(i), p); });
            // A disabled part button sends its taps to onRefused, so the reason can be shown
            // without trying a payment.
            if (auto* pb = dynamic_cast<UpgradePartButton*>(part)) {
                pb->onRefused.RemoveAllListeners();
                pb->onRefused.AddListener([this, i, p] { Refuse(int(i), p); });
            }
        }
    }
    // With rowTop 20, rowSpacing 120 and five rows the content is 620 high, enough to scroll to
    // the last row.
    if (scrollContent)
        scrollContent->rect().sizeDelta.y = rowTop + rowSpacing * float(upgradeItemList.size());

    DisplayUpgradeProgression();
    // Saved after the redraw, so repaired records and any level it gave are stored too.
    saveManager->SaveData();
}

void UpgradeSystem::PlaceRow(eng::Object* row, size_t i) {
    if (!row) return;
    // Rows run downwards, so y is negative: with rowTop 20 and rowSpacing 120 the row at index 2
    // sits at -260.
    row->rect().anchoredPosition.y = -(rowTop + rowSpacing * float(i));
}

void UpgradeSystem::PressPart(int _index, int _parts) {
    TakeServices();
    if (gameManager && gameManager->audioManager) gameManager->audioManager->PlaySound(kClickSound);
    if (_index < 0 || size_t(_index) >= upgradeItemList.size() || _parts < 0 || _parts > 1) return;
    const auto& def = upgradeItemList[size_t(_index)]->upgradeData;
    if (!def || size_t(_parts) >= def->requireItems.size()) return;
    if (CheckHavePart(def->requireItems[size_t(_parts)].id)) {
        // ProcessUpgrade only takes the payment. The redraw turns two full parts into a level and
        // refreshes the buttons of all rows, since one payment can use up stock that another row
        // also needs.
        ProcessUpgrade(_index, _parts);
        DisplayUpgradeProgression();
    } else {
        Refuse(_index, _parts);
    }
}

bool UpgradeSystem::CheckHavePart(int _id) const {
    // Id 1 is paid in points, a whole kPointUnit at a time. Ids 3 to 9 are fragments of kind 0 to
    // 6, so id 5 needs one yellow. Any other id cannot be paid.
    if (_id == 1) return Points() >= kPointUnit;
    if (_id >= 3 && _id <= 9) return Fragments(_id - 3) >= 1;
    return false;
}

// Gives the first reason that holds, or an empty text when the part can be paid. The top level and
// a full part are tested before the stock, so a lack of points or crystals is not blamed for a
// part that takes nothing more.
std::string UpgradeSystem::RefusalReason(int _index, int _parts) const {
    if (_index < 0 || size_t(_index) >= upgradeItemList.size() || _parts < 0 || _parts > 1) return "No such upgrade.";
    const UpgradeItem* row = upgradeItemList[size_t(_index)];
    const auto& def = row->upgradeData;
    if (!def || size_t(_parts) >= def->requireItems.size()) return "No such upgrade.";
    auto rec = saveManager ? saveManager->GetUpgradeData(def->upgradeId) : nullptr;
    if (!rec) return "This upgrade is not ready yet.";
    if (rec->level >= kTopLevel) return def->upgradeName + " is at its top level.";
    const int id = def->requireItems[size_t(_parts)].id;
    const int32_t need = row->PartAmount(_parts, rec->level);
    const int32_t paid = size_t(_parts) < rec->fragmentAmount.size() ? rec->fragmentAmount[size_t(_parts)] : 0;
    // A part with no amount at this level has a need of 0 and so counts as full.
    if (paid >= need) return "This part is full. Fill the other part to reach the next level.";
    if (id == 1 && Points() < kPointUnit)
        return fmt::format("Not enough points: a tap pays {} and you have {}.", kPointUnit, Points());
    if (id >= 3 && id <= 9 && Fragments(id - 3) < 1)
        return fmt::format("No {} crystal left. Win crystals in runs or buy them in the shop.", kFragmentNames[id - 3]);
    if (id < 1 || id == 2 || id > 9) return "This part cannot be paid.";
    return {};
}

void UpgradeSystem::Refuse(int _index, int _parts) {
    const std::string why = RefusalReason(_index, _parts);
    if (why.empty()) return;
    std::string id;
    // RefusalReason also answers for a bad index, so the index is checked again before the row is
    // read.
    if (_index >= 0 && size_t(_index) < upgradeItemList.size() && upgradeItemList[size_t(_index)]->upgradeData)
        id = upgradeItemList[size_t(_index)]->upgradeData->upgradeId;
    eng::Events::Emit("upgrade.refused", {{"id", id}, {"part", _parts}, {"reason", why}});
    // The menu's own note when there is a menu; the page's line otherwise.
    if (showNote) {
        showNote(why);
        return;
    }
    if (!noticeText) return;
    noticeText->SetText(why);
    Show(noticeText, true);
    if (eng::World* w = world()) {
        // Without this the timer of an earlier notice would hide the new one too soon.
        if (noticeTween_) w->tweens().Cancel(noticeTween_);
        // The text may be destroyed before the delay ends, so the timer holds a weak handle
        // instead of the pointer.
        eng::Weak<eng::Text> notice(noticeText);
        noticeTween_ = w->tweens().DelayedCall(&obj(), noticeSeconds, [notice] {
            if (auto* t = notice.get()) Show(t, false);
        }).id();
    }
}

void UpgradeSystem::ProcessUpgrade(int _index, int _parts) {
    if (!saveManager || !saveManager->playerData) return;
    if (_index < 0 || size_t(_index) >= upgradeItemList.size() || _parts < 0 || _parts > 1) return;
    UpgradeItem* row = upgradeItemList[size_t(_index)];
    const auto& def = row->upgradeData;
    if (!def || size_t(_parts) >= def->requireItems.size()) return;
    const auto& part = def->requireItems[size_t(_parts)];
    auto rec = saveManager->GetUpgradeData(def->upgradeId);
    if (!rec) return;
    // Must come before paid is taken below: that is a reference into this vector, and a later
    // resize could leave it dangling.
    rec->fragmentAmount.resize(2, 0);

    const int32_t need = row->PartAmount(_parts, rec->level);
    int32_t& paid = rec->fragmentAmount[size_t(_parts)];
    // A full part or a row at the top level takes no payment, so nothing leaves the stock.
    if (rec->level >= kTopLevel || paid >= need) return;
    // The stock is checked here as well as by the button: points are unsigned and would wrap.
    if (!CheckHavePart(part.id)) {
        Refuse(_index, _parts);
        return;
    }

    // The counter and the stock move by the same amount, kPointUnit for points and 1 for a
    // fragment. from becomes the icon the animation starts at and may stay null if the page has no
    // such icon.
    eng::Object* from = nullptr;
    if (part.id == 1) {
        paid += kPointUnit;
        saveManager->UpdatePoint(-kPointUnit);
        from = pointsIconRect;
    } else {
        const int kind = part.id - 3;
        paid += 1;
        saveManager->UpdateFragment(kind, -1);
        from = size_t(kind) < fragmentAmountList.size() && fragmentAmountList[size_t(kind)]
                   ? &fragmentAmountList[size_t(kind)]->obj()
                   : nullptr;
    }
    eng::Events::Emit("upgrade.paid", {{"id", def->upgradeId}, {"part", _parts}, {"kind", part.id},
                                       {"paid", paid}, {"need", need}, {"level", rec->level}});

    // The payment is already made here, so the page works without a MenuAnimation. The target is
    // the row's icon, or the row itself if it has none.
    if (MenuAnimation* anim = MenuAnimation::instance)
        anim->FragmentConsume(part.image, from ? MenuAnimation::WorldPosition(from) : eng::Vec2{},
                              MenuAnimation::WorldPosition(row->upgradeIcon ? &row->upgradeIcon->obj() : &row->obj()));

    if (pointAmount) pointAmount->SetText(NumberFormat::Short(saveManager->playerData->points));
    DisplayFragmentList();
    SaveUpgrade(rec);
}

void UpgradeSystem::SaveUpgrade(std::shared_ptr<UpgradedData> _upgradeItem) {
    if (!saveManager) return;
    ShowAlert();
    saveManager->UpdateUpgrade(std::move(_upgradeItem));
    saveManager->SaveData();
}

// DisplayProgress can call this method again through itemLevelUp, so one pass may run inside
// another: the inner pass redraws all rows, then the outer one goes on with the next. This ends
// because a nested pass needs a level gained, and levels stop at kTopLevel. Nothing called from
// here may add or remove rows while a pass runs.
void UpgradeSystem::DisplayUpgradeProgression() {
    for (size_t i = 0; i < upgradeItemList.size(); ++i) {
        UpgradeItem* row = upgradeItemList[i];
        const auto& def = row->upgradeData;
        std::array<bool, 2> have{false, false};
        if (def)
            for (size_t p = 0; p < 2 && p < def->requireItems.size(); ++p) have[p] = CheckHavePart(def->requireItems[p].id);
        row->DisplayProgress(RecordAt(i), have);
    }
}

// Shows the alert when at least one part below the top level is unfinished and the stock covers a
// payment for it. For example, 2 of 5 red crystals paid and 1 in stock is enough. The search stops
// at the first such part, and when locks is set the alert stays hidden.
void UpgradeSystem::ShowAlert() {
    TakeServices();
    bool show = false;
    if (!locks && upgradeDatabase) {
        // The alert may be asked for before InitUpgrade has filled the lists, so the definitions
        // and records are then fetched here.
        const auto& defs = upgradeList.empty() ? upgradeDatabase->GetUpgradeDataList() : upgradeList;
        if (!newUpgradeList && saveManager && saveManager->playerData) newUpgradeList = &saveManager->GetUpgradeList();
        for (size_t i = 0; i < defs.size() && !show; ++i) {
            auto rec = RecordAt(i);
            if (!defs[i] || !rec || rec->level > kTopLevel - 1) continue;
            for (size_t p = 0; p < 2 && p < defs[i]->requireItems.size() && !show; ++p) {
                const auto& part = defs[i]->requireItems[p];
                const int32_t paid = p < rec->fragmentAmount.size() ? rec->fragmentAmount[p] : 0;
                const int32_t need = rec->level >= 0 && size_t(rec->level) < part.amount.size() ? part.amount[size_t(rec->level)] : 0;
                if (CheckHavePart(part.id) && paid < need) show = true;
            }
        }
    }
    Show(alertImage, show);
}

void UpgradeSystem::DisplayFragmentList() {
    TakeServices();
    if (!saveManager || !saveManager->playerData) return;
    auto& data = *saveManager->playerData;
    // A record without a list gets seven zero counters, one per kind, before a pointer to the list
    // is taken.
    if (!data.fragmentList) data.fragmentList.emplace(7, 0);
    // Points into the save record itself, so it is taken again on each call in case the record has
    // been replaced.
    collectedfragments = &*data.fragmentList;
    for (size_t k = 0; k < fragmentAmountList.size() && k < collectedfragments->size(); ++k)
        if (fragmentAmountList[k]) fragmentAmountList[k]->SetText(NumberFormat::Short((*collectedfragments)[k]));
    if (pointAmount) pointAmount->SetText(NumberFormat::Short(data.points));
}

void UpgradeSystem::ShowHelpInfo(const std::string& _info, const std::string& _bonus) {
    TakeServices();
    if (gameManager && gameManager->audioManager) gameManager->audioManager->PlaySound(kClickSound);
    if (openHelpMenu) openHelpMenu(kHelpWindow);
    if (gameManager) {
        // Removed first, so that opening the help twice does not leave two handlers for this page.
        gameManager->callback.Remove(this);
        gameManager->callback.Add(this, [this] { BackTrigger(); });
    }
    Show(closeButton, true);
    // The button and the back handler share BackTrigger, so both ways of closing undo the same
    // things.
    Bind(closeButton, [this] { BackTrigger(); });
    if (helpInfo) helpInfo->SetText(_info + "\n\nBonus:\n" + _bonus);
    helpOpen_ = true;
    eng::Events::Emit("upgrade.help", {{"bonus", _bonus}});
}

void UpgradeSystem::BackTrigger() {
    // Taken out as the help closes, so a later back press is no longer caught by this page.
    if (gameManager) gameManager->callback.Remove(this);
    Show(closeButton, false);
    helpOpen_ = false;
    if (closeHelpMenu) closeHelpMenu();
}
