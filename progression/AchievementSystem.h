#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/AchievementDatabase.h"
#include "core/Data.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "presentation/MenuScreens.h"

namespace eng {
class Button;
class Text;
}  // namespace eng
class GameManager;
class SaveManager;

// The achievements page: six lifetime counts, each climbing a ladder of levels with a trophy and a
// reward per level. The save manager does the counting (from player level 12); levels complete
// and their rewards are banked only while the page has been opened in this menu scene.
class AchievementSystem : public eng::Component {
public:
    static constexpr SmallWindow kHelpWindow = SmallWindow::HelpText;

    eng::Object* alertImage = nullptr;
    bool locks = true;
    bool display = false;
    SaveManager* saveManager = nullptr;
    GameManager* gameManager = nullptr;
    AchievementDatabase* achievementDatabase = nullptr;
    std::vector<std::shared_ptr<AchievementData>>* achievementDataList = nullptr;
    // One row per definition, in definition order; each has the children TX_Current, TX_Target,
    // IMG_Trophy, IMG_Bar and BTN_Help (and, for the look, TX_Name, TX_Level, IMG_Reward, TX_Reward).
    std::vector<eng::Object*> achievementList;
    eng::Button* closeButton = nullptr;
    eng::Text* helpInfo = nullptr;
    std::function<void(SmallWindow)> openHelpMenu;
    std::function<void()> closeHelpMenu;

    // Look only: the help window's title.
    eng::Text* helpTitle = nullptr;

    bool Display() const { return display; }
    void SetDisplay(bool _display) { display = _display; }

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitAchievement();
    bool CheckAchievement(int _index, const AchievementRecord& _newRecord) const;
    void CalculateLevel(const AchievementData& _data, AchievementRecord& _newRecord);
    void DisplayAchievement(int _index, float _amount, const AchievementData& _data, int _level, bool _complete);
    std::string BonusType(const AchievementLevel& _data) const;
    void ShowHelpMenu(const std::string& _info, const std::string& _bonus);
    void BackTrigger();

    bool alertShown() const;
    bool helpOpen() const { return helpOpen_; }

private:
    void TakeServices();
    const AchievementData* Definition(int _index) const;

    bool helpOpen_ = false;
};
