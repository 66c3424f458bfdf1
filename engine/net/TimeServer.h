#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/Clock.h"

namespace httplib {
class Server;
}

namespace eng {

struct TimeServerOptions {
    bool utc = false;                 // answer UTC instead of the machine's local time
    std::optional<DateTime> at;       // answer this moment at Start, and let it run on from there
    std::string tlsCert, tlsKey;      // PEM files; both set: serve https
    bool logRequests = true;          // one log line per request
};

// Text from a client made safe for one log line: printable ASCII stays, a backslash doubles, every
// other byte (a newline, an escape character) is written \xNN; at most `limit` bytes are shown.
std::string EscapeForLog(std::string_view text, size_t limit = 256);

// The time endpoint: GET kServerTimePath answers "Y:M:D:h:m:s" (FormatServerTime); every other
// path is 404. Serves on a thread of its own; nothing of it runs on the caller's thread but
// Start and Stop.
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
    bool running() const { return thread_.joinable(); }
    const std::string& error() const { return error_; }

    int port() const { return port_; }
    const std::string& bindAddress() const { return bind_; }
    // The full URL of the time endpoint, e.g. "http://127.0.0.1:40123/gameserver/..."; a
    // wildcard bind address is given as the loopback address.
    std::string Url() const;
    // The moment this server would answer now.
    DateTime Now() const;

private:
    TimeServerOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    std::string bind_, error_;
    int port_ = 0;
    std::chrono::steady_clock::time_point startedAt_;
};

// The server the game runs for itself when no time server is configured: loopback, any free
// port, its own thread, kept until exit. The first call starts it; every call returns its URL,
// or an empty text (logged) if it could not start.
std::string EmbeddedTimeServerUrl(const TimeServerOptions& options = {});

}  // namespace eng
