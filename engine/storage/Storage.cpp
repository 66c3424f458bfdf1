/*
 * Finds the data directory and reads, replaces, moves and copies whole files. ReplaceFile writes a
 * sibling .tmp, flushes it, lets Backup keep the old contents as .bak if asked, then renames and
 * syncs the directory; that order means a crash leaves either the old or the new contents. Writes,
 * links, renames, unlinks and syncs go through small wrappers that ask MayChange first, so a test
 * can stop the sequence at a chosen step. Failures come back as an Error built from errno, and an
 * empty Status means success.
 */
#include "engine/storage/Storage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace eng::storage {

namespace {

std::mutex dirMutex;
std::string dirOverride;

// The test hook for cutting the program off: changes to the disk after the first `gCutAfter`
// fail, as they would never happen after a kill.
std::mutex cutMutex;
int gCutAfter = -1;
int gChanges = 0;

// Whether this change to the disk may happen; counts it.
bool MayChange() {
    // One lock covers the count and the comparison, so two threads cannot both take the last
    // allowed change. A refused change is counted too, and errno is set because callers build
    // their message from it.
    std::lock_guard lock(cutMutex);
    ++gChanges;
    if (gCutAfter >= 0 && gChanges > gCutAfter) {
        errno = EIO;
        return false;
    }
    return true;
}

int OpenToWrite(const char* path, int flags, mode_t mode) { return MayChange() ? ::open(path, flags, mode) : -1; }
ssize_t WriteSome(int fd, const void* data, size_t n) { return MayChange() ? ::write(fd, data, n) : -1; }
int Flush(int fd) { return MayChange() ? ::fsync(fd) : -1; }
int Link(const char* from, const char* to) { return MayChange() ? ::link(from, to) : -1; }
int Unlink(const char* path) { return MayChange() ? ::unlink(path) : -1; }
int Rename(const char* from, const char* to) { return MayChange() ? ::rename(from, to) : -1; }

// The default for code reads errno at the call, so nothing that may change errno belongs between
// the failing system call and this one.
Error SysError(std::string what, const std::string& path, int code = errno) {
    return Error{fmt::format("{} {}: {}", what, path, std::strerror(code)), code};
}

// Works on the text alone: "a/b" gives "a", "/a" gives "/" and "a" gives ".". Both "/" and "." are
// their own parent, which ends the recursion in EnsureDirectory.
std::string Parent(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Closing can report a write-back failure, so it is checked once the data matters.
    int Close() {
        int r = ::close(fd_);
        // Cleared even when close fails, so the destructor does not close a number the system may
        // have given to another file.
        fd_ = -1;
        return r;
    }
private:
    int fd_;
};

// write may take fewer bytes than offered, so this goes on from where it stopped: of 10 bytes with
// 4 taken, the next call offers 6 from offset 4.
Status WriteAll(int fd, std::span<const uint8_t> bytes, const std::string& path) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = WriteSome(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return SysError("cannot write", path);
        }
        done += size_t(n);
    }
    return std::nullopt;
}

Status SyncDirectory(const std::string& dir) {
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.ok()) return SysError("cannot open directory", dir);
    // Some file systems cannot sync a directory; the rename itself has happened by then.
    if (Flush(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP) return SysError("cannot sync directory", dir);
    return std::nullopt;
}

// Writes `bytes` to `tmp` and makes them durable; the caller renames it into place.
Status WriteDurable(const std::string& tmp, std::span<const uint8_t> bytes) {
    Fd fd(OpenToWrite(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.ok()) return SysError("cannot create", tmp);
    Status s = WriteAll(fd.get(), bytes, tmp);
    // The flush must come before the caller's rename, or the new name could reach the disk ahead
    // of its data.
    if (!s && Flush(fd.get()) != 0) s = SysError("cannot flush", tmp);
    if (!s && fd.Close() != 0) s = SysError("cannot close", tmp);
    if (s) Unlink(tmp.c_str());
    return s;
}

// <path>.bak becomes the current contents of <path>, atomically. A hard link costs nothing;
// where links are not supported the file is copied.
Status Backup(const std::string& path) {
    std::string bak = path + ".bak";
    std::string tmp = bak + ".tmp";
    // link refuses an existing name, so a .tmp left by an interrupted run has to go first. When
    // there is none, the failure is ignored.
    Unlink(tmp.c_str());
    if (Link(path.c_str(), tmp.c_str()) != 0) {
        if (errno == ENOENT) return std::nullopt;  // nothing to keep yet
        std::vector<uint8_t> old;
        if (Status s = ReadFile(path, size_t(1) << 30, old)) return s;
        if (Status s = WriteDurable(tmp, old)) return s;
    }
    if (Rename(tmp.c_str(), bak.c_str()) != 0) {
        // The error is built before Unlink, which may overwrite errno.
        Error e = SysError("cannot keep a backup as", bak);
        Unlink(tmp.c_str());
        return e;
    }
    return std::nullopt;
}

}  // namespace

std::string Error::ToString() const { return message; }

std::string DataDirectory() {
    {
        std::lock_guard lock(dirMutex);
        if (!dirOverride.empty()) return dirOverride;
    }
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over. Without a usable HOME either, the result is a
    // directory under the working directory.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/quorrel";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/quorrel";
    return "quorrel-data";
}

void SetDataDirectory(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::lock_guard lock(dirMutex);
    dirOverride = std::move(path);
}

Status EnsureDirectory(const std::string& path) {
    if (path.empty()) return std::nullopt;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return std::nullopt;
        return Error{fmt::format("not a directory: {}", path), ENOTDIR};
    }
    std::string parent = Parent(path);
    if (parent != path)
        if (Status s = EnsureDirectory(parent)) return s;
    // EEXIST is accepted because another process may create the directory between stat and mkdir.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return SysError("cannot create directory", path);
    return std::nullopt;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

Status ReadFile(const std::string& path, size_t maxSize, std::vector<uint8_t>& out) {
    out.clear();
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok()) return SysError("cannot open", path);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return SysError("cannot inspect", path);
    if (!S_ISREG(st.st_mode)) return Error{fmt::format("not a regular file: {}", path), EINVAL};
    if (uint64_t(st.st_size) > maxSize)
        return Error{fmt::format("{} is {} bytes, more than the {} allowed", path, st.st_size, maxSize), EFBIG};
    out.resize(size_t(st.st_size));
    size_t done = 0;
    for (;;) {
        if (done == out.size()) {
            // The file may have grown since fstat; a byte more means too large or changed.
            uint8_t extra;
            ssize_t n = ::read(fd.get(), &extra, 1);
            if (n == 0) break;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return SysError("cannot read", path);
            // With a limit of 100, a file of 60 bytes at fstat that has grown to 62 is read as 60
            // and then two single bytes. At the limit, one more byte proves it too large.
            if (out.size() >= maxSize) return Error{fmt::format("{} is larger than the {} bytes allowed", path, maxSize), EFBIG};
            out.push_back(extra);
            ++done;
            continue;
        }
        ssize_t n = ::read(fd.get(), out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return SysError("cannot read", path);
        // Zero here means the file shrank after fstat, so the unread tail is cut off.
        if (n == 0) {
            out.resize(done);
            break;
        }
        done += size_t(n);
    }
    return std::nullopt;
}

// Without a backup a small file takes five counted changes: create, write, flush, rename,
// directory sync. Backup links or copies the old file and does not move it, so path stays readable
// until the rename.
Status ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, ReplaceOptions options) {
    std::string dir = Parent(path);
    std::string tmp = path + ".tmp";
    if (Status s = WriteDurable(tmp, bytes)) return s;
    if (options.keepBackup) {
        if (Status s = Backup(path)) {
            Unlink(tmp.c_str());
            return s;
        }
    }
    if (Rename(tmp.c_str(), path.c_str()) != 0) {
        Error e = SysError("cannot replace", path);
        Unlink(tmp.c_str());
        return e;
    }
    return SyncDirectory(dir);
}

Status MoveAside(const std::string& from, const std::string& to) {
    // link + unlink never replaces an existing `to`, unlike rename.
    if (Link(from.c_str(), to.c_str()) == 0) {
        // A stop between link and unlink leaves the file under both names, not under neither.
        if (Unlink(from.c_str()) != 0) return SysError("cannot move aside", from);
    } else if (errno == EEXIST) {
        return Error{fmt::format("cannot move {} aside: {} exists", from, to), EEXIST};
    } else {
        // The link may have failed because the file system has none. rename would replace `to`, so
        // its absence is checked first.
        if (Exists(to)) return Error{fmt::format("cannot move {} aside: {} exists", from, to), EEXIST};
        if (Rename(from.c_str(), to.c_str()) != 0) return SysError("cannot move aside", from);
    }
    return SyncDirectory(Parent(to));
}

Status KeepCopy(const std::string& from, const std::string& to) {
    // The link shares its data with `from`. It serves as a copy because ReplaceFile puts a new
    // file under the name and does not write into the old one.
    if (Link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return Error{fmt::format("cannot keep a copy of {}: {} exists", from, to), EEXIST};
        // No links here: a copy, written where nothing stands yet.
        if (Exists(to)) return Error{fmt::format("cannot keep a copy of {}: {} exists", from, to), EEXIST};
        std::vector<uint8_t> bytes;
        if (Status s = ReadFile(from, size_t(1) << 30, bytes)) return s;
        if (Status s = WriteDurable(to, bytes)) return s;
    }
    return SyncDirectory(Parent(to));
}

void CutAfter(int changes) {
    std::lock_guard lock(cutMutex);
    gCutAfter = changes;
    gChanges = 0;
}

// After a run with a negative limit this gives the number of steps, so a test can then cut at 0,
// 1, 2 and so on up to it.
int ChangesMade() {
    std::lock_guard lock(cutMutex);
    return gChanges;
}

}  // namespace eng::storage
