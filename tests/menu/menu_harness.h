#pragma once
// Runs the game headless against a time server of the test's own, with a save file the test
// wrote and an input script, and reads back the event log, tree dumps and the save file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/Data.h"
#include "engine/core/Clock.h"
#include "engine/net/TimeServer.h"
#include "tests/support/Files.h"

namespace menutest {

namespace fs = std::filesystem;
using nlohmann::json;

// One node of a "dump" of the scene tree: its canvas rectangle and whether it is shown.
struct Node {
    bool found = false;
    bool active = false;
    float x = 0, y = 0, w = 0, h = 0;
    std::string text;
    std::string picture;
};

struct Run {
    int status = -1;
    std::string output;
    std::vector<json> events;
    fs::path dir;

    std::vector<json> Named(const std::string& name) const {
        std::vector<json> out;
        for (auto& e : events)
            if (e.value("event", "") == name) out.push_back(e);
        return out;
    }
    // The small or big windows opened, by index, in order.
    std::vector<int> Opened(const std::string& kind) const {
        std::vector<int> out;
        for (auto& e : Named("window.opened"))
            if (e.value("kind", "") == kind) out.push_back(e.value("index", -1));
        return out;
    }
    size_t Position(const std::string& name) const {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].value("event", "") == name) return i;
        return events.size();
    }
    Node Find(const std::string& dumpName, const std::string& path) const {
        json tree = json::parse(Slurp(dir / dumpName), nullptr, false);
        Node n;
        if (tree.is_discarded()) return n;
        std::vector<const json*> stack;
        for (auto& r : tree["roots"]) stack.push_back(&r);
        while (!stack.empty()) {
            const json* j = stack.back();
            stack.pop_back();
            if ((*j)["path"] == path) {
                n.found = true;
                n.active = (*j)["active"];
                auto& r = (*j)["rect"];
                n.x = r[0], n.y = r[1], n.w = r[2], n.h = r[3];
                n.text = j->value("text", "");
                n.picture = j->value("picture", "");
                return n;
            }
            if (j->contains("children"))
                for (auto& c : (*j)["children"]) stack.push_back(&c);
        }
        return n;
    }
};

// The moment the test's time server answers (and the device clock starts at).
inline constexpr const char* kClock = "2026-12-23T09:00:00";

class Session {
public:
    explicit Session(const std::string& name) {
        dir_ = fs::temp_directory_path() / ("quorrel-menu-" + std::to_string(::getpid())) / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        eng::TimeServerOptions o;
        o.at = *eng::DateTime::Parse(kClock);
        o.logRequests = false;
        server_ = std::make_unique<eng::TimeServer>(o);
        EXPECT_GT(server_->Start("127.0.0.1", 0), 0) << server_->error();
    }
    ~Session() {
        std::error_code ec;
        if (!::testing::Test::HasFailure()) fs::remove_all(dir_, ec);
    }

    const fs::path& dir() const { return dir_; }
    std::string url() const { return server_->Url(); }
    fs::path saveFile() const { return dir_ / "data" / "quorrel"; }

    // A player who was here a minute ago: no lucky draw is owed, no new day begins.
    static std::shared_ptr<SaveFile::Data> Returning() {
        auto d = SaveFile::NewRecord();
        d->level = 1;
        d->lastloginTime = eng::DateTime::Parse(kClock)->Ticks() - 60LL * eng::DateTime::TicksPerSecond;
        d->totalTimeOut = 0;
        d->totalDaysPlayed = 1;
        d->dailyMissionReset = false;
        return d;
    }
    static void Own(SaveFile::Data& d, int id, int highScore = 0, int trophies = 0) {
        auto r = std::make_shared<GameRecordData>(id);
        r->highScore = highScore;
        r->trophies = trophies;
        d.unlockGame->push_back(r);
    }
    // Level 5 and the seven games it opens, with trophies of every kind: the menu opens on its
    // main page with nothing to announce.
    static std::shared_ptr<SaveFile::Data> LevelFive() {
        auto d = Returning();
        d->level = 5;
        d->exp = 8000;
        d->coins = 20;
        d->points = 12345;
        const int games[][3] = {{1, 720, 3}, {2, 960, 5}, {7, 300, 0}, {4, 610, 2}, {3, 0, 0}, {10, 805, 4}, {8, 0, 0}};
        for (auto& g : games) Own(*d, g[0], g[1], g[2]);
        return d;
    }

    void WriteSave(const SaveFile::Data& d) const {
        auto bytes = SaveFile::Encode(d);
        ASSERT_TRUE(bytes.ok()) << bytes.error().ToString();
        std::ofstream out(saveFile(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.value().data()), std::streamsize(bytes.value().size()));
    }
    std::shared_ptr<SaveFile::Data> ReadSave() const {
        std::string raw = Slurp(saveFile());
        auto d = SaveFile::Decode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
        EXPECT_TRUE(d.ok()) << d.error().ToString();
        return d.ok() ? d.value() : nullptr;
    }

    // Runs the game with a script; "{dir}" in the script is this session's folder.
    Run Play(std::string script, const std::string& extra = "", int seed = 7) const {
        for (size_t at; (at = script.find("{dir}")) != std::string::npos;) script.replace(at, 5, dir_.string());
        std::ofstream(dir_ / "script.txt") << script;
        fs::remove(dir_ / "events.jsonl");
        std::string cmd = "LSAN_OPTIONS=suppressions=" QUORREL_TEST_DIR "/lsan.supp:print_suppressions=0 SDL_AUDIODRIVER=dummy " +
                          std::string(QUORREL_BINARY_DIR) + "/quorrel --headless --seed " + std::to_string(seed) +
                          " --clock " + kClock + " --data-dir " + (dir_ / "data").string() + " --time-server " + url() +
                          " --script " + (dir_ / "script.txt").string() + " --events " + (dir_ / "events.jsonl").string() +
                          " " + extra + " > " + (dir_ / "out.txt").string() + " 2>&1";
        Run r;
        int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.output = Slurp(dir_ / "out.txt");
        r.dir = dir_;
        std::istringstream in(Slurp(dir_ / "events.jsonl"));
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) r.events.push_back(json::parse(line, nullptr, false));
        return r;
    }

private:
    fs::path dir_;
    std::unique_ptr<eng::TimeServer> server_;
};

// Object paths of the menu, for scripts.
inline const std::string M = "Canvas/Menu/";
inline const std::string Small = M + "SmallWindows/";
inline const std::string Big = M + "BigWindows/";
inline const std::string Browser = M + "MainGroup/PageArea/Browser/";
inline const std::string Tiles = Browser + "Viewport/Content/GameList/";

}  // namespace menutest
