#include "core/DataManager.h"

#include <cerrno>
#include <fmt/format.h>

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

std::string DataManager::KeepAside(const std::string& file) {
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
    if (eng::storage::Exists(BackupPath())) KeepAside(BackupPath());
    replacedUnreadable = true;
    saveData = nullptr;
    Saving();
    return false;
}

eng::storage::Status DataManager::Saving() {
    if (!saveData) saveData = NewRecord();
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
    if (auto s = eng::storage::ReplaceFile(path, *bytes, {.keepBackup = fileIsGood_})) {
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
