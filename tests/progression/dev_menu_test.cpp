/*
 * Drives the developer menu as a user would, with clicks on its hidden button, text put in the
 * input queue and the enter key, then reads the outcome from logged events, the saved record and
 * the scene name. DevMenu places the menu and Enter runs the whole sequence of opening, typing and
 * confirming. A confirmation reloads the scene "Menu 2", so what has to be known about the old
 * field is gathered by FieldProbe before that frame ends. The last test covers the screenshot
 * component, which shares the same test world but not the menu.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "devtools/DebugTool.h"
#include "devtools/Screenshot.h"
#include "engine/physics/Physics.h"
#include "engine/storage/Storage.h"
#include "tests/progression/tower_world.h"

namespace {

// Notes the field's state late in every frame, after the frame's confirmation ran.
struct FieldProbe : eng::Component {
    // Static, so the values can still be read once the reload has taken the scene away. The
    // starting values differ from the expected "" and false, so a probe that never ran makes the
    // test fail.
    static inline std::string text = "unseen";
    static inline bool active = true;
    eng::InputField* field = nullptr;
    void LateUpdate() override {
        text = field->text;
        active = field->obj().activeSelf();
    }
};

// The menu on a canvas, one frame old, so its components have started before a test uses them. The
// tool stays null when the layout cannot be placed, which is why tests assert it first.
struct DevMenu : TowerWorld {
    DebugTool* tool = nullptr;
    eng::Object* menu = nullptr;
    DevMenu() {
        // It sits in a window of the menu (the settings window) and fills it.
        eng::Object* window = canvas->AddChild("Settings");
        window->rect().sizeDelta = {520, 560};
        window->AddComponent<eng::Image>()->picture.name = "menu/window_mid";
        menu = Place("menu/DeveloperMenu", window);
        tool = menu ? menu->GetComponent<DebugTool>() : nullptr;
        Frames(1);
    }
    eng::Object* Field() const { return menu->FindPath("Panel/Field"); }
    // Opens the field by its hidden button, taps it, types and confirms with the enter key.
    void Enter(const std::string& word) {
        Click(menu->Find("Open"));
        Click(Field());
        eng::Input::QueueText(word);
        // The queued text needs a frame to reach the field; with the enter key in the same frame
        // the word could be confirmed before it had arrived.
        Frames(1);
        Key(eng::Key::Return);
    }
};

}  // namespace

TEST(DeveloperMenu, EachCodeWordGrantsItsEffectAndEveryEntrySavesAndReloadsTheMenu) {
    struct Case {
        std::string typed, code;
        double gap;
        int32_t exp, points, coins, fragments;
    };
    // Columns after the typed word: logged code, login gap, experience, points, coins, and the
    // amount expected of all seven fragment kinds. Words match exactly, so a capital letter or a
    // trailing space yields an empty code and no reward, yet is still logged, saved and followed
    // by the reload.
    const std::vector<Case> cases = {
        {"plumb", "plumb", 2, 0, 0, 0, 0},
        {"zephyr", "zephyr", 0, 500000, 500000, 1002, 0},  // the coin upgrade adds its bonus
        {"moth", "moth", 0, 0, 0, 0, 100},
        {"Zephyr", "", 0, 0, 0, 0, 0},
        {"zephyr ", "", 0, 0, 0, 0, 0},
        {"", "", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that rewards of one word do not add to those of the next.
        DevMenu d;
        ASSERT_NE(d.tool, nullptr);
        d.record().upgrade->push_back(std::make_shared<UpgradedData>("U3"));
        // The coin upgrade at level 4 adds 2 coins to a coin reward: 1000 + 2 gives the 1002 of
        // "zephyr". The other words pay no coins, so they must stay at 0 despite the upgrade.
        d.record().upgrade->back()->level = 4;
        EXPECT_FALSE(d.menu->Find("Panel")->activeSelf());
        d.Enter(c.typed);

        ASSERT_EQ(d.Count("dev.code"), 1) << c.typed;
        EXPECT_EQ(d.Last("dev.code")->at("code"), c.code) << c.typed;
        EXPECT_EQ(d.sm->LoginGapBonus(), c.gap) << c.typed;
        auto saved = d.Saved();
        ASSERT_TRUE(saved) << c.typed;
        EXPECT_EQ(saved->rewardExp, c.exp) << c.typed;
        EXPECT_EQ(saved->rewardPoint, c.points) << c.typed;
        EXPECT_EQ(saved->rewardCoins, c.coins) << c.typed;
        for (int k = 0; k < 7; ++k) EXPECT_EQ((*saved->rewardFragment)[size_t(k)], c.fragments) << c.typed << k;
        EXPECT_EQ(d.world.sceneName(), "Menu 2") << c.typed;
    }
}

TEST(DeveloperMenu, WireTurnsTheColliderOutlinesOnAndOff) {
    ASSERT_FALSE(eng::PhysicsWorld::debugView());
    // The outline flag belongs to the physics class and outlives a world, so the second pass finds
    // it on and the same word turns it off. That also leaves it off for the tests that follow.
    for (bool expected : {true, false}) {
        DevMenu d;
        ASSERT_NE(d.tool, nullptr);
        d.Enter("wire");
        EXPECT_EQ(d.Last("dev.code")->at("code"), "wire");
        EXPECT_EQ(eng::PhysicsWorld::debugView(), expected);
    }
}

TEST(DeveloperMenu, TheFieldIsHiddenAndEmptiedAfterAConfirmationAndOpeningTwiceBindsOnce) {
    DevMenu d;
    d.Click(d.menu->Find("Open"));
    // The second opening, after the click above. Had it bound the confirmation handler again, one
    // enter key would log "dev.code" twice.
    d.tool->ShowPasswordMenu();
    EXPECT_TRUE(d.Field()->activeInHierarchy());
    auto* field = d.Field()->GetComponent<eng::InputField>();
    // The menu reloads at the end of the confirming frame; the field is looked at before that.
    auto* probe = d.canvas->AddComponent<FieldProbe>();
    // The probe sits on the canvas rather than in the panel, so hiding the panel does not stop its
    // LateUpdate.
    probe->field = field;
    field->Focus();
    eng::Input::QueueText("moth");
    d.Frames(1);
    d.Key(eng::Key::Return);
    EXPECT_EQ(d.Count("dev.code"), 1);
    EXPECT_EQ(FieldProbe::text, "");
    EXPECT_FALSE(FieldProbe::active);
    EXPECT_EQ(d.world.sceneName(), "Menu 2");
}

TEST(DeveloperMenu, QuiltDiscardsTheRecordThroughTheSafeSavePathAndKeepsTheOldOne) {
    DevMenu d;
    d.record().level = 9;
    d.record().coins = 50;
    d.record().points = 777;
    // Puts the level 9 record on disk first, so that the save made by "quilt" has an older file to
    // turn into the backup.
    d.sm->SaveData();
    d.Enter("quilt");

    EXPECT_EQ(d.record().level, 1u);
    EXPECT_EQ(d.record().coins, 0u);
    // Both must point to the same new record; otherwise a later save could write the discarded one
    // back.
    EXPECT_EQ(d.sm->dataManager->saveData, d.sm->playerData);
    auto saved = d.Saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->level, 1u);
    EXPECT_EQ(saved->points, 0u);
    auto backup = SaveFile::ReadSaveFile(d.SavePath() + ".bak");
    ASSERT_TRUE(backup);
    EXPECT_EQ((*backup)->level, 9u);
    // The menu saves again as it rebuilds; the discarded record stays where no save goes.
    d.sm->SaveData();
    // Two further saves move newer files through ".bak", so the old record can be expected only at
    // DiscardedPath, a place of its own.
    d.sm->SaveData();
    auto kept = SaveFile::ReadSaveFile(DebugTool::DiscardedPath(d.SavePath()));
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)->coins, 50u);
    EXPECT_EQ((*kept)->points, 777u);
}

TEST(DeveloperMenu, TheCloseControlHidesThePanel) {
    DevMenu d;
    d.tool->ShowPasswordMenu();
    // With no listeners left, an end of editing caused by the click cannot run the confirmation,
    // so a hidden panel is the work of the close control.
    d.Field()->GetComponent<eng::InputField>()->onEndEdit.RemoveAllListeners();
    d.Click(d.menu->FindPath("Panel/Close"));
    EXPECT_FALSE(d.menu->Find("Panel")->activeSelf());
}

TEST(DeveloperMenu, ThePanelDraws) {
    DevMenu d;
    d.tool->ShowPasswordMenu();
    d.Field()->GetComponent<eng::InputField>()->Focus();
    eng::Input::QueueText("zep");
    d.Frames(2);
    d.Backdrop();
    Shot shot(d.world);
    shot.Draw(d.world, "dev_menu");
    EXPECT_GT(shot.Colours(), 30);
    // Taken off before the panel is hidden, so that losing the field cannot submit "zep" and
    // reload the menu between the two pictures.
    d.Field()->GetComponent<eng::InputField>()->onEndEdit.RemoveAllListeners();
    // The hidden button stays invisible: its corner looks like the window around it.
    d.menu->Find("Panel")->SetActive(false);
    shot.Draw(d.world, "dev_closed");
    eng::Vec2 spot = d.menu->Find("Open")->WorldCenter();
    // Compares the button's centre with a point 70 units to its left; a difference of up to 12 per
    // colour channel passes, which allows for shading in the window picture.
    SDL_Color at = shot.At(spot), beside = shot.At(spot + eng::Vec2{-70, 0});
    EXPECT_NEAR(at.r, beside.r, 12);
    EXPECT_NEAR(at.g, beside.g, 12);
    EXPECT_NEAR(at.b, beside.b, 12);
}

TEST(Screenshot, EachSpacePressNamesTheNextPictureAndCountsOn) {
    TowerWorld w;
    auto* s = w.canvas->AddComponent<Screenshot>();
    w.Frames(1);
    for (int i = 0; i < 3; ++i) w.Key(eng::Key::Space);
    // The number names the picture first and is raised afterwards: three presses use 1, 2 and 3
    // and leave 4 for the next.
    EXPECT_EQ(s->number, 4);
    ASSERT_EQ(w.Count("dev.screenshot"), 3);
    std::vector<std::string> files;
    for (auto& e : w.events)
        if (e["event"] == "dev.screenshot") files.push_back(e["file"]);
    EXPECT_EQ(files, (std::vector<std::string>{"_1.png", "_2.png", "_3.png"}));
    for (auto& e : w.events)
        if (e["event"] == "dev.screenshot") {
            const std::string path = e["path"];
            EXPECT_EQ(std::filesystem::path(path).parent_path(),
                      std::filesystem::path(eng::storage::DataDirectory()) / "screenshots")
                << "kept with the player's data, not in the working folder";
        }
}
