/*
 * Tests the HTTP client and the time server against each other and against deliberately awkward
 * servers, all on loopback. A test usually starts a server on port 0 to get a free port, passes
 * its URL to HttpClient::Get, and drives the request with Await, since a request advances only
 * while the client is polled. Results are checked through ok, status, failure and body. ScopedEnv
 * changes the process environment, which the other tests share, so it restores what it found.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include "engine/net/HttpGet.h"
#include "engine/net/ServerTime.h"
#include "engine/net/TimeServer.h"
#include "engine/routine/Routine.h"
#include "tests/net/FakeServer.h"
#include "tests/net/TestCert.h"

using namespace eng;
using testnet::FakeHttpServer;
using testnet::SilentServer;

namespace {

// Without a moment in at, the server answers from the machine clock, in local time or UTC as utc
// says.
TimeServerOptions Quiet(std::optional<DateTime> at = {}, bool utc = false) {
    TimeServerOptions o;
    o.at = at;
    o.utc = utc;
    o.logRequests = false;
    return o;
}

TimeServerOptions QuietTls(const testnet::CertFiles& files) {
    TimeServerOptions o = Quiet(DateTime{2030, 6, 1, 12, 0, 0});
    o.tlsCert = files.cert;
    o.tlsKey = files.key;
    return o;
}

// Polls until the request is done. The limit only keeps a broken client from hanging the run.
HttpResult Await(HttpClient& client, const HttpRequest& r, std::chrono::seconds limit = std::chrono::seconds(20)) {
    // The steady clock keeps the limit right even if the system time is changed during a run.
    auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!r.state->done && std::chrono::steady_clock::now() < giveUp) client.Poll(20);
    // A non-fatal check, so a request that timed out here still returns its unfinished state and
    // the caller's own checks run too.
    EXPECT_TRUE(r.state->done) << "request never completed";
    // Returns a copy, so callers can pass a temporary request and bind the result to a const
    // reference, which keeps the copy alive to the end of its scope.
    return *r.state;
}

// The default total timeout of 10 seconds is half of Await's limit, so a stalled request should
// fail by its own timeout before Await gives up on it.
HttpOptions Small(long totalTimeoutMs = 10000) {
    HttpOptions o;
    o.maxBody = kServerTimeMaxBody;
    o.totalTimeoutMs = totalTimeoutMs;
    return o;
}

// Whole seconds, with any fraction cut off, so that two moments can be subtracted.
int64_t Seconds(const DateTime& t) { return t.Ticks() / DateTime::TicksPerSecond; }

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied because the pointer from getenv may no longer be valid after setenv.
    // The name is kept only as a pointer and must outlive the object; string literals do.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // An empty old_ means the variable did not exist, so it is removed again rather than set to an
    // empty value.
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(TimeServer, AnswersItsStartMomentAndRunsOnInRealTime) {
    const DateTime at{2031, 1, 2, 3, 4, 5};
    TimeServer server(Quiet(at));
    ASSERT_GT(server.Start("127.0.0.1", 0), 0) << server.error();
    HttpClient client;

    const HttpResult& first = Await(client, client.Get(server.Url(), Small()));
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.status, 200);
    // Unpadded fields; the last ones depend on how long the start took.
    EXPECT_EQ(first.body.rfind("2031:1:2:3:", 0), 0u) << first.body;
    auto t1 = ParseServerTime(first.body);
    ASSERT_TRUE(t1) << first.body;
    // The server's clock has been running since its start, so the reply may be a little later than
    // the given moment, but not earlier.
    EXPECT_GE(Seconds(*t1), Seconds(at));
    EXPECT_LT(Seconds(*t1), Seconds(at) + 60);

    // Replies carry whole seconds only. A wait of more than one second crosses at least one second
    // boundary: moments 5.0 and 6.1 read as 5 and 6, and 5.95 and 7.05 read as 5 and 7.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const HttpResult& second = Await(client, client.Get(server.Url(), Small()));
    ASSERT_TRUE(second.ok) << second.error;
    auto t2 = ParseServerTime(second.body);
    ASSERT_TRUE(t2) << second.body;
    EXPECT_GE(Seconds(*t2), Seconds(*t1) + 1);
}

TEST(TimeServer, AnswersTheMachineClockInLocalTimeOrUtc) {
    HttpClient client;
    for (bool utc : {false, true}) {
        TimeServer server(Quiet({}, utc));
        ASSERT_GT(server.Start("127.0.0.1", 0), 0) << server.error();
        const HttpResult& r = Await(client, client.Get(server.Url(), Small()));
        ASSERT_TRUE(r.ok) << r.error;
        auto got = ParseServerTime(r.body);
        ASSERT_TRUE(got) << r.body;
        // Read after the reply has arrived, so it can be slightly later than the server's own
        // reading. The five seconds allowed below cover that gap.
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        if (utc) gmtime_r(&now, &tm);
        else localtime_r(&now, &tm);
        // A tm counts years from 1900 and months from 0, while DateTime takes the calendar
        // numbers.
        DateTime want{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
        EXPECT_LE(std::abs(Seconds(*got) - Seconds(want)), 5) << (utc ? "utc " : "local ") << r.body;
    }
}

TEST(TimeServer, OtherPathsAreNotFound) {
    TimeServer server(Quiet());
    int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0) << server.error();
    HttpClient client;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    // The path must match as a whole and in its exact case: a parent directory, a longer path, one
    // extra letter and a capitalised directory all miss.
    for (const char* path : {"/", "/gameserver/quorrel/", "/gameserver/quorrel/servertimestamp.php/x",
                             "/gameserver/quorrel/servertimestamp.phpx", "/GAMESERVER/quorrel/servertimestamp.php"}) {
        const HttpResult& r = Await(client, client.Get(base + path, Small()));
        EXPECT_FALSE(r.ok) << path;
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_EQ(r.failure, HttpFailure::Status) << path;
    }
}

// Percent codes in a path are decoded before logging, so a raw %0a would start a line of its own
// and a raw %1b could begin a terminal colour code. The log must show them as \x0a and \x1b
// instead. A backslash is doubled, so a typed one cannot be mistaken for the start of an escape.
TEST(TimeServer, ARequestPathCannotForgeOrColourALogLine) {
    TimeServerOptions logged = Quiet();
    logged.logRequests = true;
    TimeServer server(logged);
    int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0) << server.error();
    HttpClient client;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    testing::internal::CaptureStderr();
    for (const char* path : {"/x%0a[error]%20save%20file%20deleted", "/y%0d%1b[31mred%5c"})
        Await(client, client.Get(base + path, Small()));
    server.Stop();
    const std::string log = testing::internal::GetCapturedStderr();
    // Two requests, two lines (the start line was written before the capture).
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_EQ(log.find("\n[error]"), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
    EXPECT_EQ(log.find('\r'), std::string::npos) << log;
    EXPECT_NE(log.find("/x\\x0a[error] save file deleted"), std::string::npos) << log;
    EXPECT_NE(log.find("/y\\x0d\\x1b[31mred\\\\"), std::string::npos) << log;
    EXPECT_EQ(EscapeForLog(std::string(300, 'a')).size(), 259u);  // a flood is cut short
}

TEST(TimeServer, ServesHttpsWithItsCertificate) {
    // The process id in the name keeps test runs at the same time from overwriting each other's
    // certificates.
    auto dir = std::filesystem::temp_directory_path() / ("quorrel-net-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto good = testnet::MakeSelfSignedCert(dir.string(), "loopback", "IP:127.0.0.1,DNS:localhost");
    auto other = testnet::MakeSelfSignedCert(dir.string(), "elsewhere", "DNS:time.example.org");

    HttpClient client;
    struct Case {
        testnet::CertFiles served;
        std::string trusted;  // empty: the system's certificates
        bool ok;
    };
    const Case cases[] = {
        {good, good.cert, true},
        {good, "", false},           // not signed by anyone the system trusts
        {other, other.cert, false},  // trusted, but issued for another host
    };
    for (const auto& c : cases) {
        TimeServer server(QuietTls(c.served));
        ASSERT_GT(server.Start("127.0.0.1", 0), 0) << server.error();
        ASSERT_EQ(server.Url().rfind("https://127.0.0.1:", 0), 0u) << server.Url();
        HttpOptions o = Small();
        o.caFile = c.trusted;
        const HttpResult& r = Await(client, client.Get(server.Url(), o));
        EXPECT_EQ(r.ok, c.ok) << c.served.cert << " trusting '" << c.trusted << "': " << r.error;
        if (c.ok) {
            EXPECT_TRUE(ParseServerTime(r.body)) << r.body;
        } else {
            // A rejected certificate ends the connection before any HTTP exchange, so it counts as
            // a network failure and leaves no body.
            EXPECT_EQ(r.failure, HttpFailure::Network);
            EXPECT_TRUE(r.body.empty());
        }
    }
    std::filesystem::remove_all(dir);
}

// Start reports failure by returning 0 instead of a port. The cases are a certificate without a
// key, a pair of files that do not exist, and a port that another server still holds.
TEST(TimeServer, RefusesAHalfTlsSetupOrAPortInUse) {
    TimeServerOptions half = Quiet();
    half.tlsCert = "/nonexistent.crt";
    TimeServer halfTls(half);
    EXPECT_EQ(halfTls.Start("127.0.0.1", 0), 0);
    EXPECT_FALSE(halfTls.error().empty());

    TimeServer badCert(QuietTls({"/nonexistent.crt", "/nonexistent.key"}));
    EXPECT_EQ(badCert.Start("127.0.0.1", 0), 0);
    EXPECT_FALSE(badCert.error().empty());

    TimeServer first(Quiet());
    int port = first.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    TimeServer second(Quiet());
    EXPECT_EQ(second.Start("127.0.0.1", port), 0);
    EXPECT_FALSE(second.running());
}

TEST(HttpGet, ErrorStatusesAndRedirectsAreFailures) {
    // The redirect target would answer with a perfectly good time, so following a redirect would
    // show both as a success and as a hit here.
    FakeHttpServer target(200, "2019:7:3:15:4:59");
    FakeHttpServer server;
    HttpClient client;
    struct Case {
        FakeHttpServer::Reply reply;
        long status;
    };
    const Case cases[] = {
        {{500, "2019:7:3:15:4:59", {}, false}, 500},  // a readable body does not make it a success
        {{503, "", {}, false}, 503},
        {{302, "", {{"Location", target.Url()}}, false}, 302},
        {{301, "", {{"Location", target.Url()}}, false}, 301},
    };
    for (const auto& c : cases) {
        // The reply must be in place before Get, because the server picks it up when the request
        // arrives.
        server.Set(c.reply);
        const HttpResult& r = Await(client, client.Get(server.Url(), Small()));
        EXPECT_FALSE(r.ok) << c.status;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.failure, HttpFailure::Status);
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_EQ(target.hits(), 0) << "a redirect was followed";
}

// The cap is inclusive: 1024 bytes pass and 1025 fail. A chunked reply announces no length, so the
// excess shows only as data arrives: 1025 bytes come as four pieces of 256 and one of 1, and the
// last byte breaks the cap. A refused body is dropped whole, not cut to size.
TEST(HttpGet, ABodyOverTheCapIsAFailureWithOrWithoutALength) {
    FakeHttpServer server;
    HttpClient client;
    for (bool chunked : {false, true}) {
        for (size_t size : {size_t(1024), size_t(1025), size_t(100000)}) {
            server.Set({200, std::string(size, '7'), {}, chunked});
            const HttpResult& r = Await(client, client.Get(server.Url(), Small()));
            std::string what = std::to_string(size) + (chunked ? " chunked" : "");
            if (size <= 1024) {
                EXPECT_TRUE(r.ok) << what << ": " << r.error;
                EXPECT_EQ(r.body.size(), size) << what;
            } else {
                EXPECT_FALSE(r.ok) << what;
                EXPECT_EQ(r.failure, HttpFailure::TooLarge) << what << ": " << r.error;
                EXPECT_TRUE(r.body.empty()) << what;
            }
        }
    }
}

// The client gets a connection but no response, so the status stays 0. The lower bound of 250 ms
// leaves some slack below the 300 ms timeout for timer rounding.
TEST(HttpGet, AServerThatNeverAnswersFailsAtTheTotalTimeout) {
    SilentServer silent;
    HttpClient client;
    auto start = std::chrono::steady_clock::now();
    const HttpResult& r = Await(client, client.Get(silent.Url(), Small(300)));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, HttpFailure::Timeout) << r.error;
    EXPECT_EQ(r.status, 0);
    // It was the timeout that ended it, not some early error.
    EXPECT_GE(waited, std::chrono::milliseconds(250));
}

// A refused connection must be told apart from a timeout: it is reported as a network failure.
TEST(HttpGet, NothingListeningIsANetworkFailure) {
    HttpClient client;
    const HttpResult& r =
        Await(client, client.Get("http://127.0.0.1:" + std::to_string(testnet::ClosedPort()) + "/x", Small()));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, HttpFailure::Network);
    EXPECT_FALSE(r.error.empty());
}

TEST(HttpGet, RefusesPlainHttpOffThisMachineWithoutSendingAnything) {
    // Were anything sent to another host, it would go through this proxy and be counted.
    FakeHttpServer proxy(200, "2019:7:3:15:4:59");
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
    // Set before the client exists, so it finds them whenever it reads the environment. The
    // no-proxy lists are replaced as well, because an inherited exemption could let a request
    // bypass the proxy uncounted.
    ScopedEnv p1("http_proxy", proxyUrl), p2("HTTPS_PROXY", proxyUrl), p3("ALL_PROXY", proxyUrl);
    ScopedEnv p4("NO_PROXY", ""), p5("no_proxy", "");

    HttpClient client;
    // Several of these only look local. In the one with an @, the part before it is user
    // information and the real host follows. Others merely begin with a loopback name or address,
    // or wrap a remote IPv4 address in IPv6 form. Schemes other than HTTP are refused even when
    // the host is loopback.
    for (const char* url : {"http://192.0.2.1/gameserver/quorrel/servertimestamp.php", "http://example.com/",
                            "http://127.0.0.1@192.0.2.1/", "http://127.0.0.1.example.com/", "http://localhost.example.com/",
                            "http://128.0.0.1/", "http://0.0.0.0/", "http://[::ffff:192.0.2.1]/", "HTTP://192.0.2.1/",
                            "ftp://127.0.0.1/", "file:///etc/passwd", "gopher://127.0.0.1/", "not a url", ""}) {
        HttpRequest r = client.Get(url, Small(500));
        ASSERT_TRUE(r.state->done) << url;  // decided on the spot, before any polling
        EXPECT_FALSE(r.state->ok) << url;
        EXPECT_EQ(r.state->failure, HttpFailure::Refused) << url;
        EXPECT_FALSE(r.state->error.empty()) << url;
    }
    EXPECT_EQ(client.pending(), 0u);

    // Loopback traffic is allowed and goes straight to the server, not through the proxy.
    TimeServer server(Quiet(DateTime{2030, 6, 1, 12, 0, 0}));
    int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    // Host names ignore case, so the mixed-case spelling must be allowed too.
    for (std::string host : {"127.0.0.1", "localhost", "LocalHost"}) {
        std::string url = "http://" + host + ":" + std::to_string(port) + std::string(kServerTimePath);
        const HttpResult& r = Await(client, client.Get(url, Small()));
        EXPECT_TRUE(r.ok) << url << ": " << r.error;
        // Minutes and seconds are left out of the comparison because the server's clock runs on
        // from 12:00:00.
        EXPECT_EQ(r.body.rfind("2030:6:1:12:", 0), 0u) << url << ": " << r.body;
    }
    // Covers both halves of the test: neither the refused URLs nor the loopback requests reached
    // the proxy.
    EXPECT_EQ(proxy.hits(), 0);
}

TEST(HttpGet, KnowsWhichHostsAreLoopback) {
    // The whole 127 block counts as loopback, not just its first address, and IPv6 loopback is
    // recognised in short, long and bracketed form.
    for (const char* host : {"127.0.0.1", "127.255.3.9", "localhost", "LOCALHOST", "::1", "[::1]", "0:0:0:0:0:0:0:1"})
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    // The check is strict about spelling. The neighbours 126 and 128 mark the edges of the block.
    // The short form 127.1, a trailing dot and an IPv4-mapped loopback address are turned down,
    // although a resolver might take them to this machine.
    for (const char* host : {"128.0.0.1", "126.0.0.1", "0.0.0.0", "10.0.0.1", "127.1", "localhost.", "localhost.example",
                             "127.0.0.1.example", "::", "::2", "[::ffff:127.0.0.1]", "", "[]"})
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
}

namespace {
// The URL is taken by value so that the coroutine frame owns it. The client, out and finished are
// references, so they must outlive the routine, which goes on running after this call has
// returned.
Routine FetchTime(HttpClient& client, std::string url, std::optional<DateTime>& out, bool& finished) {
    // Kept in a local, so the request lives in the frame while the routine is suspended and its
    // result is read.
    HttpRequest request = client.Get(url, Small());
    const HttpResult& r = co_await request;
    if (r.ok) out = ParseServerTime(r.body);
    // Set on failure as well, so the waiting loop ends at once and the missing time is what the
    // test reports.
    finished = true;
}
}  // namespace

TEST(HttpGet, ARoutineWaitsForTheReplyWithoutBlocking) {
    TimeServer server(Quiet(DateTime{2030, 6, 1, 12, 0, 0}));
    ASSERT_GT(server.Start("127.0.0.1", 0), 0);
    HttpClient client;
    RoutineScheduler scheduler;
    auto owner = std::make_shared<bool>(true);
    std::optional<DateTime> got;
    bool finished = false;
    scheduler.Start(FetchTime(client, server.Url(), got, finished), owner, owner.get(), "time");
    EXPECT_FALSE(finished);  // nothing was polled yet, so the routine waits
    int frames = 0;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Plays the part of a game loop: the client is polled, then the scheduler ticks, both on this
    // thread. The short sleep keeps the loop from spinning at full speed while the server works.
    while (!finished && std::chrono::steady_clock::now() < giveUp) {
        client.Poll();
        scheduler.Tick();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(finished);
    EXPECT_GT(frames, 0);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->year, 2030);
    // A finished routine must not stay behind in the scheduler.
    EXPECT_EQ(scheduler.count(), 0u);
}

TEST(HttpGet, ShuttingTheClientDownEndsItsRequests) {
    SilentServer silent;
    // Declared outside the block, so the request's state can still be read once the client has
    // been destroyed.
    HttpRequest r;
    {
        HttpClient client;
        r = client.Get(silent.Url(), Small());
        // One poll sets the request going. The silent server gives no answer, so the request is
        // still open when the client goes away, and only the client's destruction can complete it.
        client.Poll();
        EXPECT_FALSE(r.state->done);
    }
    EXPECT_TRUE(r.state->done);
    EXPECT_FALSE(r.state->ok);
    EXPECT_EQ(r.state->failure, HttpFailure::Network);
}

TEST(TimeServer, TheEmbeddedServerAnswersOnLoopback) {
    // The second call below passes no options, yet gets the same URL: it reuses the running server
    // instead of starting another.
    std::string url = EmbeddedTimeServerUrl(Quiet());
    ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    EXPECT_EQ(EmbeddedTimeServerUrl(), url);  // one server for the process
    HttpClient client;
    const HttpResult& r = Await(client, client.Get(url, Small()));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(ParseServerTime(r.body)) << r.body;
}
