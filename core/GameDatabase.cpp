/*
 * Turns the game folders into a list of shared definitions and answers lookups by id or at random.
 * The loader reads each definition field by field, checks it against its folder's name, then keeps
 * it or collects its errors, so one faulty game doesn't stop the rest. The component loads on
 * waking, logs those errors and appends the games to its own list.
 */
#include "core/GameDatabase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "core/DefinitionReader.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Registry.h"

namespace fs = std::filesystem;

QUORREL_COMPONENT(GameDatabase);

namespace {
// A game's folder is named g<N>_<words>: game N.
int FolderNumber(const std::string& folder) {
    if (folder.size() < 2 || folder[0] != 'g') return -1;
    // At most five digits are read, so n can't overflow. "g11_two_choice_quiz" gives 11 and "g7"
    // gives 7, while "g123456_x" fails because a sixth digit stands where the underscore must be.
    int n = 0;
    size_t i = 1;
    for (; i < folder.size() && i < 6 && std::isdigit(static_cast<unsigned char>(folder[i])); ++i) n = n * 10 + (folder[i] - '0');
    if (i == 1 || (i < folder.size() && folder[i] != '_')) return -1;
    return n;
}
}  // namespace

GameDefinitions LoadGameDefinitions(const std::string& folder) {
    GameDefinitions out;
    auto defs = eng::Resources::LoadFolderDefinitions(folder, "game.json");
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
        r.PictureList("guide", g->guide);
        r.IntegerList("goals", g->goals);
        r.IntegerList("fragment", g->fragment, 3, 9);
        r.Integer("unReq", g->unReq);
        r.RejectUnknown();
        // The folder says which game it holds: its class is G<N>, its template the folder's own.
        const fs::path dir = fs::path(def.file).parent_path();
        // These checks must come before Keep, which drops any definition whose reader holds an
        // error. An id that failed to read is still 0, so it's also reported as a mismatch here.
        const int number = FolderNumber(dir.filename().string());
        if (number < 1) r.Fail("folder", "a game's folder is named g<N>_<name>, not '" + dir.filename().string() + "'");
        else if (number != g->id) r.Fail("id", fmt::format("is {}, but the folder holds game {}", g->id, number));
        g->type = fmt::format("G{}", g->id);
        g->folder = folder + "/" + dir.filename().string();
        std::error_code ec;
        // The error_code form doesn't throw; a folder without a template just leaves the layout
        // empty.
        if (fs::is_regular_file(dir / "template.json", ec))
            g->gamePrefab.layout = folder + "/" + dir.filename().string() + "/template.json";
        unique.Keep(out, r, "id", std::to_string(g->id), std::move(g));
    }
    // The catalogue is in the order of the game numbers.
    std::stable_sort(out.items.begin(), out.items.end(), [](auto& a, auto& b) { return a->id < b->id; });
    return out;
}

void GameDatabase::bind(eng::Binder& b) { b.value("path", path); }

void GameDatabase::Awake() {
    // A Load made before Awake counts, so the list isn't filled twice. Load itself has no such
    // guard and appends again each time.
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
