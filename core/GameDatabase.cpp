#include "core/GameDatabase.h"

#include <map>

#include "core/DefinitionReader.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Registry.h"

QUORREL_COMPONENT(GameDatabase);

GameDefinitions LoadGameDefinitions(const std::string& resourcePath) {
    GameDefinitions out;
    auto defs = eng::Resources::LoadDefinitions(resourcePath);
    if (!defs) {
        out.errors.push_back(defs.error);
        return out;
    }
    UniqueDefinitions unique;
    for (auto& def : defs.items) {
        auto g = std::make_shared<GameData>();
        g->file = def.file;
        DefinitionReader r(def.value, def.file);
        r.Integer("id", g->id, 1);
        r.Bool("premium", g->premium);
        r.String("name", g->name);
        r.Picture("image", g->image);
        r.String("title", g->title);
        r.Integer("button", g->button, 1, 3);
        r.Integer("time", g->time, 1);
        r.Integer("bgmId", g->bgmId);
        r.String("gamePrefab", g->gamePrefab.layout);
        r.String("type", g->type);
        r.PictureList("guide", g->guide);
        r.IntegerList("goals", g->goals);
        r.IntegerList("fragment", g->fragment, 3, 9);
        r.Integer("unReq", g->unReq);
        r.RejectUnknown();
        unique.Keep(out, r, "id", std::to_string(g->id), std::move(g));
    }
    return out;
}

void GameDatabase::bind(eng::Binder& b) { b.value("path", path); }

void GameDatabase::Awake() {
    if (!loaded_) Load();
}

void GameDatabase::Load() {
    loaded_ = true;
    auto defs = LoadGameDefinitions(path);
    loadErrors = defs.errors;
    for (auto& e : loadErrors) eng::Log::Error("game catalogue: {}", e);
    gameDataList.insert(gameDataList.end(), defs.items.begin(), defs.items.end());
}

std::shared_ptr<GameData> GameDatabase::GetGameData(int id) const {
    for (auto& g : gameDataList)
        if (g && g->id == id) return g;
    return nullptr;
}

std::shared_ptr<GameData> GameDatabase::GetRandomGameData() const {
    if (gameDataList.empty()) return nullptr;
    return gameDataList[size_t(eng::Random::Global().Range(0, int(gameDataList.size())))];
}
