#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/scene/Component.h"

// The authored definition of one upgrade (content/data/Upgrade/*.json).
struct UpgradeData {
    struct UpgradeParts {
        int32_t id = 0;               // reward kind the part takes: 1 points, 3 to 9 fragment kinds
        eng::Picture image;
        std::vector<int32_t> amount;  // units needed, by the upgrade's current level (entry 0 unused)
    };

    static constexpr size_t kTopLevel = 10;

    std::string upgradeId;            // "U1" to "U5"
    std::string upgradeName;
    eng::Picture upgradeImage;
    std::string upgradeInfo;
    std::vector<UpgradeParts> requireItems;  // exactly two
    std::vector<float> reward;        // bonus at level L is entry L - 1; kTopLevel entries

    std::string file;
};

struct UpgradeDefinitions {
    std::vector<std::shared_ptr<UpgradeData>> items;  // in file-name order, which is the row order
    std::vector<std::string> errors;
};

// Reads and checks every upgrade definition under a resource path ("Data/Upgrade"): the ids,
// two parts with at least kTopLevel amounts each (points in whole thousands), kTopLevel rewards,
// percentages for "U1" and "U2". A definition with any error is reported and left out.
UpgradeDefinitions LoadUpgradeDefinitions(const std::string& resourcePath);

// The upgrade definitions, held by the session manager.
class UpgradeDatabase : public eng::Component {
public:
    std::vector<std::shared_ptr<UpgradeData>> upgradeDataList;
    std::string path = "Data/Upgrade";
    std::vector<std::string> loadErrors;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Load();

    std::shared_ptr<UpgradeData> GetUpgradeData(const std::string& _id) const;
    std::vector<std::shared_ptr<UpgradeData>>& GetUpgradeDataList() { return upgradeDataList; }

private:
    bool loaded_ = false;
};
