#include "engine/net/TimeServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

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

using SteadyClock = std::chrono::steady_clock;

DateTime FromTm(const std::tm& tm) {
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

// A request's head is a line and a few headers; anything longer is not a client of ours.
constexpr size_t kMaxHead = 8192;
// Connections taken per wake of a loop, so one loop cannot swallow a whole burst.
constexpr int kAcceptBatch = 64;
// A loop's batched log is written out once it grows this long, even before its timer.
constexpr size_t kLogBatch = 64 * 1024;

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Whether a comma-separated header value such as "keep-alive, Upgrade" holds `token`.
bool HasToken(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        size_t comma = list.find(',');
        if (EqualsNoCase(Trim(list.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a request target, %XX decoded; the query is dropped.
std::string DecodePath(std::string_view target) {
    // The absolute form a proxy would send: "http://host/path".
    for (std::string_view scheme : {"http://", "https://"}) {
        if (target.size() > scheme.size() && EqualsNoCase(target.substr(0, scheme.size()), scheme)) {
            size_t slash = target.find('/', scheme.size());
            target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
        }
    }
    target = target.substr(0, target.find('?'));
    std::string out;
    out.reserve(target.size());
    for (size_t i = 0; i < target.size(); ++i) {
        int hi, lo;
        if (target[i] == '%' && i + 2 < target.size() && (hi = HexDigit(target[i + 1])) >= 0 &&
            (lo = HexDigit(target[i + 2])) >= 0) {
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += target[i];
        }
    }
    return out;
}

struct Request {
    std::string_view method, target;
    bool keepAlive = false;
    bool hasBody = false;
};

// Reads the head of one request (`head` ends at its blank line). False: not HTTP/1.x.
bool ParseHead(std::string_view head, Request& req) {
    size_t eol = head.find('\n');
    std::string_view line = Trim(head.substr(0, eol));
    size_t sp1 = line.find(' ');
    size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp1 == 0 || sp2 == std::string_view::npos || sp2 == sp1 + 1) return false;
    req.method = line.substr(0, sp1);
    req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string_view version = line.substr(sp2 + 1);
    bool http11;
    if (version == "HTTP/1.1") http11 = true;
    else if (version == "HTTP/1.0") http11 = false;
    else return false;
    bool close = false, keep = false;
    while (eol != std::string_view::npos) {
        head.remove_prefix(eol + 1);
        eol = head.find('\n');
        std::string_view field = Trim(head.substr(0, eol));
        if (field.empty()) continue;
        size_t colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0) return false;
        std::string_view name = field.substr(0, colon), value = Trim(field.substr(colon + 1));
        if (EqualsNoCase(name, "Connection")) {
            close = close || HasToken(value, "close");
            keep = keep || HasToken(value, "keep-alive");
        } else if (EqualsNoCase(name, "Content-Length")) {
            req.hasBody = req.hasBody || value != "0";
        } else if (EqualsNoCase(name, "Transfer-Encoding")) {
            req.hasBody = true;
        }
    }
    req.keepAlive = !close && (http11 || keep);
    return true;
}

// The end of the first request head in `in` (one past its blank line), or 0 while it is incomplete.
size_t HeadEnd(std::string_view in) {
    for (size_t nl = in.find('\n'); nl != std::string_view::npos; nl = in.find('\n', nl + 1)) {
        if (nl + 1 < in.size() && in[nl + 1] == '\n') return nl + 2;
        if (nl + 2 < in.size() && in[nl + 1] == '\r' && in[nl + 2] == '\n') return nl + 3;
    }
    return 0;
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 431: return "Request Header Fields Too Large";
        default: return "Error";
    }
}

void AppendReply(std::string& out, int status, std::string_view body, bool withBody, bool keepAlive) {
    fmt::format_to(std::back_inserter(out),
                   "HTTP/1.1 {} {}\r\nContent-Type: text/plain\r\nContent-Length: {}\r\n{}Connection: {}\r\n\r\n",
                   status, Reason(status), body.size(), status == 405 ? "Allow: GET, HEAD\r\n" : "",
                   keepAlive ? "keep-alive" : "close");
    if (withBody) out += body;
}

std::string PeerText(const sockaddr_storage& ss) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (ss.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(ss).sin_addr, text, sizeof text);
    else if (ss.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(ss).sin6_addr, text, sizeof text);
    return text;
}

std::string OpenSslError() {
    unsigned long e = ERR_get_error();
    char text[256] = "";
    if (e) ERR_error_string_n(e, text, sizeof text);
    ERR_clear_error();
    return text;
}

// Room for `wanted` descriptors, as far as the hard limit allows.
void RaiseFileLimit(rlim_t wanted) {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur >= wanted) return;
    lim.rlim_cur = lim.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, lim.rlim_max);
    setrlimit(RLIMIT_NOFILE, &lim);
}

struct Conn {
    int fd = -1;
    SSL* ssl = nullptr;
    bool handshaken = false;
    bool closeAfterReply = false;
    std::string peer;
    std::string in, out;
    size_t sent = 0;
    SteadyClock::time_point deadline;
    Conn *prev = nullptr, *next = nullptr;  // the loop's deadline list
};

// epoll tags that are not connections.
char gListenTag, gWakeTag;

}  // namespace

struct TimeServer::Impl {
    class Loop;

    const TimeServer& server;
    const TimeServerOptions& options;
    int listenFd = -1;
    int wakeFd = -1;
    SSL_CTX* tls = nullptr;
    std::atomic<bool> stopping{false};
    std::vector<std::unique_ptr<Loop>> loops;
    std::vector<std::thread> threads;

    std::mutex peersMutex;
    std::unordered_map<std::string, int> perPeer;
    int open = 0;

    std::mutex logMutex;  // one batch written at a time, so lines never interleave

    Impl(const TimeServer& s, const TimeServerOptions& o) : server(s), options(o) {}
    ~Impl() {
        if (listenFd >= 0) close(listenFd);
        if (wakeFd >= 0) close(wakeFd);
        if (tls) SSL_CTX_free(tls);
    }

    // A slot for one more connection from `peer`, or false when it or the server is full.
    bool TakeSlot(const std::string& peer) {
        std::lock_guard lock(peersMutex);
        if (open >= options.maxConnections) return false;
        int& n = perPeer[peer];
        if (n >= options.maxPerClient) {
            if (n == 0) perPeer.erase(peer);
            return false;
        }
        ++n;
        ++open;
        return true;
    }
    void GiveSlot(const std::string& peer) {
        std::lock_guard lock(peersMutex);
        --open;
        auto it = perPeer.find(peer);
        if (it != perPeer.end() && --it->second <= 0) perPeer.erase(it);
    }

    void WriteLog(const std::string& batch) {
        if (batch.empty()) return;
        std::lock_guard lock(logMutex);
        std::fwrite(batch.data(), 1, batch.size(), stderr);
        std::fflush(stderr);
    }
};

class TimeServer::Impl::Loop {
public:
    explicit Loop(Impl& impl) : impl_(impl) {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        // Kept open so that, out of descriptors, a pending connection can still be taken and shut.
        spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    ~Loop() {
        if (epoll_ >= 0) close(epoll_);
        if (spare_ >= 0) close(spare_);
    }

    bool Attach(std::string& error) {
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLEXCLUSIVE;
        ev.data.ptr = &gListenTag;
        if (epoll_ < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, impl_.listenFd, &ev) != 0) {
            error = std::string("could not watch the socket: ") + std::strerror(errno);
            return false;
        }
        ev.events = EPOLLIN;  // never read: once written it wakes every loop for good
        ev.data.ptr = &gWakeTag;
        if (epoll_ctl(epoll_, EPOLL_CTL_ADD, impl_.wakeFd, &ev) != 0) {
            error = std::string("could not watch the socket: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    void Run() {
        // A peer that hung up makes a write raise SIGPIPE; blocked here, the write just fails.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        epoll_event events[256];
        while (!impl_.stopping.load(std::memory_order_relaxed)) {
            int n = epoll_wait(epoll_, events, 256, WaitMs());
            for (int i = 0; i < n; ++i) {
                void* tag = events[i].data.ptr;
                if (tag == &gWakeTag) continue;
                if (tag == &gListenTag) Accept();
                else Service(*static_cast<Conn*>(tag));
            }
            auto now = SteadyClock::now();
            while (head_ && head_->deadline <= now) {
                ++timedOut_;
                Close(*head_);
            }
            if (!log_.empty() || refused_ || timedOut_) {
                // A line waits at most the flush interval, counted from the oldest in the batch.
                if (!flushDue_) flushDue_ = now + impl_.options.logFlushInterval;
                if (now >= *flushDue_ || log_.size() >= kLogBatch) FlushLog();
            }
        }
        while (head_) Close(*head_);
        FlushLog();
    }

private:
    // Until the next deadline or log flush; with neither, until something happens.
    int WaitMs() const {
        std::optional<SteadyClock::time_point> until = flushDue_;
        if (head_ && (!until || head_->deadline < *until)) until = head_->deadline;
        if (!until) return -1;
        auto now = SteadyClock::now();
        if (*until <= now) return 0;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*until - now).count() + 1;
        return int(std::min<decltype(ms)>(ms, 60000));
    }

    void Accept() {
        for (int i = 0; i < kAcceptBatch; ++i) {
            sockaddr_storage ss{};
            socklen_t len = sizeof ss;
            int fd = accept4(impl_.listenFd, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                if ((errno == EMFILE || errno == ENFILE) && spare_ >= 0) {
                    // Left in the queue it would wake this loop forever: take it and shut it.
                    close(spare_);
                    int shed = accept(impl_.listenFd, nullptr, nullptr);
                    if (shed >= 0) close(shed);
                    spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                    ++refused_;
                    continue;
                }
                return;  // EAGAIN: the queue is empty, or another loop took it
            }
            std::string peer = PeerText(ss);
            if (!impl_.TakeSlot(peer)) {
                close(fd);
                ++refused_;
                continue;
            }
            auto* c = new Conn;
            c->fd = fd;
            c->peer = std::move(peer);
            if (impl_.tls) {
                c->ssl = SSL_new(impl_.tls);
                if (!c->ssl || SSL_set_fd(c->ssl, fd) != 1) {
                    ERR_clear_error();
                    Drop(c);
                    continue;
                }
                SSL_set_accept_state(c->ssl);
            } else {
                c->handshaken = true;
            }
            // Edge-triggered both ways: the connection is serviced whenever anything changes,
            // and never needs its interest changed.
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
            ev.data.ptr = c;
            if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
                Drop(c);
                continue;
            }
            Arm(*c);
            // The request has usually arrived with the connection: answer it without another wait.
            Service(*c);
        }
    }

    // Frees a connection that never joined the loop.
    void Drop(Conn* c) {
        if (c->ssl) SSL_free(c->ssl);
        close(c->fd);
        impl_.GiveSlot(c->peer);
        delete c;
    }

    // Starts the connection's time for its next whole request.
    void Arm(Conn& c) {
        Unlink(c);
        c.deadline = SteadyClock::now() + impl_.options.headerTimeout;
        // Every connection waits the same time, so the list stays in deadline order.
        c.prev = tail_;
        if (tail_) tail_->next = &c;
        else head_ = &c;
        tail_ = &c;
    }
    void Unlink(Conn& c) {
        if (c.prev) c.prev->next = c.next;
        else if (head_ == &c) head_ = c.next;
        if (c.next) c.next->prev = c.prev;
        else if (tail_ == &c) tail_ = c.prev;
        c.prev = c.next = nullptr;
    }

    void Close(Conn& c) {
        Unlink(c);
        if (c.ssl) {
            if (c.handshaken) SSL_shutdown(c.ssl);
            SSL_free(c.ssl);
            ERR_clear_error();
        }
        close(c.fd);  // also takes it out of the epoll set
        impl_.GiveSlot(c.peer);
        delete &c;
    }

    enum class Io { Done, Again, Gone };

    // Reads what has arrived, up to the head limit.
    Io Read(Conn& c) {
        char buf[4096];
        size_t room = std::min(sizeof buf, kMaxHead + 1 - c.in.size());
        if (c.ssl) {
            int n = SSL_read(c.ssl, buf, int(room));
            if (n > 0) {
                c.in.append(buf, size_t(n));
                return Io::Done;
            }
            int e = SSL_get_error(c.ssl, n);
            ERR_clear_error();
            return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE ? Io::Again : Io::Gone;
        }
        ssize_t n = recv(c.fd, buf, room, 0);
        if (n > 0) {
            c.in.append(buf, size_t(n));
            return Io::Done;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Io::Again;
        return Io::Gone;
    }

    // Sends what is queued; Done once all of it is out.
    Io Flush(Conn& c) {
        while (c.sent < c.out.size()) {
            const char* data = c.out.data() + c.sent;
            size_t size = c.out.size() - c.sent;
            if (c.ssl) {
                int n = SSL_write(c.ssl, data, int(size));
                if (n <= 0) {
                    int e = SSL_get_error(c.ssl, n);
                    ERR_clear_error();
                    return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE ? Io::Again : Io::Gone;
                }
                c.sent += size_t(n);
            } else {
                ssize_t n = send(c.fd, data, size, MSG_NOSIGNAL);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    return errno == EAGAIN || errno == EWOULDBLOCK ? Io::Again : Io::Gone;
                }
                c.sent += size_t(n);
            }
        }
        c.out.clear();
        c.sent = 0;
        return Io::Done;
    }

    void Service(Conn& c) {
        if (!c.handshaken) {
            int r = SSL_accept(c.ssl);
            if (r != 1) {
                int e = SSL_get_error(c.ssl, r);
                ERR_clear_error();
                if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) Close(c);
                return;
            }
            c.handshaken = true;
        }
        for (;;) {
            Io flushed = Flush(c);
            if (flushed == Io::Gone) return Close(c);
            if (flushed == Io::Again) return;  // the rest goes when the socket drains
            if (c.closeAfterReply) return Close(c);
            // One reply at a time: a client that sends requests without reading holds one reply.
            if (Answer(c)) continue;
            if (c.in.size() > kMaxHead) {
                Reply(c, "-", "-", 431, "", true, false);
                continue;
            }
            Io got = Read(c);
            if (got == Io::Gone) return Close(c);
            if (got == Io::Again) return;
        }
    }

    // Answers the first whole request in the connection's input, if there is one.
    bool Answer(Conn& c) {
        size_t end = HeadEnd(c.in);
        if (end == 0) return false;
        std::string_view head(c.in.data(), end);
        Request req;
        if (!ParseHead(head, req)) {
            Reply(c, "-", EscapeForLog(Trim(head.substr(0, head.find('\n')))), 400, "", true, false);
        } else {
            // Bodies are not read: after the reply the connection ends rather than parse one as a request.
            bool keep = req.keepAlive && !req.hasBody;
            std::string path = DecodePath(req.target);
            bool isHead = req.method == "HEAD";
            int status;
            std::string body;
            if (req.method != "GET" && !isHead) {
                status = 405;
            } else if (path == kServerTimePath) {
                status = 200;
                body = FormatServerTime(impl_.server.Now());
            } else {
                status = 404;
            }
            Reply(c, EscapeForLog(req.method), EscapeForLog(path), status, body, !isHead, keep);
        }
        c.in.erase(0, end);
        return true;
    }

    void Reply(Conn& c, std::string_view method, std::string_view path, int status, std::string_view body,
               bool withBody, bool keepAlive) {
        AppendReply(c.out, status, body, withBody, keepAlive);
        if (keepAlive) Arm(c);
        else c.closeAfterReply = true;
        if (impl_.options.logRequests && Log::Level() <= LogLevel::Info) {
            // The path is the client's: decoded, it may hold a newline that would forge a line.
            fmt::format_to(std::back_inserter(log_), "[info] timeserver: {} {} {} -> {} {}\n", c.peer, method, path,
                           status, EscapeForLog(body));
        }
    }

    void FlushLog() {
        // Turned away and timed-out connections are counted, not logged one by one: a flood of
        // them would otherwise bury the requests.
        if (refused_ && Log::Level() <= LogLevel::Warn)
            fmt::format_to(std::back_inserter(log_), "[warn] timeserver: turned away {} connection(s) over the limits\n",
                           refused_);
        if (timedOut_ && Log::Level() <= LogLevel::Info)
            fmt::format_to(std::back_inserter(log_),
                           "[info] timeserver: closed {} connection(s) that sent no whole request in time\n", timedOut_);
        refused_ = timedOut_ = 0;
        impl_.WriteLog(log_);
        log_.clear();
        flushDue_.reset();
    }

    Impl& impl_;
    int epoll_ = -1;
    int spare_ = -1;
    Conn *head_ = nullptr, *tail_ = nullptr;
    std::string log_;
    std::optional<SteadyClock::time_point> flushDue_;
    uint64_t refused_ = 0, timedOut_ = 0;
};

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
    auto impl = std::make_unique<Impl>(*this, options_);

    bool tls = !options_.tlsCert.empty() || !options_.tlsKey.empty();
    if (tls) {
        if (options_.tlsCert.empty() || options_.tlsKey.empty()) {
            error_ = "https needs both a certificate and a key";
            return 0;
        }
        impl->tls = SSL_CTX_new(TLS_server_method());
        if (!impl->tls || SSL_CTX_use_certificate_chain_file(impl->tls, options_.tlsCert.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(impl->tls, options_.tlsKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(impl->tls) != 1) {
            error_ = "could not load the certificate " + options_.tlsCert + " with the key " + options_.tlsKey + ": " +
                     OpenSslError();
            return 0;
        }
        SSL_CTX_set_min_proto_version(impl->tls, TLS1_2_VERSION);
        SSL_CTX_set_mode(impl->tls, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    }

    const int threads = std::max(1, options_.threads);
    // Each connection is one descriptor; the loops, the listener and the process's own files come on top.
    RaiseFileLimit(rlim_t(std::max(0, options_.maxConnections)) + 64 + 4 * rlim_t(threads));

    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    std::string where = bind + (port ? ":" + std::to_string(port) : "");
    if (getaddrinfo(bind.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        error_ = "could not listen on " + where;
        return 0;
    }
    for (addrinfo* a = found; a && impl->listenFd < 0; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // Address reuse lets a restart follow a stop at once; port sharing would let a second server
        // on the same port take half the requests unnoticed, so it stays off.
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Replies go out at once, even two back to back; accepted connections inherit this.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // The queue takes a burst of connections while the loops are busy; the system caps it.
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 65535) == 0) impl->listenFd = fd;
        else close(fd);
    }
    freeaddrinfo(found);
    if (impl->listenFd < 0) {
        error_ = "could not listen on " + where;
        return 0;
    }
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    getsockname(impl->listenFd, reinterpret_cast<sockaddr*>(&ss), &len);
    port = ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(ss).sin6_port
                                          : reinterpret_cast<sockaddr_in&>(ss).sin_port);

    impl->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (impl->wakeFd < 0) {
        error_ = std::string("could not serve: ") + std::strerror(errno);
        return 0;
    }
    for (int i = 0; i < threads; ++i) {
        impl->loops.push_back(std::make_unique<Impl::Loop>(*impl));
        if (!impl->loops.back()->Attach(error_)) return 0;
    }

    bind_ = bind;
    port_ = port;
    startedAt_ = std::chrono::steady_clock::now();
    // The socket already listens: connections made before the loops get going wait in its queue.
    for (auto& loop : impl->loops) impl->threads.emplace_back([l = loop.get()] { l->Run(); });
    impl_ = std::move(impl);
    return port_;
}

void TimeServer::Stop() {
    if (!impl_) return;
    impl_->stopping = true;
    uint64_t one = 1;
    [[maybe_unused]] auto written = write(impl_->wakeFd, &one, sizeof one);
    for (auto& t : impl_->threads) t.join();
    impl_.reset();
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
