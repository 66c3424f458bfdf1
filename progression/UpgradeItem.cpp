/*
 * Draws one upgrade row and turns two full parts into a new level. Init attaches a definition and
 * its saved record; DisplayProgress then works out how full each part is, switches the part
 * buttons and raises the level when both are full. Drawing therefore also changes the record, and
 * through itemLevelUp it can lead to a redraw of this same row while the first call is still
 * running. Payment happens outside: a part button only reports a tap, as onClick or onRefused.
 */
#include "progression/UpgradeItem.h"

#include <algorithm>
#include <fmt/format.h>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "engine/anim/Animator.h"
#include "engine/core/Events.h"
#include "engine/scene/Registry.h"

QUORREL_COMPONENT(UpgradePartButton);
QUORREL_COMPONENT(UpgradeItem);

namespace {
constexpr int kLevelUpSound = 7;
constexpr int kTopLevel = int(UpgradeData::kTopLevel);
}  // namespace

void UpgradePartButton::Awake() {
    Button::Awake();
    // Applies the state the button already has, so one that starts disabled also shows its
    // disabled picture.
    SetInteractable(interactable);
}

void UpgradePartButton::OnPointerClick(const eng::PointerEvent& e) {
    // Only pointer button 0 counts; the others raise neither event.
    if (e.button != 0) return;
    if (interactable) onClick.Invoke();
    else onRefused.Invoke();
}

// Rows are made while their page may still be hidden, before the button's own creation step has
// found its picture; the picture is found here then, so the first state set already shows.
void UpgradePartButton::SetInteractable(bool on) {
    if (!targetImage) targetImage = obj().GetComponent<eng::Image>();
    // The enabled picture is taken once, before the first swap. Taken later it could be the
    // disabled picture, and the button would no longer look enabled when it is.
    if (!captured_ && targetImage) {
        enabledPicture_ = normalPicture();
        captured_ = true;
    }
    interactable = on;
    if (!disabledPicture.empty() && captured_) SetNormalPicture(on ? enabledPicture_ : disabledPicture);
}

namespace {
void EnablePart(eng::Button* b, bool on) {
    if (!b) return;
    // Setting the flag alone on an UpgradePartButton would leave its picture behind, so it goes
    // through SetInteractable.
    if (auto* part = dynamic_cast<UpgradePartButton*>(b)) part->SetInteractable(on);
    else b->interactable = on;
}
void SetText(eng::Text* t, std::string s) {
    if (t) t->SetText(std::move(s));
}
}  // namespace

void UpgradeItem::bind(eng::Binder& b) {
    b.ref("upgradeHelp", upgradeHelp);
    b.ref("upgradeIcon", upgradeIcon);
    b.ref("upgradeLevel", upgradeLevel);
    b.ref("upgradeBar", upgradeBar);
    std::vector<eng::Text*> amounts(upgradeFragmentAmount.begin(), upgradeFragmentAmount.end());
    std::vector<eng::Text*> totals(upgradeFragmentTotal.begin(), upgradeFragmentTotal.end());
    std::vector<eng::Image*> icons(upgradeFragmentIcon.begin(), upgradeFragmentIcon.end());
    std::vector<eng::Button*> parts(upgradePart.begin(), upgradePart.end());
    b.refs("upgradeFragmentAmount", amounts);
    b.refs("upgradeFragmentTotal", totals);
    b.refs("upgradeFragmentIcon", icons);
    b.refs("upgradePart", parts);
    // The binder works on vectors, so the fixed arrays go through copies and are written back only
    // when reading. A layout with fewer than two entries leaves the rest null, which the drawing
    // code checks for.
    if (b.reading()) {
        for (size_t i = 0; i < 2; ++i) {
            upgradeFragmentAmount[i] = i < amounts.size() ? amounts[i] : nullptr;
            upgradeFragmentTotal[i] = i < totals.size() ? totals[i] : nullptr;
            upgradeFragmentIcon[i] = i < icons.size() ? icons[i] : nullptr;
            upgradePart[i] = i < parts.size() ? parts[i] : nullptr;
        }
    }
    b.ref("animLevelUp", animLevelUp);
    b.ref("upgradeTitle", upgradeTitle);
    b.ref("upgradeBonus", upgradeBonus);
}

void UpgradeItem::Awake() {
    gameManager = GameManager::instance;
    audioManager = gameManager ? gameManager->audioManager : nullptr;
}

void UpgradeItem::Init(std::shared_ptr<UpgradeData> _data, std::shared_ptr<UpgradedData> _record,
                       std::function<void(const std::string&, const std::string&)> _help) {
    // Init can run before Awake on a row whose page is still hidden.
    if (!gameManager) Awake();
    upgradeData = std::move(_data);
    record_ = _record;
    help_ = std::move(_help);
    if (!upgradeData) return;
    if (upgradeIcon) upgradeIcon->SetPicture(upgradeData->upgradeImage);
    SetText(upgradeTitle, upgradeData->upgradeName);
    if (upgradeHelp) {
        // Init may run again on a reused row; without this a tap would ask for the help twice.
        upgradeHelp->onClick.RemoveAllListeners();
        upgradeHelp->onClick.AddListener([this] {
            // The level is read at the tap, not at Init, so the help gives the current bonus.
            // Level 1 stands in if the record is gone.
            auto rec = record_.lock();
            if (!upgradeData || !help_) return;
            help_(upgradeData->upgradeInfo, BonusText(rec ? rec->level : 1));
        });
    }
}

std::string UpgradeItem::BonusType() const {
    if (!upgradeData) return {};
    const std::string& id = upgradeData->upgradeId;
    if (id == "U1") return "% PTS GET";
    if (id == "U2") return "% EXP GET";
    if (id == "U3") return " COINS";
    if (id == "U4") return " SEC";
    if (id == "U5") return " LIFE";
    return {};
}

std::string UpgradeItem::ShortNumber(float value) {
    // Six significant digits are more than any authored bonus has, and drop float noise.
    std::string s = fmt::format("{:.6g}", value);
    // A negative zero would otherwise be shown with its sign.
    return s == "-0" ? "0" : s;
}

std::string UpgradeItem::BonusText(int _level) const {
    // Rewards are listed from level 1, so level 2 reads reward[1]. A level outside the table gives
    // a zero with its unit, such as "0 COINS".
    if (!upgradeData || _level < 1 || size_t(_level) > upgradeData->reward.size()) return "0" + BonusType();
    return ShortNumber(upgradeData->reward[size_t(_level - 1)]) + BonusType();
}

int32_t UpgradeItem::PartAmount(int _part, int _level) const {
    if (!upgradeData || _part < 0 || size_t(_part) >= upgradeData->requireItems.size()) return 0;
    const auto& amount = upgradeData->requireItems[size_t(_part)].amount;
    if (_level < 0 || size_t(_level) >= amount.size()) return 0;
    // Indexed by the level itself, not level - 1: at level 2 the price of reaching level 3 is
    // amount[2].
    return amount[size_t(_level)];
}

float UpgradeItem::PartFill(const UpgradedData& _record, int _part) const {
    if (_record.level >= kTopLevel) return 1;
    const int32_t need = PartAmount(_part, _record.level);
    const int32_t paid = size_t(_part) < _record.fragmentAmount.size() ? _record.fragmentAmount[size_t(_part)] : 0;
    // A part that needs nothing is full; a hand-edited record that holds more than the part needs
    // counts as full rather than as more than full.
    if (need <= 0) return 1;
    return std::clamp(float(paid) / float(need), 0.f, 1.f);
}

void UpgradeItem::DisplayProgress(std::shared_ptr<UpgradedData> _record, std::array<bool, 2> _haveParts) {
    if (!_record || !upgradeData) return;
    if (_record->fragmentAmount.size() < 2) _record->fragmentAmount.resize(2, 0);

    const bool top = _record->level >= kTopLevel;
    const float fill0 = PartFill(*_record, 0);
    const float fill1 = PartFill(*_record, 1);
    // With 50 of 100 and 3 of 4 paid this is (0.5 + 0.75) / 2 = 0.625, and it is 1 only when both
    // parts are full. At the top level both fills are 1, so without the zero the level would rise
    // past the top.
    float rowFill = top ? 0.f : (fill0 + fill1) * 0.5f;

    EnablePart(upgradePart[0], fill0 != 1.f && _haveParts[0]);
    EnablePart(upgradePart[1], fill1 != 1.f && _haveParts[1]);

    if (rowFill == 1.f) {
        // The level is raised and the counters cleared before itemLevelUp, because that redraw
        // enters this method again for the same row. A record still full at that point would gain
        // another level on each entry.
        _record->level += 1;
        if (audioManager) audioManager->PlaySound(kLevelUpSound);
        if (animLevelUp) animLevelUp->SetTrigger("Level_Up");
        _record->fragmentAmount[0] = 0;
        _record->fragmentAmount[1] = 0;
        if (size_t(_record->level) == upgradeData->reward.size()) {
            EnablePart(upgradePart[0], false);
            EnablePart(upgradePart[1], false);
        }
        eng::Events::Emit("upgrade.bought", {{"id", upgradeData->upgradeId}, {"level", _record->level}});
        // Redraws every row, this one with its new level too.
        if (itemLevelUp) itemLevelUp();
        rowFill = 0;
    }

    // Read again here because the level may have risen above.
    const int level = _record->level;
    const bool atTop = level >= kTopLevel;
    SetText(upgradeLevel, fmt::format("{:02d}", level));
    SetText(upgradeBonus, BonusText(level));
    for (int p = 0; p < 2; ++p) {
        if (atTop) {
            SetText(upgradeFragmentTotal[size_t(p)], "-");
            SetText(upgradeFragmentAmount[size_t(p)], "-");
        } else {
            SetText(upgradeFragmentTotal[size_t(p)], NumberFormat::Short(PartAmount(p, level)));
            SetText(upgradeFragmentAmount[size_t(p)],
                    NumberFormat::Short(_record->fragmentAmount[size_t(p)]));
        }
        if (upgradeFragmentIcon[size_t(p)] && size_t(p) < upgradeData->requireItems.size())
            upgradeFragmentIcon[size_t(p)]->SetPicture(upgradeData->requireItems[size_t(p)].image);
    }
    // rowFill is 0 at the top level, so the full bar is set separately.
    if (upgradeBar) upgradeBar->fillAmount = atTop ? 1.f : rowFill;
}
