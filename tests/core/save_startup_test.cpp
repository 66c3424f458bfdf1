/*
 * Boots a SaveManager against a time server on loopback and checks what start-up leaves in memory,
 * on disk and in its callbacks. A test sets up a Session, points it at a server, may write an
 * earlier save, then calls Start, which creates the component and steps frames until the time
 * request has ended. Run then moves game time on, for the tests that watch the 10:00 reset or the
 * failure banner. The device clock, data directory and server URL are process-wide settings, so
 * the server and any old save must be in place before Start, and the Session destructor puts the
 * settings back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "core/DataManager.h"
#include "core/SaveManager.h"
#include "core/SaveNotice.h"
#include "engine/core/Events.h"
#include "engine/core/Clock.h"
#include "engine/net/ServerTime.h"
#include "engine/net/TimeServer.h"
#include "engine/storage/Storage.h"
#include "tests/engine/TestWorld.h"
#include "tests/net/FakeServer.h"

namespace fs = std::filesystem;

namespace {

// Turns a date text into ticks. A text that does not parse is recorded as a test failure and gives
// 0, so the empty optional is never dereferenced.
int64_t T(const char* text) {
    auto t = eng::DateTime::Parse(text);
    EXPECT_TRUE(t) << text;
    return t ? t->Ticks() : 0;
}

// Kept as a double so that dividing ticks by it leaves fractions of an hour, such as 22.5.
constexpr double kHour = double(SaveManager::kTicksPerHour);

// One process's start-up: a world, a device clock under the test's control, a data directory of
// its own and the save manager created as the menu scene creates it.
struct Session {
    // Declared first because the initialiser of dataDir reads tw.dir, and members are initialised
    // in the order they are declared.
    TestWorld tw;
    eng::SteppedClock clock{0};
    fs::path dataDir = tw.dir / "data";
    std::unique_ptr<eng::TimeServer> server;
    SaveManager* sm = nullptr;
    // Both tallies are filled by the callbacks that Start installs, so a test can check how often
    // each outcome was reported as well as which one.
    int successes = 0;
    std::vector<int> failures;

    // Installs a pointer to this object's own clock. When two Sessions overlap, the later one
    // takes over the clock and the data directory for both.
    Session() {
        eng::Time::SetDevice(&clock);
        eng::storage::SetDataDirectory(dataDir.string());
    }
    // The clock member is about to be destroyed, so the process-wide pointer to it has to be
    // dropped here.
    ~Session() {
        eng::Time::SetDevice(nullptr);
        eng::storage::SetDataDirectory("");
        SaveManager::SetTimeServerUrl("");
    }
    std::string SavePath() const { return (dataDir / "quorrel").string(); }

    // A real time server on loopback that answers `at` (and runs on from there).
    void ServeTime(const char* at) {
        // Call this before Start, because activating the manager sends the request. Port 0 leaves
        // the choice of port to the system, and the URL is read back from the running server for
        // that reason. A failed ASSERT leaves only this helper, not the calling test.
        eng::TimeServerOptions o;
        o.at = eng::DateTime::Parse(at);
        o.logRequests = false;
        server = std::make_unique<eng::TimeServer>(o);
        ASSERT_NE(server->Start("127.0.0.1", 0), 0) << server->error();
        SaveManager::SetTimeServerUrl(server->Url());
    }

    // The file an earlier session left.
    void SavedBefore(const std::function<void(SaveFile::Data&)>& edit) {
        // Begins with a complete new record so a test edits only the fields it cares about. The
        // storage calls return something that is true on failure, hence ASSERT_FALSE. No backup is
        // kept, so the edited record is the only save this helper leaves.
        auto d = SaveFile::NewRecord();
        edit(*d);
        auto bytes = SaveFile::Encode(*d);
        ASSERT_TRUE(bytes);
        ASSERT_FALSE(eng::storage::EnsureDirectory(dataDir.string()));
        ASSERT_FALSE(eng::storage::ReplaceFile(SavePath(), *bytes, {.keepBackup = false}));
    }

    // The object is switched off before the component is added, so start-up waits until the
    // options and callbacks are in place. Activating it earlier could send the request with the
    // default timeouts, or report an outcome that nobody counts.
    void Start(const char* deviceNow, const std::function<void(SaveManager&)>& before = {}) {
        clock.Set(T(deviceNow));
        eng::Object* o = tw.world.CreateRoot("SaveManager");
        o->SetActive(false);
        sm = o->AddComponent<SaveManager>();
        if (before) before(*sm);
        sm->connectSuccessCallback = [this] { ++successes; };
        sm->connectFailCallback = [this](int code) { failures.push_back(code); };
        o->SetActive(true);
        // Nothing is told from inside the creation, even for a request refused on the spot.
        EXPECT_EQ(successes, 0);
        EXPECT_TRUE(failures.empty());
        Settle();
    }

    // Network work is pumped ahead of the world step, and both are needed for a request to move
    // along in a test that has no main loop.
    void Frame() {
        eng::HttpClient::Global().Poll(5);
        tw.world.Step(1.f / 60.f);
    }
    // The limit of 3000 frames turns a request that never ends into a failed assertion instead of
    // a hung test.
    void Settle() {
        for (int i = 0; i < 3000 && sm->requestInFlight(); ++i) Frame();
        ASSERT_FALSE(sm->requestInFlight());
    }
    // Game time (and the device clock with it) in steps of `step` seconds.
    void Run(double seconds, float step = 10.f) {
        // Steps are whole, so a length that is not a multiple of the step overshoots: 25 seconds
        // at the default step would run 30. The HTTP client is not polled here, so use Settle
        // while a request is out.
        for (double done = 0; done < seconds; done += step) tw.world.Step(step);
    }

    // Reads the save from disk on each call, so it shows what was really written and not the
    // manager's copy. An unreadable file is recorded as a failure and gives null.
    std::shared_ptr<SaveFile::Data> File() const {
        auto r = SaveFile::ReadSaveFile(SavePath());
        EXPECT_TRUE(r) << r.error().ToString();
        return r ? *r : nullptr;
    }
    // A missing directory and an empty one both count, so a leftover scratch or backup file would
    // be noticed too. The error_code overloads report trouble without throwing.
    bool NothingWritten() const {
        std::error_code ec;
        return !fs::exists(dataDir, ec) || fs::is_empty(dataDir, ec);
    }
};

// One row of the start-up table. The fields up to device are the situation before start-up, and
// days, timeOut and bonus are what must come out of it.
struct LoginCase {
    const char* what;
    const char* lastSave;  // nullptr: first start, no file
    double timeOutBefore;
    uint32_t daysBefore;
    const char* server;
    const char* device;
    uint32_t days;
    double timeOut;
    bool bonus;
};

}  // namespace

TEST(SaveStartup, LoginDaysTimeAwayAndTheBonusAtStartUp) {
    // Time away is server time minus last save, added to the earlier total: 03:00 to 08:00 on top
    // of 2 gives 7. The bonus needs more than six hours, so exactly 6 earns none. A clock set back
    // adds a negative gap, 3 - 1.5 = 1.5. A first start counts as though the last save were at
    // tick 0. A day is added when a 10:00 lies between the two times: 11:00 to 09:30 crosses none
    // despite 22.5 hours, while 44 hours from noon on the 8th crosses one.
    const LoginCase cases[] = {
        {"first start", nullptr, 0, 0, "2026-03-10T09:00:00", "2026-03-10T09:00:00", 1, T("2026-03-10T09:00:00") / kHour, true},
        {"five hours, no reset between", "2026-03-10T03:00:00", 0, 4, "2026-03-10T08:00:00", "2026-03-10T08:00:00", 4, 5, false},
        {"five hours on top of two", "2026-03-10T03:00:00", 2, 4, "2026-03-10T08:00:00", "2026-03-10T08:00:00", 4, 7, true},
        {"exactly six hours", "2026-03-10T02:00:00", 0, 4, "2026-03-10T08:00:00", "2026-03-10T08:00:00", 4, 6, false},
        // The device is three hours behind: the server's clock decides; the reset is 10:00 by the
        // device's date.
        {"09:00 to 11:00 across the reset", "2026-03-10T09:00:00", 0, 4, "2026-03-10T11:00:00", "2026-03-10T08:00:00", 5, 2, false},
        {"11:00 to 09:30 the next day", "2026-03-10T11:00:00", 0, 4, "2026-03-11T09:30:00", "2026-03-11T09:30:00", 4, 22.5, true},
        {"more than a day away", "2026-03-08T12:00:00", 0, 4, "2026-03-10T08:00:00", "2026-03-10T08:00:00", 5, 44, true},
        {"clock set back", "2026-03-10T12:00:00", 3, 4, "2026-03-10T10:30:00", "2026-03-10T10:30:00", 4, 1.5, false},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.ServeTime(c.server);
        // A row without a last save writes nothing, so the manager finds no file, which differs
        // from finding an empty record.
        if (c.lastSave)
            s.SavedBefore([&](SaveFile::Data& d) {
                d.lastloginTime = T(c.lastSave);
                d.totalTimeOut = c.timeOutBefore;
                d.totalDaysPlayed = c.daysBefore;
            });
        s.Start(c.device);
        // These are ASSERTs because playerData is dereferenced below, and it stays null when
        // start-up fails.
        ASSERT_EQ(s.successes, 1);
        EXPECT_TRUE(s.failures.empty());
        ASSERT_TRUE(s.sm->loadSuccessful);
        EXPECT_EQ(s.sm->serverTime, T(c.server));
        EXPECT_EQ(s.sm->ServerNow(), T(c.server));  // the reply was read on this very frame
        // The gap is server time less device time, so it is about three hours in the row where the
        // server says 11:00 and the device 08:00.
        EXPECT_EQ(s.sm->gapTime, T(c.server) - eng::Time::NowTicks());

        const SaveFile::Data& mem = *s.sm->playerData;
        EXPECT_EQ(mem.totalDaysPlayed, c.days);
        // The daily missions are reset exactly when the day count moves, which includes the first
        // start's step from 0 to 1.
        EXPECT_EQ(mem.dailyMissionReset, c.days != c.daysBefore);
        EXPECT_DOUBLE_EQ(mem.totalTimeOut, c.timeOut);
        EXPECT_EQ(s.sm->LoginGapBonus(), c.bonus ? 1.0 : 0.0);

        // No test code has called SaveData at this point, so these checks also prove that start-up
        // writes the record by itself.
        auto file = s.File();
        ASSERT_TRUE(file);
        EXPECT_EQ(file->lastloginTime, T(c.server));  // stamped with server now, not the device time
        EXPECT_EQ(file->totalDaysPlayed, c.days);
        EXPECT_DOUBLE_EQ(file->totalTimeOut, c.timeOut);
        EXPECT_EQ(file->level, 1u);
    }
}

// Starts half an hour before a reset that the start-up itself must not count: from 11:00 to 09:30
// the next day no 10:00 has passed. The count has to come later, from the watch that runs while
// the game is open.
TEST(SaveStartup, TheWatchCountsTheDayAt10WhenStartedJustBefore) {
    Session s;
    s.ServeTime("2026-03-11T09:30:00");
    s.SavedBefore([](SaveFile::Data& d) {
        d.lastloginTime = T("2026-03-10T11:00:00");
        d.totalDaysPlayed = 4;
    });
    s.Start("2026-03-11T09:30:00");
    ASSERT_TRUE(s.sm->loadSuccessful);
    EXPECT_EQ(s.sm->playerData->totalDaysPlayed, 4u);

    s.Run(29 * 60 + 50);  // 09:59:50
    EXPECT_EQ(s.sm->playerData->totalDaysPlayed, 4u);
    EXPECT_EQ(s.File()->totalDaysPlayed, 4u);
    // Two steps of ten seconds carry the clock past 10:00. The watch saves as it counts, so the
    // stamp must fall after 10:00:00 and within one step of it, which is the window checked below.
    s.Run(20);
    EXPECT_EQ(s.sm->playerData->totalDaysPlayed, 5u);
    EXPECT_TRUE(s.sm->playerData->dailyMissionReset);
    auto file = s.File();
    EXPECT_EQ(file->totalDaysPlayed, 5u);
    EXPECT_GT(file->lastloginTime, T("2026-03-11T10:00:00"));
    EXPECT_LE(file->lastloginTime, T("2026-03-11T10:00:10"));
    // The day is counted in the watch, not in the hours away: those grow only at start-ups.
    EXPECT_DOUBLE_EQ(file->totalTimeOut, 22.5);
}

TEST(SaveStartup, AGameLeftRunningCountsADayAtEach10) {
    Session s;
    s.ServeTime("2026-03-10T09:00:00");
    s.SavedBefore([](SaveFile::Data& d) {
        d.lastloginTime = T("2026-03-10T08:30:00");
        d.totalDaysPlayed = 3;
    });
    s.Start("2026-03-10T09:00:00");
    ASSERT_TRUE(s.sm->loadSuccessful);
    // Bound to the manager's live record, so each pass of the loop sees the current count without
    // fetching it again.
    const auto& d = *s.sm->playerData;
    EXPECT_EQ(d.totalDaysPlayed, 3u);

    // Each entry is a further stretch of time, not a time since the start: 09:00 plus 59 minutes,
    // then 2 more, and so on. All are whole minutes, so the 60-second steps land on them without
    // overshoot.
    const std::pair<double, uint32_t> checkpoints[] = {
        {59 * 60, 3},                  // 09:59 first day
        {2 * 60, 4},                   // 10:01
        {23 * 3600 + 57 * 60, 4},      // 09:58 next day
        {3 * 60, 5},                   // 10:01 next day
    };
    for (auto [seconds, days] : checkpoints) {
        s.Run(seconds, 60.f);
        EXPECT_EQ(d.totalDaysPlayed, days);
        EXPECT_EQ(s.File()->totalDaysPlayed, days);
        // The watch must be renewed after each reset without leaving the old one running, since a
        // second watch could count the same 10:00 again.
        EXPECT_EQ(s.tw.world.routines().count(), 1u) << "one reset watch at a time";
    }
    // Two resets have passed, on the 10th and the 11th, so the next one due is on the 12th.
    EXPECT_EQ(s.sm->ResetTime, T("2026-03-12T10:00:00"));
}

// Covers answers that must be refused and servers that give no answer at all. Both have to end
// alike, so that a failed start neither creates a record nor touches the disk.
TEST(SaveStartup, EveryFailureIsCode1WithNoRecordAndNoFile) {
    struct FailCase {
        const char* what;
        int status;
        std::string body;
    };
    // A good reply is six numbers joined by colons that form a real date. The HTTP 500 row carries
    // a valid time, so the status alone must reject it. The web page contains one too, so the
    // whole body has to match, not some part of it. 99999999999 is above 4294967295, the largest
    // unsigned 32-bit value, and must not wrap into a plausible year.
    const FailCase replies[] = {
        {"HTTP 500", 500, "2026:3:10:9:0:0"},
        {"HTTP 404", 404, "not here"},
        {"empty body", 200, ""},
        {"five fields", 200, "2026:3:10:9:0"},
        {"not numbers", 200, "a:b:c:d:e:f"},
        {"no such day", 200, "2026:2:30:9:0:0"},
        {"no such hour", 200, "2026:3:10:24:0:0"},
        {"month 13", 200, "2026:13:1:0:0:0"},
        {"beyond 32 bits", 200, "99999999999:1:1:0:0:0"},
        {"a web page", 200, "<html><body>2026:3:10:9:0:0</body></html>"},
        {"a good start and a body over 1 KiB", 200, "2026:3:10:9:0:0:" + std::string(1100, '0')},
    };
    for (const FailCase& c : replies) {
        SCOPED_TRACE(c.what);
        Session s;
        testnet::FakeHttpServer server(c.status, c.body);
        SaveManager::SetTimeServerUrl(server.Url());
        s.Start("2026-03-10T09:00:00");
        // One hit shows that the manager does not ask again by itself after a failure.
        EXPECT_EQ(server.hits(), 1);
        EXPECT_EQ(s.failures, std::vector<int>{1});
        EXPECT_EQ(s.successes, 0);
        EXPECT_FALSE(s.sm->loadSuccessful);
        EXPECT_EQ(s.sm->playerData, nullptr);
        EXPECT_EQ(s.sm->lastFailure(), 1);
        EXPECT_TRUE(s.NothingWritten());
    }

    // The address is a function so that it is made when its row runs; a port found closed is then
    // used at once, with little time for something else to open it.
    struct NoServer {
        const char* what;
        std::function<std::string()> url;
    };
    // Lives outside the loop because the row's lambda holds a reference to it.
    testnet::SilentServer silent;
    const NoServer others[] = {
        {"server down", [] { return "http://127.0.0.1:" + std::to_string(testnet::ClosedPort()) + std::string(eng::kServerTimePath); }},
        {"accepts and never answers", [&] { return silent.Url(); }},
        {"not a URL the game fetches", [] { return std::string("ftp://127.0.0.1/time"); }},
    };
    for (const NoServer& c : others) {
        SCOPED_TRACE(c.what);
        Session s;
        SaveManager::SetTimeServerUrl(c.url());
        // The game waits 10 s for a silent server; the test shortens the wait, not the path.
        s.Start("2026-03-10T09:00:00", [](SaveManager& m) { m.requestOptions.totalTimeoutMs = 300; });
        // The ftp row is reported in the same way as the others: Start has checked that no failure
        // was told during activation, and by the time it has settled there is exactly one.
        EXPECT_EQ(s.failures, std::vector<int>{1});
        EXPECT_EQ(s.successes, 0);
        EXPECT_EQ(s.sm->playerData, nullptr);
        EXPECT_TRUE(s.NothingWritten());
    }
}

// Pins the limits used in the real game, which the failure test above replaces on its own instance
// only.
TEST(SaveStartup, TheRequestWaitsAtMost5SecondsToConnectAnd10InAll) {
    auto o = SaveManager::DefaultRequestOptions();
    EXPECT_EQ(o.connectTimeoutMs, 5000);
    EXPECT_EQ(o.totalTimeoutMs, 10000);
    EXPECT_EQ(o.maxBody, eng::kServerTimeMaxBody);
}

TEST(SaveStartup, ARetryAfterAFailureRunsTheRequestAgainAndThenStartsUp) {
    Session s;
    testnet::FakeHttpServer server(503, "busy");
    SaveManager::SetTimeServerUrl(server.Url());
    s.Start("2026-03-10T09:00:00");
    ASSERT_EQ(s.failures, std::vector<int>{1});

    // The same server object changes its answer, so the URL already given to the manager stays
    // good for the retry.
    server.Set({200, "2026:3:10:9:0:0", {}, false});
    // The return value says whether a request was begun. While one is out a second is refused, and
    // the last failure is cleared as soon as the retry starts, before its outcome is known.
    EXPECT_TRUE(s.sm->RetryServerTime());
    EXPECT_FALSE(s.sm->RetryServerTime()) << "a second request while one is out";
    EXPECT_EQ(s.sm->lastFailure(), 0);
    s.Settle();
    EXPECT_EQ(server.hits(), 2);
    EXPECT_EQ(s.successes, 1);
    EXPECT_EQ(s.failures, std::vector<int>{1});
    ASSERT_TRUE(s.sm->loadSuccessful);
    EXPECT_EQ(s.File()->totalDaysPlayed, 1u);
    // After a successful start-up a retry is refused without contacting the server, so the hits
    // stay at 2: the failed request and the one retry.
    EXPECT_FALSE(s.sm->RetryServerTime()) << "start-up happens once";
    EXPECT_EQ(server.hits(), 2);
}

TEST(SaveStartup, AnUnreadableSaveIsKeptAsideAndTheMenuIsTold) {
    Session s;
    s.ServeTime("2026-03-10T09:00:00");
    // The directory is made by hand because SavedBefore, which would create it, can write only a
    // valid record.
    ASSERT_FALSE(eng::storage::EnsureDirectory(s.dataDir.string()));
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Start reads it.
    std::ofstream(s.SavePath(), std::ios::binary) << "this is not a save file";
    s.Start("2026-03-10T09:00:00");
    ASSERT_TRUE(s.sm->loadSuccessful);
    EXPECT_TRUE(s.sm->saveReplaced);
    ASSERT_FALSE(s.sm->unreadableSavePath.empty());
    std::ifstream kept(s.sm->unreadableSavePath);
    std::string text((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(text, "this is not a save file");
    EXPECT_EQ(s.File()->totalDaysPlayed, 1u);  // a first start's record took its place

    // The counterpart: a first start with no file also makes a new record, but must not be
    // reported as a replaced save. This Session takes over the process-wide settings, so the first
    // one is not run again.
    Session fine;
    fine.ServeTime("2026-03-10T09:00:00");
    fine.Start("2026-03-10T09:00:00");
    EXPECT_FALSE(fine.sm->saveReplaced);
    EXPECT_TRUE(fine.sm->unreadableSavePath.empty());
}

namespace {
std::vector<nlohmann::json> gSaveEvents;
// The observer is a plain function, so it collects into a global. Searching backwards from
// position 0 can match only at the start, which keeps the events whose names begin with "save."
// and drops the rest.
void RecordSave(const nlohmann::json& line, void*) {
    if (line["event"].get<std::string>().rfind("save.", 0) == 0) gSaveEvents.push_back(line);
}
}  // namespace

TEST(SaveStartup, ASaveThatCannotBeWrittenKeepsTheRecordTellsThePlayerOnceAndIsTriedAgain) {
    Session s;
    // The game's own banner.
    std::ifstream layout(std::string(QUORREL_CONTENT_SOURCE_DIR) + "/layouts/menu/SaveNotice.json");
    // Copied into the test world's own content, so the banner is built from the layout the game
    // uses.
    s.tw.Write("layouts/menu/SaveNotice.json", std::string(std::istreambuf_iterator<char>(layout), {}));
    s.ServeTime("2026-03-10T09:00:00");
    s.Start("2026-03-10T09:00:00");
    ASSERT_TRUE(s.sm->loadSuccessful);
    // Emptied after start-up, which saves too, so the counts below begin with the first blocked
    // write.
    gSaveEvents.clear();
    eng::Events::SetObserver(RecordSave, nullptr);

    // The file's scratch copy is a folder that cannot be taken away: no write can begin (even for
    // root, which a read-only folder would not stop).
    const fs::path scratch = s.SavePath() + ".tmp";
    fs::create_directories(scratch / "in-the-way");
    // A changed value tells the two copies apart: after the failed save memory holds 77, while the
    // file keeps what start-up wrote.
    s.sm->playerData->coins = 77;
    s.sm->SaveData();
    EXPECT_TRUE(s.sm->saveFailing());
    EXPECT_EQ(s.sm->playerData->coins, 77u) << "the record is kept in memory";
    EXPECT_NE(s.File()->coins, 77u);
    ASSERT_EQ(gSaveEvents.size(), 1u);
    EXPECT_EQ(gSaveEvents[0]["event"], "save.failed");
    EXPECT_EQ(gSaveEvents[0]["told"], true);
    eng::Object* banner = s.tw.world.Find("~SaveNotice");
    ASSERT_NE(banner, nullptr);
    auto* notice = banner->GetComponent<SaveNotice>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->showing());
    EXPECT_NE(notice->text().find("quorrel.tmp"), std::string::npos) << notice->text();
    EXPECT_NE(notice->text().find("kept while you play"), std::string::npos) << notice->text();

    // Failing again is not told again; the banner goes by itself.
    s.sm->playerData->coins = 78;
    // The failure is still logged as an event, but with told set to false, so the log stays
    // complete without bothering the player twice.
    s.sm->SaveData();
    ASSERT_EQ(gSaveEvents.size(), 2u);
    EXPECT_EQ(gSaveEvents[1]["told"], false);
    s.Run(8, 0.5f);
    EXPECT_FALSE(notice->showing());

    // The next save after the way is clear writes everything kept.
    fs::remove_all(scratch);
    // The file must now hold 78, the latest value in memory. The 77 was never written, because a
    // save writes the current record and not a queue of missed ones.
    s.sm->SaveData();
    EXPECT_FALSE(s.sm->saveFailing());
    ASSERT_EQ(gSaveEvents.size(), 3u);
    EXPECT_EQ(gSaveEvents[2]["event"], "save.recovered");
    EXPECT_EQ(s.File()->coins, 78u);
    // The observer is process-wide, so it is removed here to keep later tests' events out of the
    // list.
    eng::Events::SetObserver(nullptr, nullptr);
}

TEST(SaveStartup, AnOlderRecordIsRepairedOnLoad) {
    Session s;
    s.ServeTime("2026-03-10T09:00:00");
    // Builds a record with gaps: level 0, one list too short, and other parts absent altogether.
    s.SavedBefore([](SaveFile::Data& d) {
        d.lastloginTime = T("2026-03-10T08:00:00");
        d.level = 0;
        d.fragmentList.reset();
        d.rewardFragment = std::vector<int32_t>{2, 3};
        d.towerData = nullptr;
        d.upgrade.reset();
        d.achieve.reset();
    });
    s.Start("2026-03-10T09:00:00");
    ASSERT_TRUE(s.sm->loadSuccessful);
    // The file is checked, not memory, because start-up saves after the repair and the mended
    // record must reach the disk. A short list keeps its values and is filled with zeros to seven
    // entries, so {2, 3} becomes {2, 3, 0, 0, 0, 0, 0}. Level 0 is raised to 1.
    auto file = s.File();
    EXPECT_EQ(file->level, 1u);
    EXPECT_EQ(file->fragmentList, std::vector<int32_t>(7, 0));
    EXPECT_EQ(file->rewardFragment, (std::vector<int32_t>{2, 3, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(file->towerData);
    EXPECT_EQ(*file->towerData, TowerData());
    // Present but empty is the rule for these two, so their presence is asserted before they are
    // dereferenced.
    ASSERT_TRUE(file->upgrade && file->achieve);
    EXPECT_TRUE(file->upgrade->empty());
    EXPECT_TRUE(file->achieve->empty());
}

TEST(SaveStartup, TheTimeServerIsTheConfiguredOneOrTheGamesOwn) {
    // A bare host gets the standard path added, a trailing slash must not lead to a double one,
    // and an address with a path of its own is used unchanged, port included.
    SaveManager::SetTimeServerUrl("https://time.example.org");
    EXPECT_EQ(SaveManager::TimeServerUrl(), "https://time.example.org" + std::string(eng::kServerTimePath));
    SaveManager::SetTimeServerUrl("https://time.example.org/");
    EXPECT_EQ(SaveManager::TimeServerUrl(), "https://time.example.org" + std::string(eng::kServerTimePath));
    SaveManager::SetTimeServerUrl("https://time.example.org:8443/other/time.php");
    EXPECT_EQ(SaveManager::TimeServerUrl(), "https://time.example.org:8443/other/time.php");

    // Unconfigured: the game's own server on loopback, asked over real HTTP.
    Session s;
    SaveManager::SetTimeServerUrl("");
    const std::string own = SaveManager::TimeServerUrl();
    // Only the beginning is compared, because the port is not fixed.
    EXPECT_EQ(own.rfind("http://127.0.0.1:", 0), 0u) << own;
    EXPECT_NE(own.find(std::string(eng::kServerTimePath)), std::string::npos);
    s.Start("2026-03-10T09:00:00");
    EXPECT_EQ(s.successes, 1);
    EXPECT_TRUE(s.sm->loadSuccessful);
}
