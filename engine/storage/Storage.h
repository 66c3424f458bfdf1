#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The application's persistent data directory and crash-safe file writes.
namespace eng::storage {

struct Error {
    std::string message;  // what failed, with the path
    int code = 0;         // errno, when the system reported one
    std::string ToString() const;
};
using Status = std::optional<Error>;  // empty on success

// $XDG_DATA_HOME/quorrel, else ~/.local/share/quorrel, unless the platform set another.
std::string DataDirectory();
// Used for --data-dir; an empty path returns to the default.
void SetDataDirectory(std::string path);

// Creates the directory and its parents as needed.
Status EnsureDirectory(const std::string& path);

bool Exists(const std::string& path);

// Reads a whole file; larger than maxSize is an error rather than a large allocation.
Status ReadFile(const std::string& path, size_t maxSize, std::vector<uint8_t>& out);

struct ReplaceOptions {
    // Keep the file being replaced as <path>.bak. Only ask for this when that file is known to be
    // good, so that a bad file never pushes out the last good backup.
    bool keepBackup = true;
};

// Replaces `path` so that at every instant it holds either the old or the new contents: writes
// <path>.tmp in the same directory, flushes it to disk, renames it over and syncs the directory.
// On failure the old file is untouched.
Status ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, ReplaceOptions options = {});

// Renames within the same directory, never over an existing file; syncs the directory.
Status MoveAside(const std::string& from, const std::string& to);

// Keeps a durable copy of `from` at `to` (never over an existing file), leaving `from` in place.
Status KeepCopy(const std::string& from, const std::string& to);

// For tests of being cut off: every change to the disk (a create, write, flush, link, unlink,
// rename) after the next `changes` fails as if the program had been killed there; a negative
// number lets every change through again. ChangesMade counts them since.
void CutAfter(int changes);
int ChangesMade();

}  // namespace eng::storage
