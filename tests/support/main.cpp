// The test binary's own main: it carries the settings it needs, so running it by hand behaves as
// under ctest.
#include <gtest/gtest.h>

#include <cstdlib>

// LeakSanitizer reads these at start-up, before main: tests/lsan.supp, built in.
extern "C" const char* __lsan_default_suppressions() {
    return
#include "lsan_suppressions.inc"
        ;
}

int main(int argc, char** argv) {
    // No test plays through a real sound card, and the game's runs started by tests get the same
    // leak suppressions as this binary; a caller's own choices win. Children inherit both.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LSAN_OPTIONS", "suppressions=" QUORREL_TEST_DIR "/lsan.supp:print_suppressions=0", 0);
    // The tests are of this tree's content: the game they start must not read a folder the
    // caller's shell happens to name.
    unsetenv("QUORREL_CONTENT");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
