/*
 * Turns the JSON definitions under a resource path into checked UpgradeData records and holds them
 * for lookup by id. The loader reads each definition's fields through a DefinitionReader first,
 * then checks rules that span fields, and offers the record to one UniqueDefinitions that serves
 * the whole load. The component runs the loader when it awakes, logs the errors and keeps the
 * accepted records.
 */
#include "core/UpgradeDatabase.h"

#include <map>
#include <set>

#include "core/DefinitionReader.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"

QUORREL_COMPONENT(UpgradeDatabase);

UpgradeDefinitions LoadUpgradeDefinitions(const std::string& resourcePath) {
    UpgradeDefinitions out;
    auto defs = eng::Resources::LoadDefinitions(resourcePath);
    if (!defs) {
        out.errors.push_back(defs.error);
        return out;
    }
    // Declared outside the loop so that it sees all definitions of this load, not one at a time.
    UniqueDefinitions unique;
    for (auto& def : defs.items) {
        auto u = std::make_shared<UpgradeData>();
        u->file = def.file;
        DefinitionReader r(def.value, def.file);
        r.String("upgradeId", u->upgradeId);
        r.String("upgradeName", u->upgradeName);
        r.Picture("upgradeImage", u->upgradeImage);
        r.String("upgradeInfo", u->upgradeInfo);
        r.ObjectList("requireItems", [&](DefinitionReader& part, size_t) {
            UpgradeData::UpgradeParts p;
            part.Integer("id", p.id, 0, 9);
            part.Picture("image", p.image);
            part.IntegerList("amount", p.amount, 0);
            u->requireItems.push_back(std::move(p));
        });
        r.FloatList("reward", u->reward, 0.f);
        r.RejectUnknown();

        static const std::set<std::string> ids = {"U1", "U2", "U3", "U4", "U5"};
        if (!u->upgradeId.empty() && !ids.count(u->upgradeId))
            r.Fail("upgradeId", "expected one of U1 to U5, found \"" + u->upgradeId + "\"");
        // Runs only while nothing has failed, so one bad field does not bring follow-on errors
        // from the checks below.
        if (r.ok() && u->requireItems.size() != 2)
            r.Fail("requireItems", "expected exactly 2 parts, found " + std::to_string(u->requireItems.size()));
        // The loop stops after the first part with an error, but within that part each wrong
        // amount gets its own message.
        for (size_t i = 0; r.ok() && i < u->requireItems.size(); ++i) {
            const auto& p = u->requireItems[i];
            std::string name = r.Name("requireItems", i) + ".amount";
            // Entry 0 counts towards the size though it is unused: ten entries end at index 9, the
            // amount for the last level below the top.
            if (p.amount.size() < UpgradeData::kTopLevel)
                r.Fail(name, "expected at least " + std::to_string(UpgradeData::kTopLevel) + " entries, found " +
                                 std::to_string(p.amount.size()));
            // An amount of 3000 passes, while 2500 leaves 500 and fails.
            if (p.id == 1)
                for (size_t k = 0; k < p.amount.size(); ++k)
                    if (p.amount[k] % 1000 != 0)
                        r.Fail(name + "[" + std::to_string(k) + "]",
                               "points are paid in units of 1000, found " + std::to_string(p.amount[k]));
        }
        // The count is exact here, unlike the amounts: level L reads entry L - 1, so levels 1 to
        // 10 use indices 0 to 9.
        if (r.ok() && u->reward.size() != UpgradeData::kTopLevel)
            r.Fail("reward", "expected " + std::to_string(UpgradeData::kTopLevel) + " entries (one per level), found " +
                                 std::to_string(u->reward.size()));
        // The points and experience upgrades are percentages of the run's score: below 100 would
        // take away, and a factor such as 1.1 is a slip for 110.
        if (r.ok() && (u->upgradeId == "U1" || u->upgradeId == "U2"))
            for (size_t k = 0; k < u->reward.size(); ++k)
                if (u->reward[k] < 100.f)
                    r.Fail(r.Name("reward", k), "expected a percentage of at least 100, found " +
                                                    nlohmann::json(u->reward[k]).dump());
        unique.Keep(out, r, "upgradeId", u->upgradeId, std::move(u));
    }
    return out;
}

void UpgradeDatabase::bind(eng::Binder& b) { b.value("path", path); }

// The flag keeps the result of a Load that was called before the component awoke.
void UpgradeDatabase::Awake() {
    if (!loaded_) Load();
}

// Appends to whatever the list already holds, while loadErrors is overwritten. The once-only check
// is in Awake, not here.
void UpgradeDatabase::Load() {
    loaded_ = true;
    auto defs = LoadUpgradeDefinitions(path);
    loadErrors = defs.errors;
    for (auto& e : loadErrors) eng::Log::Error("upgrades: {}", e);
    upgradeDataList.insert(upgradeDataList.end(), defs.items.begin(), defs.items.end());
}

// Searches in list order, skipping null entries, and returns null for an unknown id.
std::shared_ptr<UpgradeData> UpgradeDatabase::GetUpgradeData(const std::string& _id) const {
    for (auto& u : upgradeDataList)
        if (u && u->upgradeId == _id) return u;
    return nullptr;
}
