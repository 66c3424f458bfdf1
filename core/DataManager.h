#pragma once
#include <memory>
#include <optional>
#include <string>

#include "core/Data.h"
#include "engine/storage/Storage.h"

namespace SaveFile {

// Reads and writes the save file "quorrel" in the persistent data directory.
//
// Writes replace the file atomically and keep the previous good file as quorrel.bak. A file that
// cannot be read falls back to the backup; if that fails too, the unreadable file is kept as
// quorrel.unreadable-<time> and a new record takes its place.
class DataManager {
public:
    // path = the persistent data directory + "/quorrel"; loads the file, or writes a new record.
    DataManager();
    explicit DataManager(std::string _path);

    std::string path;
    std::shared_ptr<Data> saveData;

    // True when a record was read (from the file or its backup).
    bool Loading();
    // Writes saveData, making a new record first when there is none. On failure the file on disk
    // is unchanged, the error is logged, and it is returned.
    eng::storage::Status Saving();
    std::shared_ptr<Data> GetSaveData() { return saveData; }
    eng::storage::Status SaveData(std::shared_ptr<Data> _data);

    // What the last Loading() had to do. The menu tells the player when their record was replaced.
    bool restoredFromBackup = false;
    bool replacedUnreadable = false;
    std::string unreadableCopyPath;  // where the unreadable file was kept
    std::string loadError;           // why the file could not be read

    std::string BackupPath() const { return path + ".bak"; }

private:
    // A durable copy of an unreadable file beside it, named by the time; "" when none could be made.
    std::string KeepAside(const std::string& file);

    // The file at `path` is one we read or wrote, so it may become the backup.
    bool fileIsGood_ = false;
    // No copy of an unreadable file could be kept; writing would destroy it.
    bool writeBlocked_ = false;
    // No copy of an unreadable backup could be kept; a backup taken now would destroy it.
    bool backupUnkept_ = false;
};

// Reads and decodes one save file; the error says why it cannot be used.
eng::nrbf::Result<std::shared_ptr<Data>> ReadSaveFile(const std::string& path);

}  // namespace SaveFile
