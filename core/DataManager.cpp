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
    if (eng::storage::Exists(path)) Loading();
    else Saving();
}

bool DataManager::Loading() {
    restoredFromBackup = false;
    replacedUnreadable = false;
    unreadableCopyPath.clear();
    loadError.clear();

    auto main = ReadSaveFile(path);
    if (main) {
        saveData = std::move(*main);
        fileIsGood_ = true;
        writeBlocked_ = false;
        return true;
    }
    loadError = main.error().ToString();
    eng::Log::Error("save file {} cannot be read: {}", path, loadError);

    auto backup = ReadSaveFile(BackupPath());
    if (backup) eng::Log::Warn("using the backup {}", BackupPath());
    else if (eng::storage::Exists(BackupPath()))
        eng::Log::Error("the backup {} cannot be read either: {}", BackupPath(), backup.error().ToString());

    // Keep the unreadable file for the player (or us) to look at; it is never written over.
    std::string stamp = eng::DateTime::FromTicks(eng::Time::NowTicks()).ToString();
    for (char& c : stamp)
        if (c == ':') c = '-';
    std::string aside = fmt::format("{}.unreadable-{}", path, stamp);
    eng::storage::Status moved;
    for (int n = 2; n < 100; ++n) {
        moved = eng::storage::MoveAside(path, aside);
        if (!moved || moved->code != EEXIST) break;
        aside = fmt::format("{}.unreadable-{}-{}", path, stamp, n);
    }
    fileIsGood_ = false;
    writeBlocked_ = bool(moved) && eng::storage::Exists(path);
    if (moved) eng::Log::Error("cannot keep the unreadable save file: {}", moved->ToString());
    else {
        unreadableCopyPath = aside;
        eng::Log::Warn("kept the unreadable save file as {}", aside);
    }

    if (backup) {
        saveData = std::move(*backup);
        restoredFromBackup = true;
        return true;
    }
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
