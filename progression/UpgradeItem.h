#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/Data.h"
#include "core/UpgradeDatabase.h"
#include "engine/scene/Binder.h"
#include "engine/ui/Widgets.h"

namespace eng {
class Animator;
}  // namespace eng
class AudioManager;
class GameManager;

// A part button of an upgrade row. While it is not interactable it shows its disabled picture,
// and a tap on it is not lost: it goes to onRefused, so the page can say why nothing was paid.
class UpgradePartButton : public eng::Button {
public:
    eng::Event onRefused;

    void Awake() override;
    void OnPointerClick(const eng::PointerEvent& e) override;
    void SetInteractable(bool on);

private:
    eng::Picture enabledPicture_;
    bool captured_ = false;
};

// One row of the upgrades page: icon, level, bar and the two parts that take points or fragments.
class UpgradeItem : public eng::Component {
public:
    eng::Button* upgradeHelp = nullptr;
    eng::Image* upgradeIcon = nullptr;
    eng::Text* upgradeLevel = nullptr;
    eng::Image* upgradeBar = nullptr;
    std::array<eng::Text*, 2> upgradeFragmentAmount{};  // units paid into each part
    std::array<eng::Text*, 2> upgradeFragmentTotal{};   // units each part needs
    std::array<eng::Image*, 2> upgradeFragmentIcon{};
    std::array<eng::Button*, 2> upgradePart{};
    eng::Animator* animLevelUp = nullptr;
    GameManager* gameManager = nullptr;
    AudioManager* audioManager = nullptr;
    std::shared_ptr<UpgradeData> upgradeData;
    std::function<void()> itemLevelUp;

    // Look only: the upgrade's name and what its current level gives.
    eng::Text* upgradeTitle = nullptr;
    eng::Text* upgradeBonus = nullptr;

    void bind(eng::Binder& b) override;
    void Awake() override;

    void Init(std::shared_ptr<UpgradeData> _data, std::shared_ptr<UpgradedData> _record,
              std::function<void(const std::string&, const std::string&)> _help);
    std::string BonusType() const;
    void DisplayProgress(std::shared_ptr<UpgradedData> _record, std::array<bool, 2> _haveParts);

    // What the level gives, as the help text and the row show it: "110% PTS GET", "1.5 SEC".
    std::string BonusText(int _level) const;
    // Units a part needs at a level; 0 when the definition has no entry there.
    int32_t PartAmount(int _part, int _level) const;
    // How full a part is at the record's level, 0 to 1 (1 at the top level).
    float PartFill(const UpgradedData& _record, int _part) const;

    // A number in its shortest form: 110, 1.5, 0.25.
    static std::string ShortNumber(float value);

private:
    std::weak_ptr<UpgradedData> record_;
    std::function<void(const std::string&, const std::string&)> help_;
};
