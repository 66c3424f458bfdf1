// quorrel-save: prints a save file as JSON, checks one, or writes one from JSON.
#include <cstdio>
#include <fmt/format.h>
#include <string>
#include <string_view>
#include <vector>

#include "core/Data.h"
#include "core/DataJson.h"
#include "engine/storage/Storage.h"

namespace {

constexpr const char* Usage =
    "usage: quorrel-save COMMAND ...\n"
    "\n"
    "  dump FILE         print the save record in FILE as JSON\n"
    "  check FILE        exit 0 if FILE is a readable save; else print why and where, exit 1\n"
    "  write JSON FILE   write the record in the JSON file (- for standard input) to FILE\n"
    "  new FILE          write the record of a first start to FILE\n"
    "  --help            show this text\n"
    "\n"
    "JSON keys are the record's field names; lists are arrays of objects, missionType is its\n"
    "number, lastloginTime its tick count (100 ns since 0001-01-01), a missing member null.\n"
    "Files are replaced safely: FILE is never left half written, and a readable FILE that is\n"
    "replaced is kept as FILE.bak.\n";

// Returns 2, so a caller can tell a wrong command line from the 1 that a failure with a file or
// its contents gives.
int BadUsage(std::string_view why) {
    fmt::print(stderr, "quorrel-save: {}\n\n{}", why, Usage);
    return 2;
}

// Both ways to fail end in the same error type. A file that cannot be read at all gets offset 0,
// so `check` on it reports "unreadable at byte 0" with the storage message, while an error from
// Decode brings its own offset.
eng::nrbf::Result<std::shared_ptr<SaveFile::Data>> Load(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (auto s = eng::storage::ReadFile(path, eng::nrbf::MaxStreamSize, bytes)) return eng::nrbf::Error{0, s->message};
    return SaveFile::Decode(bytes);
}

// The result is the program's exit status. Encoding comes before anything touches `path`, so a
// record that cannot be encoded leaves the old file as it was.
int Store(const SaveFile::Data& d, const std::string& path) {
    auto bytes = SaveFile::Encode(d);
    if (!bytes) {
        fmt::print(stderr, "quorrel-save: cannot encode the record: {}\n", bytes.error().message);
        return 1;
    }
    // Keep what was there only when it is worth keeping.
    bool keep = eng::storage::Exists(path) && Load(path).ok();
    // `keep` had to be settled before this call, because afterwards `path` holds the new record. A
    // file that does not decode is replaced without asking for a backup.
    if (auto s = eng::storage::ReplaceFile(path, *bytes, {.keepBackup = keep})) {
        fmt::print(stderr, "quorrel-save: {}\n", s->message);
        return 1;
    }
    return 0;
}

// Appends to `out` and does not clear it, so the caller passes an empty string. On false, `error`
// holds the message, and `out` may hold part of the text.
bool ReadText(const std::string& path, std::string& out, std::string& error) {
    FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) {
        error = fmt::format("cannot open {}", path);
        return false;
    }
    char buf[65536];
    while (size_t n = std::fread(buf, 1, sizeof buf, f)) {
        out.append(buf, n);
        // The limit is 64 * 1,048,576 = 67,108,864 bytes, and a text of exactly that size still
        // passes. It is tested after each append, so `out` overshoots by at most one buffer of
        // 65,536 bytes, even when standard input never ends.
        if (out.size() > (64u << 20)) {
            error = fmt::format("{} is too large", path);
            if (f != stdin) std::fclose(f);
            return false;
        }
    }
    // fread returns 0 at the end of the file and on an error alike, and only ferror tells them
    // apart. It has to be asked before fclose, which ends the stream.
    bool failed = std::ferror(f);
    if (f != stdin) std::fclose(f);
    if (failed) error = fmt::format("cannot read {}", path);
    return !failed;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is recognised only as the sole argument: `dump --help` takes "--help" as the name of
    // FILE.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        fmt::print("{}", Usage);
        return 0;
    }
    if (args.empty()) return BadUsage("no command given");
    const std::string& cmd = args[0];

    if (cmd == "dump" || cmd == "check") {
        if (args.size() != 2) return BadUsage(fmt::format("{} takes one FILE", cmd));
        auto d = Load(args[1]);
        if (!d) {
            fmt::print(stderr, "{}: unreadable at byte {}: {}\n", args[1], d.error().offset, d.error().message);
            return 1;
        }
        // The first star takes the shared pointer out of the result, the second the record out of
        // the pointer.
        if (cmd == "dump") fmt::print("{}\n", SaveFile::ToJson(**d).dump(2));
        else fmt::print("{}: readable save record\n", args[1]);
        return 0;
    }
    if (cmd == "write") {
        if (args.size() != 3) return BadUsage("write takes JSON and FILE");
        std::string text, error;
        if (!ReadText(args[1], text, error)) {
            fmt::print(stderr, "quorrel-save: {}\n", error);
            return 1;
        }
        // The last argument turns exceptions off, so malformed text comes back as a discarded
        // value, which the next test catches.
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded()) {
            fmt::print(stderr, "quorrel-save: {} is not valid JSON\n", args[1]);
            return 1;
        }
        auto d = SaveFile::FromJson(j, error);
        if (!d) {
            fmt::print(stderr, "quorrel-save: {}: {}\n", args[1], error);
            return 1;
        }
        // FILE is first touched here, once the JSON has been read, parsed and mapped to a record;
        // a failure in any of those steps leaves it alone.
        return Store(*d, args[2]);
    }
    if (cmd == "new") {
        if (args.size() != 2) return BadUsage("new takes one FILE");
        return Store(*SaveFile::NewRecord(), args[1]);
    }
    return BadUsage(fmt::format("unknown command \"{}\"", cmd));
}
