/*
 * Runs the server program as a child process and checks it from outside, by its exit status, its
 * two output streams and its HTTP replies. A test that needs a running server reads the first
 * stdout line, cuts the URL out of it and fetches that with eng::HttpClient. It then signals the
 * child, waits for it and counts or searches the log lines left on stderr. Output stays readable
 * after the child exits because the pipes belong to Child until it is destroyed.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/net/HttpGet.h"
#include "engine/net/ServerTime.h"

extern char** environ;

namespace {

// The program under test as a child process, its stdout and stderr read through pipes.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        // The path serves both as argv[0] and as the file to spawn. It goes in before the pointers
        // below are taken, since a later insert could move the strings they point into.
        args.insert(args.begin(), QUORREL_TIMESERVER_EXE);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2], err[2];
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(err), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copies of the write ends, or a read to the end of either
        // pipe would block even after the child is gone.
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Child() {
        // A child that Wait has not collected, say after a failed ASSERT, is killed and reaped
        // here so that it does not outlive the test.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }

    // Reads stdout up to the first line end (or its end, or the limit).
    std::string ReadLine(std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::string line;
        auto giveUp = std::chrono::steady_clock::now() + limit;
        char c;
        while (std::chrono::steady_clock::now() < giveUp) {
            pollfd p{out_, POLLIN, 0};
            // Waiting in slices of 100 ms lets the loop look at the deadline again when nothing
            // arrives.
            if (poll(&p, 1, 100) <= 0) continue;
            // One byte per read, so that whatever follows the line end stays in the pipe for the
            // next call.
            if (read(out_, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }
    // Reads stderr until it holds `count` line ends (or the limit), without waiting for its end.
    std::string ReadErrLines(size_t count, std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::string text;
        auto giveUp = std::chrono::steady_clock::now() + limit;
        char buf[4096];
        while (size_t(std::count(text.begin(), text.end(), '\n')) < count && std::chrono::steady_clock::now() < giveUp) {
            pollfd p{err_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            // What is read here is gone from the pipe, so a later ReadAllErr returns just the text
            // that came after it.
            ssize_t n = read(err_, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, size_t(n));
        }
        return text;
    }
    // Blocks until the write end is closed, normally by the child's exit, and has no time limit. A
    // running server must be signalled first.
    std::string ReadAllErr() {
        std::string text;
        char buf[4096];
        ssize_t n;
        while ((n = read(err_, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
        return text;
    }
    // The exit status, or -1 if it died of a signal.
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        // Once reaped, the pid may be given to another process, so the destructor must not kill
        // it.
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Use before Wait: afterwards pid_ is 0, and kill would signal the test's own process group.
    void Signal(int sig) { kill(pid_, sig); }

private:
    pid_t pid_ = 0;
    int out_ = -1, err_ = -1;
};

}  // namespace

TEST(TimeServerProgram, BadFlagsPrintUsageAndExitWith2) {
    // For example, 65536 is one past the highest port, 2030:2:30 is a 30th of February, and
    // 2030:1:2:3:4:5:6 has seven fields instead of six.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--port"},
        {"--port", "65536"},
        {"--port", "80x"},
        {"--at", "2030:2:30:0:0:0"},
        {"--at", "2030:1:2:3:4:5:6"},
        {"--utc=yes"},
        {"--tls-cert", "server.crt"},  // a certificate without its key
        {"--threads", "0"},
        {"--header-timeout", "5s"},
        {"--max-per-client", "-1"},
        {"--max-connections", ""},
    };
    for (const auto& args : cases) {
        Child child(args);
        // Draining stderr before Wait keeps the child from blocking on a full pipe.
        std::string err = child.ReadAllErr();
        EXPECT_EQ(child.Wait(), 2) << args[0];
        EXPECT_NE(err.find("usage: quorrel-timeserver"), std::string::npos) << args[0] << ": " << err;
    }
    Child help({"--help"});
    EXPECT_NE(help.ReadLine().find("usage: quorrel-timeserver"), std::string::npos);
    EXPECT_EQ(help.Wait(), 0);
}

TEST(TimeServerProgram, PrintsWhereItListensAndAnswersThere) {
    // Port 0 lets the system pick a free port, so the real one is known just from the printed
    // line.
    Child child({"--port", "0", "--at", "2030:1:2:3:4:5"});
    std::string line = child.ReadLine();
    auto at = line.find("http://127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << line;
    std::string url = line.substr(at);
    EXPECT_NE(url.find(std::string(eng::kServerTimePath)), std::string::npos) << line;

    eng::HttpClient client;
    eng::HttpOptions o;
    o.maxBody = eng::kServerTimeMaxBody;
    auto r = client.Get(url, o);
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r.state->done && std::chrono::steady_clock::now() < giveUp) client.Poll(20);
    ASSERT_TRUE(r.state->ok) << r.state->error;
    // Compares down to the hour: minute 4 and second 5 are left out because the served clock may
    // have moved on.
    EXPECT_EQ(r.state->body.rfind("2030:1:2:3:", 0), 0u) << r.state->body;

    child.Signal(SIGTERM);
    // Status 0 shows that the signal was handled; death by SIGTERM would make Wait return -1.
    EXPECT_EQ(child.Wait(), 0);
    // One log line for the request.
    std::string err = child.ReadAllErr();
    EXPECT_NE(err.find(std::string("GET ") + std::string(eng::kServerTimePath) + " -> 200"), std::string::npos) << err;
}

TEST(TimeServerProgram, WritesItsLogWhileServingAndAllOfItWhenInterrupted) {
    Child child({"--port", "0", "--threads", "2"});
    std::string line = child.ReadLine();
    auto at = line.find("http://127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << line;
    std::string url = line.substr(at);

    eng::HttpClient client;
    eng::HttpOptions o;
    o.maxBody = eng::kServerTimeMaxBody;
    // A failed ASSERT in here leaves the lambda alone, and the test goes on after the call.
    auto fetch = [&](int n) {
        for (int i = 0; i < n; ++i) {
            auto r = client.Get(url, o);
            auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!r.state->done && std::chrono::steady_clock::now() < giveUp) client.Poll(20);
            ASSERT_TRUE(r.state->ok) << r.state->error;
        }
    };
    // Batched, the lines still come out while the server runs on.
    fetch(3);
    std::string early = child.ReadErrLines(3);
    EXPECT_EQ(std::count(early.begin(), early.end(), '\n'), 3) << early;

    // Interrupted straight after a burst, it writes out the rest before it exits.
    fetch(40);
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), 0);
    std::string late = child.ReadAllErr();
    // The three early lines were already taken out of the pipe, so exactly the 40 of the burst
    // remain.
    EXPECT_EQ(std::count(late.begin(), late.end(), '\n'), 40) << late;
    EXPECT_EQ(late.rfind("[info] timeserver: 127.0.0.1 GET /gameserver/quorrel/servertimestamp.php -> 200 ", 0), 0u)
        << late;
}
