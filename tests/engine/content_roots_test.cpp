/*
 * Checks how the game's content folders are chosen: QUORREL_CONTENT first, then a roots file
 * beside the program, then the share folder beside bin. LocateRootsTest calls LocateRoots directly
 * on a scratch tree, passing the program folder and the variable's value as arguments.
 * InstalledGame installs the build once for its suite, then starts the installed program through a
 * shell and judges its exit status and captured output. The last test searches the built program's
 * bytes for the content tree paths.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;
using eng::Resources::LocateRoots;

namespace {
// Returns an existing, empty folder: what an earlier use left under the same name is deleted
// first. Both fixtures share the parent named by process id, so their names must differ.
fs::path Scratch(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("quorrel-roots-" + std::to_string(::getpid())) / name;
    std::error_code ec;
    fs::remove_all(d, ec);
    fs::create_directories(d);
    return d;
}

// Removes a scratch folder, and its per-process parent once that is empty.
void RemoveScratch(const fs::path& d) {
    std::error_code ec;
    fs::remove_all(d, ec);
    // A plain remove fails on a folder that still has entries, so another fixture's scratch folder
    // survives; the error code keeps that from throwing.
    fs::remove(d.parent_path(), ec);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}  // namespace

// A tree with every kind of place content can be named from: folders a and b, a build tree's
// program folder with a roots file, and an installed prefix.
class LocateRootsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = Scratch("locate");
        for (auto d : {"a", "b", "build/gen", "src/content", "prefix/bin", "prefix/share/quorrel/content", "bare"})
            fs::create_directories(root / d);
    }
    void TearDown() override { RemoveScratch(root); }
    void RootsFile(const std::string& text) { std::ofstream(root / "build" / eng::Resources::kRootsFile) << text; }
    // Normalises the text without touching the disk, so it also works for folders that do not
    // exist. Expected paths are compared as strings and must be in this form.
    std::string P(const std::string& rel) { return (root / rel).lexically_normal().string(); }
    fs::path root;
};

// The roots file is present in each case, so a result without build/gen shows that the variable
// replaced it rather than adding to it.
TEST_F(LocateRootsTest, TheVariableWinsAndNamesEveryRootInOrder) {
    RootsFile("gen\n");
    struct Case {
        std::string variable;
        std::vector<std::string> roots;
    };
    for (const Case& c : std::vector<Case>{
             {P("a"), {P("a")}},
             {P("b") + ":" + P("a"), {P("b"), P("a")}},
             {":" + P("a") + "::", {P("a")}},  // empty entries are nothing
         }) {
        auto l = LocateRoots(P("build"), c.variable);
        EXPECT_EQ(l.roots, c.roots) << c.variable;
        EXPECT_EQ(l.problem, "") << c.variable;
    }
    // Set but empty is not set: the program's own folder decides.
    EXPECT_EQ(LocateRoots(P("build"), std::string()).roots, std::vector<std::string>{P("build/gen")});
}

TEST_F(LocateRootsTest, AVariableNamingNoFolderIsAnErrorNotAFallBack) {
    RootsFile("gen\n");
    std::ofstream(root / "file") << "x";
    // A missing folder, a good folder followed by a missing one, and a plain file: one bad entry
    // is enough to leave no roots at all.
    for (const std::string& bad : {P("missing"), P("a") + ":" + P("missing"), P("file")}) {
        auto l = LocateRoots(P("build"), bad);
        EXPECT_TRUE(l.roots.empty()) << bad;
        EXPECT_TRUE(Has(l.problem, "QUORREL_CONTENT")) << l.problem;
        // Cuts out the last entry, the bad one. For "a:missing" that is what follows the colon;
        // without a colon rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string.
        EXPECT_TRUE(Has(l.problem, bad.substr(bad.rfind(':') + 1) + ", which is not a folder")) << l.problem;
    }
}

TEST_F(LocateRootsTest, TheBuildsRootsFileNamesFoldersRelativeToItselfOrAbsolute) {
    // Comment and blank lines add no root. Relative lines start from the folder of the roots file,
    // so "../a" in build becomes the a folder next to it.
    RootsFile("# generated first\ngen\n\n" + P("src/content") + "\n../a\n");
    auto l = LocateRoots(P("build"), std::nullopt);
    EXPECT_EQ(l.roots, (std::vector<std::string>{P("build/gen"), P("src/content"), P("a")}));
    EXPECT_EQ(l.problem, "");
}

TEST_F(LocateRootsTest, ABrokenRootsFileSaysWhichLineAndFolder) {
    const std::string file = P("build") + "/" + eng::Resources::kRootsFile;
    RootsFile("gen\nnot-built\n");
    auto missing = LocateRoots(P("build"), std::nullopt);
    EXPECT_TRUE(missing.roots.empty());
    EXPECT_TRUE(Has(missing.problem, file + ":2: " + P("build/not-built") + " is not a folder")) << missing.problem;

    // A roots file that exists but names nothing is reported as a problem of its own.
    RootsFile("# nothing\n\n");
    auto empty = LocateRoots(P("build"), std::nullopt);
    EXPECT_TRUE(empty.roots.empty());
    EXPECT_TRUE(Has(empty.problem, file + " names no content folder")) << empty.problem;
}

TEST_F(LocateRootsTest, AnInstalledGameReadsShareBesideBin) {
    // No roots file exists here yet, so the answer comes from the program folder's sibling:
    // prefix/bin leads to prefix/share/quorrel/content.
    auto l = LocateRoots(P("prefix/bin"), std::nullopt);
    EXPECT_EQ(l.roots, std::vector<std::string>{P("prefix/share/quorrel/content")});
    EXPECT_EQ(l.problem, "");
    // A roots file beside the program is the build tree's and comes first.
    std::ofstream(root / "prefix/bin" / eng::Resources::kRootsFile) << P("a") << "\n";
    EXPECT_EQ(LocateRoots(P("prefix/bin"), std::nullopt).roots, std::vector<std::string>{P("a")});
}

TEST_F(LocateRootsTest, NothingFoundNamesEveryPlaceLookedIn) {
    auto l = LocateRoots(P("bare"), std::nullopt);
    EXPECT_TRUE(l.roots.empty());
    EXPECT_TRUE(Has(l.problem, "QUORREL_CONTENT is not set")) << l.problem;
    EXPECT_TRUE(Has(l.problem, P("bare") + "/" + eng::Resources::kRootsFile)) << l.problem;
    // The parent of bare is the scratch root itself, so the share folder looked for lies directly
    // under it.
    EXPECT_TRUE(Has(l.problem, P("share/quorrel/content"))) << l.problem;

    // An empty program folder leaves nothing to search from, and the message says so instead of
    // naming places.
    EXPECT_TRUE(LocateRoots("", std::nullopt).roots.empty());
    EXPECT_TRUE(Has(LocateRoots("", std::nullopt).problem, "folder is unknown"));
}

// The game as installed (cmake --install into a scratch prefix), away from the source and the
// build tree: it finds its content beside itself and says plainly when it cannot.
class InstalledGame : public ::testing::Test {
protected:
    // Runs once before the suite's first test, as an install is too much to repeat for each. The
    // tests therefore share one prefix and must leave it as they found it.
    static void SetUpTestSuite() {
        prefix_ = new fs::path(Scratch("installed"));
        // The shell opens install.log before cmake starts, so the prefix folder must already
        // exist; Scratch has created it.
        std::string cmd = std::string("\"") + QUORREL_CMAKE_COMMAND + "\" --install \"" QUORREL_BINARY_DIR +
                          "\" --prefix \"" + prefix_->string() + "\" > \"" + (*prefix_ / "install.log").string() +
                          "\" 2>&1";
        installStatus_ = std::system(cmd.c_str());
    }
    static void TearDownTestSuite() {
        RemoveScratch(*prefix_);
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override {
        // A failed assertion here keeps the test body from running, and the install log is shown
        // as the reason.
        ASSERT_EQ(installStatus_, 0) << Slurp(*prefix_ / "install.log");
        ASSERT_TRUE(fs::is_regular_file(*prefix_ / "bin/quorrel"));
    }

    struct Run {
        int status;
        std::string output;
    };
    // Runs the installed game with QUORREL_CONTENT cleared unless env sets it.
    static Run Game(const std::string& args, const std::string& env = "") {
        fs::path out = *prefix_ / "run.txt";
        // env drops the inherited variable first and applies the assignments after it, so a
        // QUORREL_CONTENT given in the env argument still reaches the game. Both strings go into
        // the command unquoted, so callers quote their own paths.
        std::string cmd = "env -u QUORREL_CONTENT " + env + " \"" + (*prefix_ / "bin/quorrel").string() + "\" " + args +
                          " > \"" + out.string() + "\" 2>&1";
        int raw = std::system(cmd.c_str());
        // The output is read back at once because the next run overwrites run.txt. A status of -1
        // means there was no normal exit.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out)};
    }
    static fs::path Content() { return *prefix_ / "share/quorrel/content"; }

    static inline fs::path* prefix_ = nullptr;
    static inline int installStatus_ = -1;
};

TEST_F(InstalledGame, RunsFromItsOwnShareFolderWithPicturesAndSounds) {
    // Generated content and authored content are merged; the sources of the generated stay behind.
    EXPECT_TRUE(fs::is_directory(Content() / "layouts/scenes"));
    EXPECT_TRUE(fs::is_directory(Content() / "data"));
    // One walk over the installed tree gathers what kinds of file it holds. A recipe is a .json
    // file directly inside a folder named sfx; those and .svg files must be absent.
    bool png = false, svg = false, sound = false, recipe = false;
    for (auto& e : fs::recursive_directory_iterator(Content())) {
        auto ext = e.path().extension();
        png |= ext == ".png";
        svg |= ext == ".svg";
        sound |= ext == ".ogg" || ext == ".wav";
        recipe |= e.path().parent_path().filename() == "sfx" && ext == ".json";
    }
    EXPECT_TRUE(png && sound);
    EXPECT_FALSE(svg || recipe);

    fs::path shot = *prefix_ / "cover.png";
    auto r = Game("--headless --frames 60 --data-dir \"" + (*prefix_ / "save").string() + "\" --screenshot \"" +
                  shot.string() + "\"");
    ASSERT_EQ(r.status, 0) << r.output;
    // Loading the picture back shows that the run wrote a readable image, not just that it exited
    // with 0.
    SDL_Surface* s = IMG_Load(shot.string().c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 600);
    SDL_FreeSurface(s);
}

TEST_F(InstalledGame, MissingContentIsNamedWithWhereItLooked) {
    // A bad folder in the variable ends with status 1, while a bad --content argument below ends
    // with status 2.
    auto bad = Game("--headless --frames 1", "QUORREL_CONTENT=/no/such/content");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(Has(bad.output, "QUORREL_CONTENT names /no/such/content, which is not a folder")) << bad.output;
    EXPECT_TRUE(Has(bad.output, "--content DIR")) << bad.output;

    auto flag = Game("--headless --frames 1 --content /no/such/content");
    EXPECT_EQ(flag.status, 2);
    EXPECT_TRUE(Has(flag.output, "--content /no/such/content: no such folder")) << flag.output;

    fs::path aside = *prefix_ / "content-aside";
    // Hides the installed content for the next three runs. Their results are checked after it has
    // been moved back, so a failed check cannot leave the shared install without content.
    fs::rename(Content(), aside);
    auto none = Game("--headless --frames 1");
    // Given in full by --content, the folder is all the game needs.
    auto given = Game("--headless --frames 1 --data-dir \"" + (*prefix_ / "save2").string() + "\" --content \"" +
                      aside.string() + "\"");
    auto byVariable = Game("--headless --frames 1 --data-dir \"" + (*prefix_ / "save3").string() + "\"",
                           "QUORREL_CONTENT=\"" + aside.string() + "\"");
    fs::rename(aside, Content());

    EXPECT_EQ(none.status, 1);
    // With no content anywhere, the message must name both places tried: the roots file in bin and
    // the share folder.
    EXPECT_TRUE(Has(none.output, (*prefix_ / "bin" / eng::Resources::kRootsFile).string())) << none.output;
    EXPECT_TRUE(Has(none.output, Content().string())) << none.output;
    EXPECT_EQ(given.status, 0) << given.output;
    EXPECT_EQ(byVariable.status, 0) << byVariable.output;
}

// The game finds its content at run time: no path of the trees it was built in is compiled in.
TEST(GameBinary, CarriesNoPathOfTheContentTrees) {
    const std::string binary = Slurp(QUORREL_BINARY_DIR "/quorrel");
    // The searches below would also succeed on an empty string, so the size first shows that the
    // program was really read.
    ASSERT_GT(binary.size(), 100000u);
    for (const char* tree : {QUORREL_CONTENT_SOURCE_DIR, QUORREL_CONTENT_BUILD_DIR})
        EXPECT_FALSE(Has(binary, tree)) << tree;
}
