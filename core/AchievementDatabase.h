#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/scene/Component.h"

// One level of an achievement's ladder.
struct AchievementLevel {
    float Goal = 0;         // progress needed to complete the level
    eng::Picture trophy;    // shown while this level is the current one
    int32_t rewardId = 0;   // reward kind: 0 experience, 1 points, 2 coins, 3 to 9 fragment kinds
    int32_t reward = 0;
};

// The authored definition of one achievement (content/data/Achievement/*.json).
struct AchievementData {
    std::string id;  // "A1" to "A6"
    std::string name;
    std::string info;
    std::vector<AchievementLevel> achievementList;  // level L is entry L - 1

    std::string file;
};

struct AchievementDefinitions {
    std::vector<std::shared_ptr<AchievementData>> items;  // in file-name order
    std::vector<std::string> errors;
};

// Reads and checks every achievement definition under a resource path ("Data/Achievement").
// A definition with any error is reported and left out.
AchievementDefinitions LoadAchievementDefinitions(const std::string& resourcePath);

// The achievement definitions, held by the session manager.
class AchievementDatabase : public eng::Component {
public:
    std::vector<std::shared_ptr<AchievementData>> achievementDataList;
    std::string path = "Data/Achievement";
    std::vector<std::string> loadErrors;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Load();

    std::shared_ptr<AchievementData> GetAchievementData(const std::string& _id) const;
    std::vector<std::shared_ptr<AchievementData>>& GetAchievementDataList() { return achievementDataList; }

private:
    bool loaded_ = false;
};
