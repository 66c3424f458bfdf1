#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/GameData.h"
#include "engine/scene/Component.h"

// The game catalogue, on the session object. Loads every definition under `path` when created.
class GameDatabase : public eng::Component {
public:
    // Shared entries: the menu sorts this list in place, and others keep entries they took from it.
    std::vector<std::shared_ptr<GameData>> gameDataList;
    std::string path = "games";  // content/games/g<N>_<name>/game.json

    // Content errors of the last load, also written to the log.
    std::vector<std::string> loadErrors;

    void bind(eng::Binder& b) override;
    void Awake() override;
    // Appends the definitions under `path` (after any entries already in the list).
    void Load();

    std::shared_ptr<GameData> GetGameData(int id) const;
    std::vector<std::shared_ptr<GameData>>& GetGameDataList() { return gameDataList; }
    // An entry drawn from [0, count); nothing when the catalogue is empty.
    std::shared_ptr<GameData> GetRandomGameData() const;
    float GetTotalTrophies() const { return float(gameDataList.size()) * 5.f; }

private:
    bool loaded_ = false;
};
