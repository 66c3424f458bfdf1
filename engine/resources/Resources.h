#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// Content lives in roots, a relative content path is looked up in each root in turn. In a build
// tree there are two: the generated one (pictures, sounds) and the authored one in the source tree
// (definitions, layouts); an installed game has one.
namespace Resources {
void SetRoots(std::vector<std::string> roots);
// Until SetRoots, the roots LocateRoots finds for this process.
const std::vector<std::string>& Roots();

// Names the content roots, ':' between them; wins over the executable's own location.
inline constexpr const char* kContentVariable = "QUORREL_CONTENT";
// Written by the build beside its programs: the content roots, one a line (relative to the file's
// folder unless absolute).
inline constexpr const char* kRootsFile = "content-roots.txt";
struct Located {
    std::vector<std::string> roots;  // empty when nothing was found
    std::string problem;             // where it looked and what was wrong; empty when found
};
// The content roots of a program in exeFolder: the variable's value if set, else the roots file
// beside the program, else <exeFolder>/../share/quorrel/content.
Located LocateRoots(const std::string& exeFolder, const std::optional<std::string>& variable);
// Why the roots of this process were not found; empty when they were.
const std::string& LookupProblem();
// Full path of a content file, or nothing.
std::optional<std::string> Find(const std::string& relPath);

struct JsonResult {
    nlohmann::json value;
    std::string error;  // "content/x.json:12: what went wrong"; empty on success
    explicit operator bool() const { return error.empty(); }
};
// Reads a JSON file (a full path); parse errors name the file and line.
JsonResult ReadJsonFile(const std::string& path);
// Reads a content JSON file by relative path ("layouts/scenes/Menu 2.json").
JsonResult ReadJson(const std::string& relPath);

// Every definition under a resource path ("Data/Game" = data/Game/*.json), sorted by file name
// so the order never depends on the file system.
struct Definition {
    std::string file;  // full path, for error messages
    nlohmann::json value;
};
struct DefinitionsResult {
    std::vector<Definition> items;
    std::string error;
    explicit operator bool() const { return error.empty(); }
};
DefinitionsResult LoadDefinitions(const std::string& resourcePath);
// The file `fileName` of every sub-folder of a content folder that has one ("games" with
// "game.json": games/*/game.json), sorted by sub-folder name. Like definitions, they come from
// the first root that has the folder.
DefinitionsResult LoadFolderDefinitions(const std::string& folder, const std::string& fileName);
// The content-relative folder of a resource path: "Data/Game" -> "data/Game".
std::string DefinitionFolder(const std::string& resourcePath);

// Full path of a picture by name ("ui/panel" -> <build>/content/pictures/ui/panel.png).
std::optional<std::string> PicturePath(const std::string& name);
}  // namespace Resources

}  // namespace eng
