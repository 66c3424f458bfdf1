#pragma once
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

// The environment a program of ours runs in under the tests: this one's, with the game's leak
// suppressions (it is built with the sanitizers; the system libraries' known leaks are not ours)
// and the silent audio driver in place of whatever the caller set.
inline std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        if (!v.starts_with("LSAN_OPTIONS=") && !v.starts_with("SDL_AUDIODRIVER=")) env.emplace_back(v);
    }
    env.push_back(std::string("LSAN_OPTIONS=suppressions=") + QUORREL_TEST_DIR + "/lsan.supp:print_suppressions=0");
    env.push_back("SDL_AUDIODRIVER=dummy");
    return env;
}
