#pragma once
#include <spawn.h>
#include <sys/types.h>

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

// Starts `exe` with `args` in that environment, its files as `actions` arranges them; the
// child's pid, or 0 when it could not be started.
inline pid_t SpawnChild(const std::string& exe, std::vector<std::string> args, const posix_spawn_file_actions_t* actions) {
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) == 0 ? pid : 0;
}
