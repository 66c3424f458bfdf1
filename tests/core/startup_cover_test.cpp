/*
 * Checks what the player sees of start-up: the text on the menu's cover and the events reported
 * beside it. CoverScene writes a small scene holding the save manager and the cover. A test sets
 * the server URL, calls Load, and steps frames until a "startup." event arrives in gEvents, then
 * compares the event with the cover. The event list, observer, clock, data directory and URL are
 * shared by the whole process, so each CoverScene sets or clears them at both ends.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <fstream>
#include <vector>

#include "core/DataManager.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/storage/Storage.h"
#include "engine/ui/Widgets.h"
#include "tests/engine/TestWorld.h"
#include "tests/net/FakeServer.h"

namespace {

std::vector<nlohmann::json> gEvents;
// Keeps only events whose names begin with "startup.", so the waiting loops below are not ended by
// some other event.
void Record(const nlohmann::json& line, void*) {
    if (line["event"].get<std::string>().rfind("startup.", 0) == 0) gEvents.push_back(line);
}

// The cover of the menu scene as the game lays it out, with the save manager beside it.
struct CoverScene {
    TestWorld tw;
    // The same moment as the good replies in these tests, so server and device agree and only the
    // reporting is under test.
    eng::SteppedClock clock{eng::DateTime{2026, 3, 10, 9, 0, 0}.Ticks()};

    // The event list outlives each scene, so it is emptied before the observer goes in; otherwise
    // a loop waiting for the first event would stop at once on an old one.
    CoverScene() {
        gEvents.clear();
        eng::Events::SetObserver(Record, nullptr);
        eng::Time::SetDevice(&clock);
        eng::storage::SetDataDirectory((tw.dir / "data").string());
        // The notice starts inactive and the status reads "Loading", so any other state seen later
        // was set by the cover.
        tw.Write("layouts/scenes/Cover.json", R"({"roots": [
            {"name": "SaveManager", "components": [{"type": "SaveManager"}]},
            {"name": "Cover", "components": [{"type": "StartupCover", "status": "./Status", "notice": "./Notice"}],
             "children": [
               {"name": "Status", "components": [{"type": "Text", "text": "Loading"}]},
               {"name": "Notice", "active": false, "components": [{"type": "Text", "text": ""}]}]}]})");
    }
    ~CoverScene() {
        eng::Events::SetObserver(nullptr, nullptr);
        eng::Time::SetDevice(nullptr);
        eng::storage::SetDataDirectory("");
        SaveManager::SetTimeServerUrl("");
    }
    // The server URL must be set before this, since the scene brings the manager to life. Scene
    // errors are checked here so that a bad layout is reported as such, not as a null object in a
    // later lookup.
    void Load() {
        tw.world.LoadScene("Cover");
        ASSERT_TRUE(tw.world.sceneErrors().empty()) << tw.world.sceneErrors().front();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            eng::HttpClient::Global().Poll(5);
            tw.world.Step(1.f / 60.f);
        }
    }
    // Looked up on each call, because loading the scene again replaces the cover and would leave a
    // stored pointer dangling.
    std::string Status() { return tw.world.Find("Cover/Status")->GetComponent<eng::Text>()->text; }
    eng::Object* Notice() { return tw.world.Find("Cover/Notice"); }
};

}  // namespace

TEST(StartupReport, ASuccessIsToldOnceOnTheFrameItHappensAndShownOnTheCover) {
    CoverScene s;
    testnet::FakeHttpServer server(200, "2026:3:10:9:0:0");
    SaveManager::SetTimeServerUrl(server.Url());
    s.Load();
    // One frame at a time, so the loop stops on the very frame of the event and the frame number
    // compared below is still current. The limit of 600 ends the wait if no event comes.
    for (int i = 0; i < 600 && gEvents.empty(); ++i) s.Frames(1);
    ASSERT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(gEvents[0]["event"], "startup.ok");
    EXPECT_EQ(gEvents[0]["totalDaysPlayed"], 1);
    EXPECT_EQ(gEvents[0]["frame"].get<uint64_t>(), eng::Time::frameCount());
    EXPECT_EQ(s.Status(), "Ready! Let's play.");
    EXPECT_FALSE(s.Notice()->activeSelf());

    // The menu again (back from a run): nothing new is told; the new cover shows the state.
    s.Load();
    // A few frames give the new cover the chance to repeat the report, which it must not do. It
    // has to take its text from the manager's existing state, as the server is not asked again.
    s.Frames(3);
    EXPECT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(s.Status(), "Ready! Let's play.");
    EXPECT_EQ(server.hits(), 1) << "the file and the server are read once per process";
}

TEST(StartupReport, AnUnreadableSaveIsToldOnTheCoverAndSoIsABackupTakingItsPlace) {
    // Both passes start from the same broken save; only the presence of a readable backup differs,
    // and that decides which message is shown.
    for (bool backup : {true, false}) {
        SCOPED_TRACE(backup ? "with a backup" : "without one");
        CoverScene s;
        testnet::FakeHttpServer server(200, "2026:3:10:9:0:0");
        SaveManager::SetTimeServerUrl(server.Url());
        const std::string dir = (s.tw.dir / "data").string();
        ASSERT_FALSE(eng::storage::EnsureDirectory(dir));
        if (backup) {
            auto bytes = SaveFile::Encode(*SaveFile::NewRecord());
            ASSERT_TRUE(bytes.ok());
            // Written straight to the backup's name, so the broken main file is the only other
            // save in the directory.
            ASSERT_FALSE(eng::storage::ReplaceFile(dir + "/quorrel.bak", *bytes, {.keepBackup = false}));
        }
        std::ofstream(dir + "/quorrel", std::ios::binary) << "not a save";
        s.Load();
        for (int i = 0; i < 600 && gEvents.empty(); ++i) s.Frames(1);
        // Checked before the message, because the manager's path is read below, and because a
        // broken save must still end in a successful start-up.
        ASSERT_TRUE(SaveManager::instance && SaveManager::instance->loadSuccessful);
        ASSERT_TRUE(s.Notice()->activeSelf());
        const std::string said = s.Notice()->GetComponent<eng::Text>()->text;
        if (backup) {
            EXPECT_NE(said.find("its backup was loaded"), std::string::npos) << said;
            // The message must give the full path of the file set aside, so the player can find
            // it.
            EXPECT_NE(said.find(SaveManager::instance->unreadableSavePath), std::string::npos) << said;
            EXPECT_NE(said.find("quorrel.unreadable-"), std::string::npos) << said;
        } else {
            EXPECT_NE(said.find("a new one was started"), std::string::npos) << said;
        }
    }
}

TEST(StartupReport, AFailureShowsItsCodeOnTheCoverAndARetrysOutcomeIsToldToo) {
    CoverScene s;
    testnet::FakeHttpServer server(500, "no");
    SaveManager::SetTimeServerUrl(server.Url());
    s.Load();
    for (int i = 0; i < 600 && gEvents.empty(); ++i) s.Frames(1);
    ASSERT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(gEvents[0]["event"], "startup.failed");
    EXPECT_EQ(gEvents[0]["code"], 1);
    EXPECT_EQ(s.Status(), "Offline");
    ASSERT_TRUE(s.Notice()->activeSelf());
    EXPECT_NE(s.Notice()->GetComponent<eng::Text>()->text.find("(code 1)"), std::string::npos);
    // Further frames pass with the failure still standing, to show that the event marks the moment
    // it happened and is not sent for as long as it lasts.
    s.Frames(5);
    EXPECT_EQ(gEvents.size(), 1u) << "a failure is told once";

    server.Set({200, "2026:3:10:9:0:0", {}, false});
    ASSERT_TRUE(SaveManager::instance->RetryServerTime());
    // Waits for a second event, since the failure is still in the list.
    for (int i = 0; i < 600 && gEvents.size() < 2; ++i) s.Frames(1);
    ASSERT_EQ(gEvents.size(), 2u);
    EXPECT_EQ(gEvents[1]["event"], "startup.ok");
    EXPECT_EQ(s.Status(), "Ready! Let's play.");
    // The failure had switched the notice on, so a successful retry has to hide it again as well
    // as change the status.
    EXPECT_FALSE(s.Notice()->activeSelf());
}
