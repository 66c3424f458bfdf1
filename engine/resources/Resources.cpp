/*
 * Finds content files in an ordered list of root folders and reads JSON from them. The list is
 * filled on first use from the environment variable or from the executable's folder, and SetRoots
 * can replace it later. Single files go through Find, which takes the match from the earliest
 * root. The definition loaders instead settle on the first root that has the folder, sort the
 * files they find there and read them in that order. A missing file or malformed JSON comes back
 * as text in the result, so callers test the result before using its value.
 */
#include "engine/resources/Resources.h"

#include "engine/resources/Pictures.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace eng::Resources {

namespace {
// The error_code overload makes a missing or unreadable path count as no folder instead of
// throwing.
bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// SDL hands over ownership of the string, so it is copied and then freed. An empty result means
// the folder is unknown.
std::string ExecutableFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string dir = base;
    SDL_free(base);
    return dir;
}

struct DefaultLookup {
    std::vector<std::string> roots;
    std::string problem;
};

// The roots nobody set: found once, on first use, from the environment or the executable.
DefaultLookup& Defaults() {
    // Being a static, this is computed once; a later change to the environment variable has no
    // effect on it.
    static DefaultLookup d = [] {
        const char* env = std::getenv(kContentVariable);
        Located l = LocateRoots(ExecutableFolder(), env ? std::optional<std::string>(env) : std::nullopt);
        return DefaultLookup{std::move(l.roots), std::move(l.problem)};
    }();
    return d;
}

std::vector<std::string>& RootList() {
    // A copy of the defaults, so SetRoots can change this list without altering what LookupProblem
    // reports.
    static std::vector<std::string> roots = Defaults().roots;
    return roots;
}

int LineOf(const std::string& text, size_t byte) {
    byte = std::min(byte, text.size());
    return 1 + int(std::count(text.begin(), text.begin() + long(byte), '\n'));
}
}  // namespace

void SetRoots(std::vector<std::string> roots) {
    // The same folders in the same order change nothing, so the pictures already held stay valid.
    if (roots == RootList()) return;
    RootList() = std::move(roots);
    // Pictures held or known missing were found in the old roots.
    Pictures::Reset();
}
const std::vector<std::string>& Roots() { return RootList(); }
const std::string& LookupProblem() { return Defaults().problem; }

Located LocateRoots(const std::string& exeFolder, const std::optional<std::string>& variable) {
    Located r;
    if (variable && !variable->empty()) {
        std::stringstream list(*variable);
        // Order is kept and empty parts are dropped: "/a::/b" gives the two roots "/a" and "/b".
        for (std::string dir; std::getline(list, dir, ':');) {
            if (dir.empty()) continue;
            if (!IsFolder(dir)) {
                // One bad folder discards those already accepted. Each return from this function
                // has either roots or a problem, not both and not neither.
                r.roots.clear();
                r.problem = std::string(kContentVariable) + " names " + dir + ", which is not a folder";
                return r;
            }
            r.roots.push_back(dir);
        }
        // A value made only of separators, such as "::", yields no roots and falls through to the
        // executable's folder.
        if (!r.roots.empty()) return r;
    }
    if (exeFolder.empty()) {
        r.problem = std::string(kContentVariable) + " is not set and the game's own folder is unknown";
        return r;
    }
    const fs::path exe(exeFolder);
    // A build tree: the build writes the roots it made beside the programs, one a line.
    const fs::path marker = exe / kRootsFile;
    std::error_code ec;
    if (fs::is_regular_file(marker, ec)) {
        std::ifstream in(marker);
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            // Counted before blank and '#' lines are skipped, so the number in an error matches
            // the line in the file.
            ++lineNo;
            if (line.empty() || line[0] == '#') continue;
            // Relative lines start from the roots file's folder, not from the working directory:
            // with the program in /b/bin, "../content" becomes /b/content.
            fs::path dir = fs::path(line).is_absolute() ? fs::path(line) : exe / line;
            if (!IsFolder(dir)) {
                r.roots.clear();
                r.problem = marker.string() + ":" + std::to_string(lineNo) + ": " + dir.string() +
                            " is not a folder (is the content built?)";
                return r;
            }
            r.roots.push_back(dir.lexically_normal().string());
        }
        // Once the roots file exists it decides the outcome. Even one that names no folder ends
        // the search here, and the installed location is not tried.
        if (r.roots.empty()) r.problem = marker.string() + " names no content folder";
        return r;
    }
    // An installed game: <prefix>/bin/quorrel reads <prefix>/share/quorrel/content.
    const fs::path installed = (exe / ".." / "share" / "quorrel" / "content").lexically_normal();
    if (IsFolder(installed)) {
        r.roots.push_back(installed.string());
        return r;
    }
    r.problem = "no content found: " + std::string(kContentVariable) + " is not set, and neither " + marker.string() +
                " nor " + installed.string() + " exists";
    return r;
}

std::optional<std::string> Find(const std::string& relPath) {
    // Root order is priority: a file in an earlier root hides one with the same relative path in a
    // later root.
    for (auto& root : RootList()) {
        fs::path p = fs::path(root) / relPath;
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return std::nullopt;
}

JsonResult ReadJsonFile(const std::string& path) {
    JsonResult r;
    // Binary mode keeps the bytes as they are on disk, so the parser's byte position fits the text
    // that LineOf counts in.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        r.error = path + ": cannot open file";
        return r;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    try {
        r.value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts bytes from 1 and LineOf takes an offset from 0, hence the subtraction.
        // The test for 0 stops the unsigned value from wrapping round.
        r.error = path + ":" + std::to_string(LineOf(text, e.byte > 0 ? e.byte - 1 : 0)) + ": " + e.what();
    }
    return r;
}

JsonResult ReadJson(const std::string& relPath) {
    auto full = Find(relPath);
    if (!full) {
        JsonResult r;
        r.error = relPath + ": no such content file";
        return r;
    }
    return ReadJsonFile(*full);
}

std::string DefinitionFolder(const std::string& resourcePath) {
    std::string folder = resourcePath;
    // Only a leading "Data/" is rewritten, by dropping its five characters; "data/Game" or a bare
    // "Data" comes back unchanged.
    if (folder.rfind("Data/", 0) == 0) folder = "data/" + folder.substr(5);
    return folder;
}

namespace {
// Reads the files in order; the first that is not JSON stops the reading with its error.
void ReadAll(const std::vector<fs::path>& files, DefinitionsResult& r) {
    for (auto& f : files) {
        auto j = ReadJsonFile(f.string());
        if (!j) {
            // Items read before the bad file stay in the result beside the error, so a filled list
            // alone does not mean success.
            r.error = j.error;
            return;
        }
        r.items.push_back({f.string(), std::move(j.value)});
    }
}
}  // namespace

DefinitionsResult LoadDefinitions(const std::string& resourcePath) {
    DefinitionsResult r;
    std::string folder = DefinitionFolder(resourcePath);
    std::vector<fs::path> files;
    bool found = false;
    for (auto& root : RootList()) {
        fs::path dir = fs::path(root) / folder;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        // Set before the files are listed: a folder without .json files gives an empty result and
        // no error, unlike a missing folder.
        found = true;
        for (auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
        break;  // definitions come from one root: the first that has the folder
    }
    if (!found) {
        r.error = resourcePath + ": no definition folder " + folder;
        return r;
    }
    // Names compare as text, not as numbers, so "10.json" comes before "2.json".
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    ReadAll(files, r);
    return r;
}

DefinitionsResult LoadFolderDefinitions(const std::string& folder, const std::string& fileName) {
    DefinitionsResult r;
    std::vector<fs::path> files;
    bool found = false;
    for (auto& root : RootList()) {
        fs::path dir = fs::path(root) / folder;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        found = true;
        for (auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_directory() && fs::is_regular_file(entry.path() / fileName, ec)) files.push_back(entry.path() / fileName);
        break;
    }
    if (!found) {
        r.error = folder + ": no such content folder";
        return r;
    }
    // Each path ends in the same fileName, so the sub-folder's name has to be the sort key.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.parent_path().filename().string() < b.parent_path().filename().string();
    });
    ReadAll(files, r);
    return r;
}

// The extension is added here, so the name must come without it: "ui/panel.png" would be sought as
// "pictures/ui/panel.png.png".
std::optional<std::string> PicturePath(const std::string& name) { return Find("pictures/" + name + ".png"); }

}  // namespace eng::Resources
