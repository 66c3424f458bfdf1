/*
 * Turns the achievement definition files into shared records and finds them by id. The loader
 * collects problems in its result beside the definitions it keeps, so one bad file does not stop
 * the others. The component runs the loader once on waking, unless a load has already run, logs
 * what was reported and adds the records to the list that lookups scan.
 */
#include "core/AchievementDatabase.h"

#include <map>
#include <set>

#include "core/DefinitionReader.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"

QUORREL_COMPONENT(AchievementDatabase);

AchievementDefinitions LoadAchievementDefinitions(const std::string& resourcePath) {
    AchievementDefinitions out;
    auto defs = eng::Resources::LoadDefinitions(resourcePath);
    if (!defs) {
        out.errors.push_back(defs.error);
        return out;
    }
    UniqueDefinitions unique;
    for (auto& def : defs.items) {
        auto a = std::make_shared<AchievementData>();
        a->file = def.file;
        DefinitionReader r(def.value, def.file);
        r.String("id", a->id);
        r.String("name", a->name);
        r.String("info", a->info);
        r.ObjectList("achievementList", [&](DefinitionReader& level, size_t) {
            AchievementLevel l;
            // A goal of 0 would complete the level over and over in one call.
            level.Float("Goal", l.Goal, 1.f);
            level.Picture("trophy", l.trophy);
            level.Integer("rewardId", l.rewardId, 0, 9);
            level.Integer("reward", l.reward, 1);
            a->achievementList.push_back(std::move(l));
        });
        r.RejectUnknown();

        static const std::set<std::string> ids = {"A1", "A2", "A3", "A4", "A5", "A6"};
        if (!a->id.empty() && !ids.count(a->id)) r.Fail("id", "expected one of A1 to A6, found \"" + a->id + "\"");
        // Tested only while the file has no other error, so a level list that was already reported
        // does not draw a second message.
        if (r.ok() && a->achievementList.empty()) r.Fail("achievementList", "expected at least one level");
        unique.Keep(out, r, "id", a->id, std::move(a));
    }
    return out;
}

void AchievementDatabase::bind(eng::Binder& b) { b.value("path", path); }

void AchievementDatabase::Awake() {
    if (!loaded_) Load();
}

// The flag is set before reading, so a failed load also counts and waking does not retry it.
// Records are appended while loadErrors is replaced: a second direct call would add to the list.
void AchievementDatabase::Load() {
    loaded_ = true;
    auto defs = LoadAchievementDefinitions(path);
    loadErrors = defs.errors;
    for (auto& e : loadErrors) eng::Log::Error("achievements: {}", e);
    achievementDataList.insert(achievementDataList.end(), defs.items.begin(), defs.items.end());
}

std::shared_ptr<AchievementData> AchievementDatabase::GetAchievementData(const std::string& _id) const {
    for (auto& a : achievementDataList)
        if (a && a->id == _id) return a;
    return nullptr;
}
