// Walks every menu page and window with the largest values a save record holds and with an empty
// one, and checks each text the last frame drew: its lines fit its rectangle, it was not shrunk
// below a readable size, and it lies on the screen.
#include "menu_harness.h"

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <tuple>

#include "core/Data.h"
#include "engine/core/Clock.h"

using namespace menutest;

namespace {

// This limit applies only to text drawn smaller than it was authored, so a label authored below 16
// and drawn at its own size passes.
constexpr float kReadable = 16;  // canvas units: the smallest size a text may be shrunk to
constexpr float kSlack = 1;      // rounding of the drawn extent

std::shared_ptr<SaveFile::Data> Rich() {
    // The record starts from a returning player, because a first launch opens the lucky draw
    // before anything else and its window would stand in front of the pages.
    auto d = Session::Returning();
    d->level = 20;
    d->coins = d->points = d->exp = 4'000'000'000u;
    d->totalDaysPlayed = d->totalGamesPlayed = d->totalTapCounts = UINT32_MAX;
    d->fragmentList = std::vector<int32_t>(7, 999'999);
    // Ids 19 and 25 stay unowned, so the last step of the pages walk still has a game to reveal
    // when it clicks BuyOne.
    for (int id = 1; id <= 27; ++id)
        if (id != 19 && id != 25) Session::Own(*d, id, 1000, 5);  // two premium games left to buy
    // Calling emplace drops whatever list was there and starts an empty one, so the record holds
    // just the five upgrades pushed below.
    d->upgrade.emplace();
    const std::pair<const char*, int> levels[] = {{"U1", 10}, {"U2", 9}, {"U3", 5}, {"U4", 1}, {"U5", 10}};
    for (auto [id, level] : levels) {
        auto u = std::make_shared<UpgradedData>(id);
        u->level = level;
        d->upgrade->push_back(u);
    }
    d->achieve.emplace();
    // Each row is id, level, progress and complete; finished and unfinished awards are mixed so
    // that both kinds of row get measured.
    const std::tuple<const char*, int, float, bool> awards[] = {{"A1", 5, 1e6f, true},  {"A2", 3, 143000.f, false},
                                                                {"A3", 5, 250.f, true}, {"A4", 4, 599.f, false},
                                                                {"A5", 5, 499999.f, false}, {"A6", 2, 199.f, false}};
    for (auto [id, level, progress, complete] : awards) {
        auto a = std::make_shared<AchievementRecord>(id);
        a->level = level;
        a->progress = progress;
        a->complete = complete;
        d->achieve->push_back(a);
    }
    auto t = std::make_shared<TowerData>();
    t->life = 5;
    t->goal = 950;
    t->currentFloor = 37;
    t->currentHighScore = 36000;
    t->highScoreFloor = 50;
    t->highScorePoint = INT32_MAX;
    // Since 7 and 27 share no factor, the first 27 floors use each game id from 1 to 27 once: k =
    // 0 gives 1, k = 1 gives 8, k = 4 gives 2. The pattern starts over at k = 27. The second value
    // cycles through 0 to 9.
    for (int k = 0; k < 50; ++k) t->towerList.push_back(std::make_shared<TowerContain>((k * 7) % 27 + 1, k % 10));
    d->towerData = t;
    return d;
}

// Zeros and empty lists: level 1 with only the three first games (with none, their reveal would
// stand in front of every page), no stock, no upgrades, awards, missions or tower.
std::shared_ptr<SaveFile::Data> Empty() {
    auto d = Session::Returning();
    d->level = 1;
    for (int id : {1, 2, 7}) Session::Own(*d, id);
    return d;
}

// Misfits are collected here instead of asserted on the spot, so one run reports them across all
// of a record's walks.
struct Problem {
    std::string shot, path, text, why;
};

// Every drawn text of a dump that does not fit.
void Check(const fs::path& dump, const std::string& shot, std::vector<Problem>& out, int& checked) {
    // With exceptions turned off, broken JSON comes back as a discarded value, and the assertion
    // below can then name the dump. That assertion leaves only this function; the caller carries
    // on.
    json tree = json::parse(Slurp(dump), nullptr, false);
    ASSERT_FALSE(tree.is_discarded()) << "no dump " << dump;
    // The stack holds pointers into the parsed tree, so the tree must outlive the loop and must
    // not be changed while it runs.
    std::vector<const json*> stack;
    for (auto& r : tree["roots"]) stack.push_back(&r);
    while (!stack.empty()) {
        const json& j = *stack.back();
        stack.pop_back();
        // Children are pushed before the skip below, so a node without text of its own still has
        // its subtree walked. The contains test is needed because a const json may not be indexed
        // with a key it lacks.
        if (j.contains("children"))
            for (auto& c : j["children"]) stack.push_back(&c);
        if (!j.value("active", false) || !j.contains("font")) continue;
        const auto& f = j["font"];
        // The font array holds the authored size, the drawn size, and then the width and height of
        // the drawn text, in that order.
        const float authored = f[0], drawn = f[1], w = f[2], h = f[3];
        if (drawn <= 0) continue;  // not drawn: empty or see-through
        // Only texts really drawn are counted, because WalkEvery uses the total to notice a menu
        // that showed next to nothing.
        ++checked;
        const float lw = j["localSize"][0], lh = j["localSize"][1];
        const std::string path = j["path"], text = j.value("text", "");
        auto fail = [&](std::string why) { out.push_back({shot, path, text, std::move(why)}); };
        // Sizes are compared with one unit of slack: in a box 100 wide, a text of 101 passes and
        // one of 101.5 is reported. The checks are independent, so one text can add several
        // problems.
        if (w > lw + kSlack) fail(fmt::format("{:.0f} wide in a box of {:.0f}", w, lw));
        if (h > lh + kSlack) fail(fmt::format("{:.0f} high in a box of {:.0f}", h, lh));
        // Both halves must hold. A text authored at 24 may be drawn at 18, but at 15.5 it is
        // reported; one authored and drawn at 14 was never shrunk and passes.
        if (drawn < authored - 0.01f && drawn < kReadable)
            fail(fmt::format("shrunk from {:.0f} to {:.1f}", authored, drawn));
        // Windows slid away are wholly off the screen and lists scroll under a mask; anything else
        // that shows must show whole, not cut by the screen's edge.
        if (path.find("Viewport") == std::string::npos) {
            const auto& r = j["rect"];
            const float x = r[0], y = r[1], rw = r[2], rh = r[3];
            // Showing means overlapping the 600 by 1140 canvas at all. A box at x = 600 is wholly
            // outside and ignored, while one at x = 590 and 30 wide shows and ends at 620, past
            // the allowed 601, so it counts as cut.
            const bool showing = x < 600 && y < 1140 && x + rw > 0 && y + rh > 0;
            if (showing && (x < -kSlack || y < -kSlack || x + rw > 600 + kSlack || y + rh > 1140 + kSlack))
                fail(fmt::format("cut by the screen's edge at ({:.0f}, {:.0f}) {:.0f}x{:.0f}", x, y, rw, rh));
        }
    }
}

// One walk: a list of steps, each ending in a picture and a dump named after it.
struct Walk {
    // The name becomes part of the session's name, and WalkEvery also matches it to pick the walks
    // whose button labels are compared.
    std::string name;
    std::vector<std::pair<std::string, std::string>> steps;  // shot name, script lines before it
    // Extra arguments for the program; when empty, Play is called with the script alone.
    std::string extra;
    // Adjusts the freshly made record before it is saved; null leaves it as made.
    std::function<void(SaveFile::Data&)> change;
};

const std::string P = M + "MainGroup/PageArea/";
const std::string Main = M + "MainGroup/MainPage/";

// The steps of a walk share one run, so each starts on the screen the step before it left, and
// moving or adding one affects those after it. That is why upgrades sends Escape twice: once to
// leave the game's info and once to leave the browser beneath it.
std::vector<Walk> Walks() {
    return {
        {"pages",
         {{"main", "wait 2.5\n"},
          {"profile", "click " + M + "Header/Level\nwait 1\n"},
          {"settings", "key Escape\nwait 0.6\nclick " + Main + "Settings\nwait 1\n"},
          {"ranking", "key Escape\nwait 0.6\nclick " + Main + "More/Ranking\nwait 1\n"},
          {"exit-panel", "key Escape\nwait 0.6\nclick " + Main + "Exit\nwait 1\n"},
          {"browser", "key Escape\nwait 0.6\nclick " + Main + "Play\nwait 1\n"},
          {"game-info", "click " + Tiles + "StoneLifting\nwait 1\n"},
          {"upgrades", "key Escape\nwait 0.6\nkey Escape\nwait 0.6\nclick " + Main + "PageButtons/Upgrades\nwait 1.2\n"},
          {"upgrade-help", "click " + P + "UpgradesPage/Viewport/Rows/Upgrade_U2/Help\nwait 1\n"},
          {"missions", "key Escape\nwait 0.6\nkey Escape\nwait 0.6\nclick " + Main + "PageButtons/Missions\nwait 1\n"},
          {"awards", "key Escape\nwait 0.6\nclick " + Main + "PageButtons/Awards\nwait 1\n"},
          {"tower", "key Escape\nwait 0.6\nclick " + Main + "PageButtons/Tower\nwait 1\n"},
          {"slot-machine", "key Escape\nwait 0.6\nclick " + Main + "More/Shop\nwait 1\n"},
          {"fragment-shop", "click " + P + "Shop/Buttons/Fragments\nwait 1\n"},
          {"coin-converter", "key Escape\nwait 0.6\nclick " + P + "Shop/Buttons/Convert\nwait 1\n"},
          {"unlock-reveal", "key Escape\nwait 0.6\nclick " + P + "Shop/SlotArea/SlotMachine/Tray/BuyOne\nwait 1.5\n"}},
         "",
         nullptr},
        {"lucky-draw",
         {{"lucky-draw", "wait 2.5\n"},
          {"lucky-draw-opened", "click " + Small + "LuckyDraw/Chests/Chest1\nwait 0.3\n"},
          {"lucky-draw-after", "wait 2.5\n"}},
         "",
         [](SaveFile::Data& d) { d.totalTimeOut = 30; }},
        {"rewards",
         {{"experience", "wait 2.5\n"},
          {"fragment-reward", "click " + Small + "Experience/Close\nwait 1.5\n"},
          {"units-reward", "click " + Small + "FragmentReward/Buttons/Close\nwait 1.6\n"}},
         "",
         [](SaveFile::Data& d) {
             // All three amounts and the fragments are banked together, because the steps above
             // close one reward window to reach the next.
             d.rewardExp = d.rewardPoint = d.rewardCoins = INT32_MAX;
             d.rewardFragment = std::vector<int32_t>(7, INT32_MAX);
         }},
        {"server-down", {{"server-down", "wait 2\n"}}, "--time-server http://127.0.0.1:9/none", nullptr},
    };
}

// The size a text was drawn at in a dump, 0 when it was not drawn.
float DrawnSize(const fs::path& dump, const std::string& path) {
    json tree = json::parse(Slurp(dump), nullptr, false);
    std::vector<const json*> stack;
    for (auto& r : tree["roots"]) stack.push_back(&r);
    while (!stack.empty()) {
        const json& j = *stack.back();
        stack.pop_back();
        // Zero stands for three cases alike: the path is absent, the node is inactive, or it
        // carries no font. The search ends at the first node with this path.
        if (j.value("path", "") == path) return j.contains("font") && j.value("active", false) ? float(j["font"][1]) : 0.f;
        if (j.contains("children"))
            for (auto& c : j["children"]) stack.push_back(&c);
    }
    return 0;
}

// Takes a function instead of a finished record, so every walk gets a new one and a walk's change
// cannot leak into the next. Problems and the count of texts run on over all walks and are judged
// at the end.
void WalkEvery(const std::string& record, const std::function<std::shared_ptr<SaveFile::Data>()>& make) {
    std::vector<Problem> problems;
    int checked = 0;
    for (const Walk& walk : Walks()) {
        Session s("layout-" + record + "-" + walk.name);
        auto d = make();
        if (walk.change) walk.change(*d);
        s.WriteSave(*d);
        std::string script;
        // Each step adds its own lines, then a picture and a dump under its shot name. The step
        // "main" gives "wait 2.5", then main.png and main.json, which are looked up below in the
        // session's folder.
        for (auto& [shot, lines] : walk.steps)
            script += lines + "screenshot {dir}/" + shot + ".png\ndump {dir}/" + shot + ".json\n";
        script += "quit\n";
        // The walk's own time server is replaced by a dead one where the walk says so.
        Run r = walk.extra.empty() ? s.Play(script) : s.Play(script, walk.extra);
        for (auto& [shot, lines] : walk.steps) {
            // A missing dump ends this record's test at once, with the program's output in the
            // message, since later steps build on this one.
            ASSERT_TRUE(fs::exists(s.dir() / (shot + ".json"))) << record << " " << shot << "\n" << r.output;
            Check(s.dir() / (shot + ".json"), shot, problems, checked);
        }
        // The video offer and the close button of a reward panel speak in one size.
        for (auto [inWalk, shot, panel] : {std::tuple{"rewards", "fragment-reward", "FragmentReward"},
                                           std::tuple{"rewards", "units-reward", "UnitsReward"},
                                           std::tuple{"lucky-draw", "lucky-draw-after", "LuckyDraw"}}) {
            if (walk.name != inWalk) continue;
            const fs::path dump = s.dir() / (std::string(shot) + ".json");
            const std::string buttons = Small + panel + "/Buttons/";
            const float offer = DrawnSize(dump, buttons + "WatchAds/Label"), close = DrawnSize(dump, buttons + "Close/Label");
            // Both sizes must be above zero before they are compared; two labels that were not
            // drawn would both read 0 and count as equal.
            EXPECT_GT(close, 0) << record << " " << shot << ": no close label drawn";
            EXPECT_GT(offer, 0) << record << " " << shot << ": no video offer drawn";
            EXPECT_NEAR(offer, close, 0.01f) << record << " " << shot << ": the offer's label is another size";
        }
    }
    // Without this floor, a menu that drew nothing would pass, having no text that could misfit.
    EXPECT_GT(checked, 200) << record << ": too few texts were drawn to judge the layout";
    for (auto& p : problems) ADD_FAILURE() << record << " " << p.shot << ": " << p.path << " \"" << p.text << "\" " << p.why;
}

}  // namespace

TEST(PageLayout, EveryTextFitsWithTheLargestValuesARecordHolds) { WalkEvery("rich", Rich); }

// At level 1 the page buttons answer with a lock note, so the same script measures other screens
// here than it does with the rich record.
TEST(PageLayout, EveryTextFitsWithAnEmptyRecord) { WalkEvery("empty", Empty); }

TEST(PageLayout, ALockNoteNamesItsPageAndCoversNoControl) {
    struct Case {
        const char* button;
        const char* page;
    };
    // The page name is searched for with its case, and the tower's note writes it in lower case.
    // Each button gets a session of its own, so no earlier note can be on the screen.
    for (Case c : {Case{"Upgrades", "Upgrades"}, Case{"Missions", "Missions"}, Case{"Awards", "Awards"},
                   Case{"Tower", "tower"}}) {
        Session s(std::string("lock-note-") + c.button);
        s.WriteSave(*Empty());
        menutest::Run r = s.Play("wait 2.5\nclick " + Main + "PageButtons/" + c.button + "\nwait 0.5\ndump {dir}/note.json\nquit\n");
        ASSERT_EQ(r.status, 0) << r.output;
        Node note = r.Find("note.json", M + "Toast");
        Node label = r.Find("note.json", M + "Toast/Label");
        // These two checks also catch a note that never appeared, whose label would have no such
        // text.
        EXPECT_NE(label.text.find(c.page), std::string::npos) << label.text;
        EXPECT_NE(label.text.find("level"), std::string::npos) << label.text;
        for (const char* control : {"PageButtons/Upgrades", "PageButtons/Missions", "PageButtons/Awards", "PageButtons/Tower",
                                    "PageButtons/Upgrades/Caption", "PageButtons/Tower/Caption", "More/Shop",
                                    "More/Shop/Caption", "More/Gift/Caption", "More/Ranking/Caption", "Settings", "Exit"}) {
            Node n = r.Find("note.json", Main + control);
            // An absent control must fail here, or the overlap test below would judge a rectangle
            // that means nothing.
            ASSERT_TRUE(n.found) << control;
            // Two boxes are apart when one ends at or before the start of the other on either
            // axis. A note from y = 900 with height 60 and a control at y = 960 only touch, which
            // is allowed.
            const bool apart = n.x + n.w <= note.x || note.x + note.w <= n.x || n.y + n.h <= note.y || note.y + note.h <= n.y;
            EXPECT_TRUE(apart) << c.button << ": the note covers " << control;
        }
    }
}
