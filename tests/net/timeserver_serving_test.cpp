// The time server under many, idle, slow and badly behaved clients, spoken to over raw sockets.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/HttpGet.h"
#include "engine/net/ServerTime.h"
#include "engine/net/TimeServer.h"
#include "tests/net/TestCert.h"

using namespace eng;
using namespace std::chrono_literals;

namespace {

// These limits only keep a broken server from hanging the run; nothing is timed against them.
constexpr auto kPatience = 20s;

TimeServerOptions Options() {
    TimeServerOptions o;
    o.at = DateTime{2030, 6, 1, 12, 0, 0};
    o.logRequests = false;
    o.threads = 2;
    return o;
}

class Socket {
public:
    // Connects to the loopback port, from the given loopback address (any of 127/8 reaches us).
    explicit Socket(int port, const char* from = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
              connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(Socket&& o) noexcept : fd_(o.fd_), ok_(o.ok_) { o.fd_ = -1; }
    Socket(const Socket&) = delete;

    bool ok() const { return ok_; }
    bool Send(const std::string& text) {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
    }

    // One whole reply (its head and Content-Length body), or what came before the connection ended.
    std::string ReadReply(bool headOnly = false) {
        auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (size_t n = WholeReply(headOnly); n) {
                std::string reply = pending_.substr(0, n);
                pending_.erase(0, n);
                return reply;
            }
            if (!ReadSome()) break;
        }
        std::string partial = std::move(pending_);
        pending_.clear();
        return partial;
    }

    // True once the server has closed the connection (end of stream or reset), with nothing sent first.
    bool ClosedWithoutReply() {
        auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (!ReadSome()) return closed_ && pending_.empty();
        }
        return false;
    }

    // True once the server has closed the connection, whatever it sent first.
    bool Ends() {
        auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (!ReadSome()) return closed_;
        }
        return false;
    }
    const std::string& received() const { return pending_; }

    // Not closed by the server, and nothing waiting to be read, right now.
    bool StillOpenAndQuiet() {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 0) == 0;
    }

private:
    // Reads what arrives within a short wait; false when the connection ended.
    bool ReadSome() {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) return true;
        char buf[4096];
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        pending_.append(buf, size_t(n));
        return true;
    }
    // The length of the first whole reply in pending_, or 0. A reply to HEAD gives the length of
    // the body it leaves out.
    size_t WholeReply(bool headOnly) const {
        size_t end = pending_.find("\r\n\r\n");
        if (end == std::string::npos) return 0;
        end += 4;
        size_t length = 0;
        auto at = pending_.find("Content-Length: ");
        if (!headOnly && at != std::string::npos && at < end) length = std::stoul(pending_.substr(at + 16));
        return pending_.size() >= end + length ? end + length : 0;
    }

    int fd_ = -1;
    bool ok_ = false;
    bool closed_ = false;
    std::string pending_;
};

std::string Get(std::string_view path = kServerTimePath, std::string_view extra = "") {
    return "GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + std::string(extra) + "\r\n";
}

std::string Body(const std::string& reply) {
    size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

bool Says(const std::string& reply, std::string_view text) { return reply.find(text) != std::string::npos; }

// Enough descriptors for `n` connections, both ends in this process, or false.
bool RoomForDescriptors(rlim_t n) {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
    if (lim.rlim_cur < n && lim.rlim_max >= n) {
        lim.rlim_cur = n;
        setrlimit(RLIMIT_NOFILE, &lim);
        getrlimit(RLIMIT_NOFILE, &lim);
    }
    return lim.rlim_cur >= n;
}

}  // namespace

TEST(TimeServerServing, AnswersAtOnceWhileAThousandIdleConnectionsAreHeld) {
    constexpr int kIdle = 1000;
    if (!RoomForDescriptors(2 * kIdle + 200)) GTEST_SKIP() << "not enough file descriptors for the idle crowd";
    TimeServerOptions o = Options();
    o.headerTimeout = 600s;  // longer than the test: the idle ones must still be there at its end
    o.maxPerClient = 100;
    TimeServer server(o);
    int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0) << server.error();

    // Ten addresses of a hundred connections each; half of them sent the start of a request.
    std::vector<Socket> idle;
    idle.reserve(kIdle);
    for (int i = 0; i < kIdle; ++i) {
        std::string from = "127.0.0." + std::to_string(2 + i / 100);
        idle.emplace_back(port, from.c_str());
        ASSERT_TRUE(idle.back().ok()) << "connection " << i << " from " << from;
        if (i % 2) {
            ASSERT_TRUE(idle.back().Send("GET /gameserver/quorrel/servertimestamp.php HTTP/1.1\r\nHost: x"));
        }
    }

    for (int i = 0; i < 20; ++i) {
        Socket real(port);
        ASSERT_TRUE(real.ok());
        ASSERT_TRUE(real.Send(Get()));
        std::string reply = real.ReadReply();
        ASSERT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << i << ": " << reply;
        EXPECT_EQ(Body(reply).rfind("2030:6:1:12:", 0), 0u) << reply;
    }
    // The game's own client, too.
    HttpClient client;
    HttpOptions ho;
    ho.maxBody = kServerTimeMaxBody;
    HttpRequest r = client.Get(server.Url(), ho);
    auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!r.state->done && std::chrono::steady_clock::now() < giveUp) client.Poll(20);
    ASSERT_TRUE(r.state->ok) << r.state->error;
    EXPECT_TRUE(ParseServerTime(r.state->body)) << r.state->body;

    int open = 0;
    for (auto& s : idle) open += s.StillOpenAndQuiet();
    EXPECT_EQ(open, kIdle) << "idle connections were dropped or answered early";
}

TEST(TimeServerServing, ClosesAConnectionThatSendsNoWholeRequestInTime) {
    TimeServerOptions o = Options();
    o.headerTimeout = 300ms;
    TimeServer server(o);
    int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0) << server.error();

    Socket silent(port), half(port), trickle(port), kept(port);
    ASSERT_TRUE(silent.ok() && half.ok() && trickle.ok() && kept.ok());
    ASSERT_TRUE(half.Send("GET /gameserver/quorrel/servertimestamp.php HTTP/1.1\r\nHost: x\r\n"));
    // A byte at a time never earns more time: the deadline is for the whole request.
    std::thread dribble([&] {
        for (char c : Get()) {
            if (!trickle.Send(std::string(1, c))) break;
            std::this_thread::sleep_for(100ms);
        }
    });
    // A kept-alive connection is answered, then closed once it has idled past the timeout.
    ASSERT_TRUE(kept.Send(Get()));
    EXPECT_TRUE(Says(kept.ReadReply(), "200 OK"));

    EXPECT_TRUE(silent.ClosedWithoutReply());
    EXPECT_TRUE(half.ClosedWithoutReply());
    EXPECT_TRUE(kept.ClosedWithoutReply());
    dribble.join();
    EXPECT_TRUE(trickle.ClosedWithoutReply());

    // A prompt client is still served.
    Socket prompt(port);
    ASSERT_TRUE(prompt.Send(Get()));
    EXPECT_TRUE(Says(prompt.ReadReply(), "200 OK"));
}

TEST(TimeServerServing, TurnsAwayAClientOverItsConnectionCap) {
    TimeServerOptions o = Options();
    o.maxPerClient = 3;
    TimeServer server(o);
    int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0) << server.error();

    std::vector<Socket> held;
    for (int i = 0; i < 3; ++i) {
        held.emplace_back(port);
        ASSERT_TRUE(held.back().Send(Get()));
        ASSERT_TRUE(Says(held.back().ReadReply(), "200 OK")) << i;
    }
    Socket excess(port);  // the kernel completes the connection; the server shuts it unanswered
    ASSERT_TRUE(excess.ok());
    excess.Send(Get());
    EXPECT_TRUE(excess.ClosedWithoutReply());

    // Other clients are not held to this one's count.
    Socket other(port, "127.0.0.2");
    ASSERT_TRUE(other.Send(Get()));
    EXPECT_TRUE(Says(other.ReadReply(), "200 OK"));

    // A closed connection gives its slot back (once the server has seen it go).
    held.pop_back();
    bool served = false;
    auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!served && std::chrono::steady_clock::now() < giveUp) {
        Socket again(port);
        again.Send(Get());
        served = Says(again.ReadReply(), "200 OK");
        if (!served) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(served);
    // The held ones were never disturbed.
    for (auto& s : held) {
        ASSERT_TRUE(s.Send(Get()));
        EXPECT_TRUE(Says(s.ReadReply(), "200 OK"));
    }
}

TEST(TimeServerServing, KeepsAliveOrClosesAsTheRequestAsks) {
    TimeServer server(Options());
    int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0) << server.error();
    const std::string time(kServerTimePath);
    struct Case {
        const char* name;
        std::string request;
        const char* status;
        bool keptOpen;
    };
    const Case cases[] = {
        {"HTTP/1.1", Get(), "HTTP/1.1 200 OK", true},
        {"close", Get(time, "Connection: close\r\n"), "HTTP/1.1 200 OK", false},
        {"close among others", Get(time, "connection: Upgrade, CLOSE\r\n"), "HTTP/1.1 200 OK", false},
        {"HTTP/1.0", "GET " + time + " HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", false},
        {"HTTP/1.0 keep-alive", "GET " + time + " HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "HTTP/1.1 200 OK", true},
        {"query", Get(time + "?v=2"), "HTTP/1.1 200 OK", true},
        {"bare line ends", "GET " + time + " HTTP/1.1\nHost: x\n\n", "HTTP/1.1 200 OK", true},
        {"other path", Get("/"), "HTTP/1.1 404 Not Found", true},
        {"POST", "POST " + time + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405", true},
        // Bodies are never read, so nothing after one can be taken for a request.
        {"POST with body", "POST " + time + " HTTP/1.1\r\nContent-Length: 5\r\n\r\nGET /", "HTTP/1.1 405", false},
        {"chunked", "GET " + time + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 200", false},
        {"not HTTP", "hello there\r\n\r\n", "HTTP/1.1 400 Bad Request", false},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", "HTTP/1.1 400", false},
        {"header flood", Get(time, "X-Pad: " + std::string(9000, 'a') + "\r\n"), "HTTP/1.1 431", false},
        {"endless header", "GET " + time + " HTTP/1.1\r\nX-Pad: " + std::string(20000, 'a'), "HTTP/1.1 431", false},
    };
    for (const auto& c : cases) {
        Socket s(port);
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Send(c.request)) << c.name;
        std::string reply = s.ReadReply();
        EXPECT_EQ(reply.rfind(c.status, 0), 0u) << c.name << ": " << reply;
        EXPECT_TRUE(Says(reply, c.keptOpen ? "Connection: keep-alive\r\n" : "Connection: close\r\n")) << c.name;
        if (c.keptOpen) {
            // The same connection serves the next request.
            ASSERT_TRUE(s.Send(Get())) << c.name;
            EXPECT_TRUE(Says(s.ReadReply(), "200 OK")) << c.name;
        } else {
            EXPECT_TRUE(s.ClosedWithoutReply()) << c.name;
        }
    }

    // Many requests on one connection, some sent together before any reply is read.
    Socket s(port);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(s.Send(Get()));
        std::string reply = s.ReadReply();
        ASSERT_TRUE(Says(reply, "200 OK")) << i << ": " << reply;
        EXPECT_TRUE(ParseServerTime(Body(reply))) << reply;
    }
    ASSERT_TRUE(s.Send(Get() + Get("/nothing") + "HEAD " + time + " HTTP/1.1\r\n\r\n" + Get()));
    EXPECT_TRUE(Says(s.ReadReply(), "200 OK"));
    EXPECT_TRUE(Says(s.ReadReply(), "404 Not Found"));
    std::string head = s.ReadReply(true);  // HEAD: the length of the body it would have, no body
    EXPECT_TRUE(Says(head, "200 OK")) << head;
    EXPECT_TRUE(Says(head, "Content-Length: 1")) << head;
    EXPECT_TRUE(Body(head).empty()) << head;
    std::string last = s.ReadReply();
    EXPECT_TRUE(Says(last, "200 OK")) << last;
    EXPECT_TRUE(ParseServerTime(Body(last))) << last;
}

TEST(TimeServerServing, TheLogHoldsEveryRequestOnceStoppedEscaped) {
    TimeServerOptions o = Options();
    o.logRequests = true;
    o.logFlushInterval = std::chrono::hours(1);  // nothing goes out before Stop
    TimeServer server(o);
    int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0) << server.error();
    constexpr int kPerClient = 150;
    testing::internal::CaptureStderr();
    {
        std::vector<std::thread> clients;
        for (int t = 0; t < 4; ++t) {
            clients.emplace_back([port, t] {
                Socket s(port);
                for (int i = 0; i < kPerClient; ++i) {
                    std::string path = "/c" + std::to_string(t) + "/" + std::to_string(i) + "%0a%1b[31m";
                    if (!s.Send(Get(i % 2 ? kServerTimePath : std::string_view(path)))) return;
                    s.ReadReply();
                }
            });
        }
        for (auto& c : clients) c.join();
    }
    server.Stop();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4 * kPerClient) << log.substr(0, 2000);
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < kPerClient; i += 2) {
            std::string line = "[info] timeserver: 127.0.0.1 GET /c" + std::to_string(t) + "/" + std::to_string(i) +
                               "\\x0a\\x1b[31m -> 404 \n";
            EXPECT_NE(log.find(line), std::string::npos) << line;
        }
    }
    EXPECT_NE(log.find(" GET /gameserver/quorrel/servertimestamp.php -> 200 2030:6:1:12:"), std::string::npos);
}

TEST(TimeServerServing, OverTlsKeepsAliveAndDropsStalledOrPlainClients) {
    auto dir = std::filesystem::temp_directory_path() / ("quorrel-serving-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto cert = testnet::MakeSelfSignedCert(dir.string(), "loopback", "IP:127.0.0.1,DNS:localhost");
    TimeServerOptions o = Options();
    o.tlsCert = cert.cert;
    o.tlsKey = cert.key;
    o.headerTimeout = 300ms;
    TimeServer server(o);
    int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0) << server.error();

    // A handshake begun and never finished, and plain HTTP on the TLS port, both end.
    Socket stalled(port), plain(port);
    ASSERT_TRUE(stalled.Send(std::string("\x16\x03\x01\x00\xc8\x01", 6)));
    ASSERT_TRUE(plain.Send(Get()));
    EXPECT_TRUE(stalled.Ends());
    EXPECT_TRUE(plain.Ends());
    EXPECT_EQ(plain.received().find("HTTP/1.1"), std::string::npos) << plain.received();

    // The game's client, several times over (on one connection where it keeps one).
    HttpClient client;
    HttpOptions ho;
    ho.maxBody = kServerTimeMaxBody;
    ho.caFile = cert.cert;
    for (int i = 0; i < 3; ++i) {
        HttpRequest r = client.Get(server.Url(), ho);
        auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (!r.state->done && std::chrono::steady_clock::now() < giveUp) client.Poll(20);
        ASSERT_TRUE(r.state->ok) << i << ": " << r.state->error;
        EXPECT_EQ(r.state->body.rfind("2030:6:1:12:", 0), 0u) << r.state->body;
    }
    server.Stop();
    std::filesystem::remove_all(dir);
}
