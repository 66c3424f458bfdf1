#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Data.h"
#include "core/UpgradeDatabase.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "presentation/MenuScreens.h"
#include "engine/tween/Tween.h"

namespace eng {
class Button;
class Text;
}  // namespace eng
class GameManager;
class SaveManager;
class UpgradeItem;

// The upgrades page: one row per upgrade definition, each raised level by level by paying points
// (1000 a tap) and fragments (one a tap) into its two parts. The menu unlocks it at level 4 and
// rebuilds it on every arrival; the rows are made once and reused.
class UpgradeSystem : public eng::Component {
public:
    static constexpr int kPointUnit = 1000;
    static constexpr SmallWindow kHelpWindow = SmallWindow::HelpText;

    SaveManager* saveManager = nullptr;
    GameManager* gameManager = nullptr;
    UpgradeDatabase* upgradeDatabase = nullptr;
    eng::Template upgradeItemObject;
    eng::Object* upgradeItemPanel = nullptr;
    eng::Text* pointAmount = nullptr;
    std::vector<eng::Text*> fragmentAmountList;  // one per fragment kind, 0 to 6
    std::vector<int32_t>* collectedfragments = nullptr;  // the save record's own array
    std::vector<UpgradeItem*> upgradeItemList;
    std::vector<std::shared_ptr<UpgradeData>> upgradeList;
    RecordList<UpgradedData>* newUpgradeList = nullptr;  // the save record's own list
    eng::Object* pointsIconRect = nullptr;
    eng::Button* closeButton = nullptr;
    eng::Text* helpInfo = nullptr;
    std::function<void(SmallWindow)> openHelpMenu;
    std::function<void()> closeHelpMenu;
    // Shows a short note over the menu; without it the page says why a tap paid nothing on its own line.
    std::function<void(const std::string&)> showNote;
    eng::Object* alertImage = nullptr;
    bool locks = true;

    // Look only: the help window's title, the line that says why a tap paid nothing, the distance
    // between rows and the scroll content that must be as tall as the rows.
    eng::Text* helpTitle = nullptr;
    eng::Text* noticeText = nullptr;
    float rowSpacing = 150;
    float rowTop = 0;
    eng::Object* scrollContent = nullptr;
    float noticeSeconds = 2.5f;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitUpgrade();
    void ShowAlert();
    void DisplayFragmentList();
    void DisplayUpgradeProgression();
    bool CheckHavePart(int _id) const;
    void ProcessUpgrade(int _index, int _parts);
    void SaveUpgrade(std::shared_ptr<UpgradedData> _upgradeItem);
    void ShowHelpInfo(const std::string& _info, const std::string& _bonus);
    void BackTrigger();

    // What a tap on part _parts of row _index does: the part handler bound to its button.
    void PressPart(int _index, int _parts);
    // Why a tap on that part would pay nothing now; empty when it would pay.
    std::string RefusalReason(int _index, int _parts) const;

    // The record paired with row i (same position), or none.
    std::shared_ptr<UpgradedData> RecordAt(size_t i) const;
    bool helpOpen() const { return helpOpen_; }

private:
    void TakeServices();
    void Refuse(int _index, int _parts);
    void PlaceRow(eng::Object* row, size_t i);
    int32_t Points() const;
    int32_t Fragments(int kind) const;

    bool helpOpen_ = false;
    eng::TweenId noticeTween_ = 0;
};
