#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Clock.h"

namespace eng {

struct TimeServerOptions {
    bool utc = false;                 // answer UTC instead of the machine's local time
    std::optional<DateTime> at;       // answer this moment at Start, and let it run on from there
    std::string tlsCert, tlsKey;      // PEM files; both set: serve https
    bool logRequests = true;          // one log line per request, written out in batches
    int threads = 1;                  // event loops sharing the one listening socket
    // A connection must deliver a whole request this long after it opened or after its last
    // reply, or it is closed: an idle or trickling client cannot hold a slot for long.
    std::chrono::milliseconds headerTimeout{5000};
    int maxPerClient = 64;            // open connections one peer address may hold; more are closed at once
    int maxConnections = 10000;       // open connections in all
    std::chrono::milliseconds logFlushInterval{1000};  // how long a log line may wait in its batch
};

// Text from a client made safe for one log line: printable ASCII stays, a backslash doubles, every
// other byte (a newline, an escape character) is written \xNN; at most `limit` bytes are shown.
std::string EscapeForLog(std::string_view text, size_t limit = 256);

// The time endpoint: GET kServerTimePath answers "Y:M:D:h:m:s" (FormatServerTime); every other
// path is 404. HTTP/1.1 with keep-alive (and "Connection: close" honoured), over non-blocking
// sockets on `threads` epoll loops of its own; nothing of it runs on the caller's thread but
// Start and Stop. Stop writes out every log line still batched.
class TimeServer {
public:
    explicit TimeServer(TimeServerOptions options = {});
    ~TimeServer();
    TimeServer(const TimeServer&) = delete;
    TimeServer& operator=(const TimeServer&) = delete;

    // Binds (port 0: any free port) and starts serving. Returns the bound port, or 0 with
    // error() set.
    int Start(const std::string& bind, int port);
    void Stop();
    bool running() const { return impl_ != nullptr; }
    const std::string& error() const { return error_; }

    int port() const { return port_; }
    const std::string& bindAddress() const { return bind_; }
    // The full URL of the time endpoint, e.g. "http://127.0.0.1:40123/gameserver/..."; a
    // wildcard bind address is given as the loopback address.
    std::string Url() const;
    // The moment this server would answer now.
    DateTime Now() const;

private:
    struct Impl;
    TimeServerOptions options_;
    std::unique_ptr<Impl> impl_;
    std::string bind_, error_;
    int port_ = 0;
    std::chrono::steady_clock::time_point startedAt_;
};

// The server the game runs for itself when no time server is configured: loopback, any free
// port, its own thread, kept until exit. The first call starts it; every call returns its URL,
// or an empty text (logged) if it could not start.
std::string EmbeddedTimeServerUrl(const TimeServerOptions& options = {});

}  // namespace eng
