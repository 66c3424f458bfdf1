#include "engine/net/TimeServer.h"

#include <httplib.h>

#include <algorithm>
#include <ctime>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/net/ServerTime.h"

namespace eng {

std::string EscapeForLog(std::string_view text, size_t limit) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(text.size(), limit) + 8);
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (text.size() > limit) out += "...";
    return out;
}

namespace {

DateTime FromTm(const std::tm& tm) {
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

// A few workers are plenty: each request is answered at once.
constexpr size_t kWorkers = 4;

}  // namespace

TimeServer::TimeServer(TimeServerOptions options) : options_(std::move(options)) {}

TimeServer::~TimeServer() { Stop(); }

DateTime TimeServer::Now() const {
    if (options_.at) {
        auto elapsed = std::chrono::steady_clock::now() - startedAt_;
        int64_t ticks = options_.at->Ticks() + std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100;
        DateTime t = DateTime::FromTicks(ticks);
        t.subTicks = 0;
        return t;
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (options_.utc) gmtime_r(&now, &tm);
    else localtime_r(&now, &tm);
    return FromTm(tm);
}

int TimeServer::Start(const std::string& bind, int port) {
    if (running()) {
        error_ = "already serving";
        return 0;
    }
    error_.clear();
    bool tls = !options_.tlsCert.empty() || !options_.tlsKey.empty();
    if (tls) {
        if (options_.tlsCert.empty() || options_.tlsKey.empty()) {
            error_ = "https needs both a certificate and a key";
            return 0;
        }
        server_ = std::make_unique<httplib::SSLServer>(options_.tlsCert.c_str(), options_.tlsKey.c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    if (!server_->is_valid()) {
        error_ = "could not load the certificate " + options_.tlsCert + " with the key " + options_.tlsKey;
        server_.reset();
        return 0;
    }

    server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // Address reuse lets a restart follow a stop at once; port sharing would let a second server
    // on the same port take half the requests unnoticed, so it stays off.
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // One request per connection: a client asks once, and an idle kept-alive connection would
    // hold Stop() until it timed out.
    server_->set_keep_alive_max_count(1);
    server_->set_payload_max_length(1024);
    server_->Get(std::string(kServerTimePath), [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(FormatServerTime(Now()), "text/plain");
    });
    if (options_.logRequests) {
        server_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
            // The path is the client's: decoded, it may hold a newline that would forge a line.
            Log::Info("timeserver: {} {} {} -> {} {}", req.remote_addr, EscapeForLog(req.method), EscapeForLog(req.path),
                      res.status, EscapeForLog(res.body));
        });
    }

    if (port == 0) {
        port = server_->bind_to_any_port(bind);
        if (port < 0) port = 0;
    } else if (!server_->bind_to_port(bind, port)) {
        port = 0;
    }
    if (port <= 0) {
        error_ = "could not listen on " + bind + (port ? ":" + std::to_string(port) : "");
        server_.reset();
        return 0;
    }

    bind_ = bind;
    port_ = port;
    startedAt_ = std::chrono::steady_clock::now();
    finished_ = false;
    // The socket already listens: connections made before the thread gets going wait in its queue.
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        finished_ = true;
    });
    return port_;
}

void TimeServer::Stop() {
    if (!thread_.joinable()) return;
    // stop() only acts on a server that has entered its accept loop; wait for that first.
    while (!server_->is_running() && !finished_) std::this_thread::yield();
    server_->stop();
    thread_.join();
    server_.reset();
}

std::string TimeServer::Url() const {
    bool tls = !options_.tlsCert.empty();
    std::string host = bind_ == "0.0.0.0" ? "127.0.0.1" : bind_ == "::" ? "::1" : bind_;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return std::string(tls ? "https" : "http") + "://" + host + ":" + std::to_string(port_) +
           std::string(kServerTimePath);
}

std::string EmbeddedTimeServerUrl(const TimeServerOptions& options) {
    static std::mutex mutex;
    static std::unique_ptr<TimeServer> server;
    static std::string url;
    std::lock_guard lock(mutex);
    if (server) return url;
    server = std::make_unique<TimeServer>(options);
    if (server->Start("127.0.0.1", 0) == 0) {
        Log::Error("timeserver: {}", server->error());
        server.reset();
        return {};
    }
    url = server->Url();
    Log::Info("timeserver: serving {}", url);
    return url;
}

}  // namespace eng
