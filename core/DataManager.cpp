#include "core/DataManager.h"

#include <cerrno>
#include <filesystem>
#include <fmt/format.h>
#include <sys/stat.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

namespace SaveFile {

eng::nrbf::Result<std::shared_ptr<Data>> ReadSaveFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (auto s = eng::storage::ReadFile(path, eng::nrbf::MaxStreamSize, bytes)) return eng::nrbf::Error{0, s->message};
    return Decode(bytes);
}

DataManager::DataManager() : DataManager(eng::storage::DataDirectory() + "/quorrel") {}

DataManager::DataManager(std::string _path) : path(std::move(_path)) {
    // No save but a backup: a start cut off in the middle of a recovery, or a save lost. The
    // backup is the player's record, never a first start's.
    if (eng::storage::Exists(path) || eng::storage::Exists(BackupPath())) Loading();
    else Saving();
}

namespace {

// An earlier start's copy of the same unreadable file: a start cut off again and again, or one
// whose saves keep failing, must not pile up copies until no name is left for one.
std::string SameCopyAside(const std::string& file) {
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) return {};
    std::vector<uint8_t> bytes;
    bool read = false;
    const std::filesystem::path p(file);
    const std::string prefix = p.filename().string() + ".unreadable-";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(p.has_parent_path() ? p.parent_path() : ".", ec)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        struct stat other;
        if (::stat(e.path().c_str(), &other) != 0 || !S_ISREG(other.st_mode) || other.st_size != st.st_size) continue;
        if (other.st_ino == st.st_ino && other.st_dev == st.st_dev) return e.path().string();
        // Where links are not supported the copy is a file of its own.
        if (!read && eng::storage::ReadFile(file, size_t(1) << 30, bytes)) return {};
        read = true;
        std::vector<uint8_t> theirs;
        if (!eng::storage::ReadFile(e.path().string(), size_t(1) << 30, theirs) && theirs == bytes)
            return e.path().string();
    }
    return {};
}

}  // namespace

std::string DataManager::KeepAside(const std::string& file) {
    if (std::string same = SameCopyAside(file); !same.empty()) {
        eng::Log::Warn("the unreadable file {} is kept as {} already", file, same);
        return same;
    }
    std::string stamp = eng::DateTime::FromTicks(eng::Time::NowTicks()).ToString();
    for (char& c : stamp)
        if (c == ':') c = '-';
    std::string aside = fmt::format("{}.unreadable-{}", file, stamp);
    eng::storage::Status kept;
    for (int n = 2; n < 100; ++n) {
        kept = eng::storage::KeepCopy(file, aside);
        if (!kept || kept->code != EEXIST) break;
        aside = fmt::format("{}.unreadable-{}-{}", file, stamp, n);
    }
    if (kept) {
        eng::Log::Error("cannot keep the unreadable file {}: {}", file, kept->ToString());
        return {};
    }
    eng::Log::Warn("kept the unreadable file {} as {}", file, aside);
    return aside;
}

bool DataManager::Loading() {
    restoredFromBackup = false;
    replacedUnreadable = false;
    unreadableCopyPath.clear();
    loadError.clear();

    const bool present = eng::storage::Exists(path);
    if (present) {
        auto main = ReadSaveFile(path);
        if (main) {
            saveData = std::move(*main);
            fileIsGood_ = true;
            writeBlocked_ = false;
            return true;
        }
        loadError = main.error().ToString();
        eng::Log::Error("save file {} cannot be read: {}", path, loadError);
    } else {
        loadError = "the save file is missing";
        eng::Log::Error("save file {} is missing", path);
    }

    auto backup = ReadSaveFile(BackupPath());
    if (backup) eng::Log::Warn("using the backup {}", BackupPath());
    else if (eng::storage::Exists(BackupPath()))
        eng::Log::Error("the backup {} cannot be read either: {}", BackupPath(), backup.error().ToString());

    // The unreadable file stays where it is until a good record replaces it in one rename; only a
    // copy is kept aside, first. Cut off at any moment, the next start finds the same files or
    // the good record, never nothing.
    fileIsGood_ = false;
    writeBlocked_ = false;
    backupUnkept_ = false;
    if (present) {
        unreadableCopyPath = KeepAside(path);
        // Without a copy kept, writing over the file would destroy it.
        writeBlocked_ = unreadableCopyPath.empty();
    }

    if (backup) {
        saveData = std::move(*backup);
        restoredFromBackup = true;
        return true;
    }
    // Nothing readable: a new record. An unreadable backup is kept too before a save replaces it.
    if (eng::storage::Exists(BackupPath())) backupUnkept_ = KeepAside(BackupPath()).empty();
    replacedUnreadable = true;
    saveData = nullptr;
    Saving();
    return false;
}

eng::storage::Status DataManager::Saving() {
    if (!saveData) saveData = NewRecord();
    // The copy that could not be kept at start-up is tried again: the disk may have room now.
    if (writeBlocked_) {
        unreadableCopyPath = KeepAside(path);
        writeBlocked_ = unreadableCopyPath.empty();
    }
    if (backupUnkept_) backupUnkept_ = KeepAside(BackupPath()).empty();
    if (writeBlocked_) {
        eng::storage::Error e{fmt::format("not writing {}: the unreadable file there could not be kept", path), 0};
        eng::Log::Error("{}", e.message);
        return e;
    }
    auto bytes = Encode(*saveData);
    if (!bytes) {
        eng::storage::Error e{fmt::format("cannot encode the save record: {}", bytes.error().message), 0};
        eng::Log::Error("{}", e.message);
        return e;
    }
    auto dir = path.find_last_of('/');
    if (dir != std::string::npos && dir > 0)
        if (auto s = eng::storage::EnsureDirectory(path.substr(0, dir))) {
            eng::Log::Error("cannot save: {}", s->ToString());
            return s;
        }
    // An unreadable backup of which no copy is kept stays where it is.
    if (auto s = eng::storage::ReplaceFile(path, *bytes, {.keepBackup = fileIsGood_ && !backupUnkept_})) {
        eng::Log::Error("cannot save: {}", s->ToString());
        return s;
    }
    fileIsGood_ = true;
    return std::nullopt;
}

eng::storage::Status DataManager::SaveData(std::shared_ptr<Data> _data) {
    saveData = std::move(_data);
    return Saving();
}

}  // namespace SaveFile
