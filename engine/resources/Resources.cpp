#include "engine/resources/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace eng::Resources {

namespace {
std::vector<std::string>& RootList() {
    static std::vector<std::string> roots = {QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR};
    return roots;
}

int LineOf(const std::string& text, size_t byte) {
    byte = std::min(byte, text.size());
    return 1 + int(std::count(text.begin(), text.begin() + long(byte), '\n'));
}
}  // namespace

void SetRoots(std::vector<std::string> roots) { RootList() = std::move(roots); }
const std::vector<std::string>& Roots() { return RootList(); }

std::optional<std::string> Find(const std::string& relPath) {
    for (auto& root : RootList()) {
        fs::path p = fs::path(root) / relPath;
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return std::nullopt;
}

JsonResult ReadJsonFile(const std::string& path) {
    JsonResult r;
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
    if (folder.rfind("Data/", 0) == 0) folder = "data/" + folder.substr(5);
    return folder;
}

DefinitionsResult LoadDefinitions(const std::string& resourcePath) {
    DefinitionsResult r;
    std::string folder = DefinitionFolder(resourcePath);
    std::vector<fs::path> files;
    bool found = false;
    for (auto& root : RootList()) {
        fs::path dir = fs::path(root) / folder;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        found = true;
        for (auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
        break;  // definitions come from one root: the first that has the folder
    }
    if (!found) {
        r.error = resourcePath + ": no definition folder " + folder;
        return r;
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    for (auto& f : files) {
        auto j = ReadJsonFile(f.string());
        if (!j) {
            r.error = j.error;
            return r;
        }
        r.items.push_back({f.string(), std::move(j.value)});
    }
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
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.parent_path().filename().string() < b.parent_path().filename().string();
    });
    for (auto& f : files) {
        auto j = ReadJsonFile(f.string());
        if (!j) {
            r.error = j.error;
            return r;
        }
        r.items.push_back({f.string(), std::move(j.value)});
    }
    return r;
}

std::optional<std::string> PicturePath(const std::string& name) { return Find("pictures/" + name + ".png"); }

}  // namespace eng::Resources
