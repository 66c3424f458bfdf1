/*
 * Runs loopback servers for client tests: one gives a canned HTTP reply, one leaves its
 * connections unanswered, and ClosedPort yields a port that refuses them. FakeHttpServer binds in
 * its constructor, so the port is known before its thread starts listening. Pool threads then read
 * the reply under the mutex that Set also takes.
 */
#include "tests/net/FakeServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace testnet {

namespace {

std::string LoopbackUrl(int port, std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

// A socket bound to 127.0.0.1 on a free port; returns the port.
int BindLoopback(int fd) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname below reads its choice back into addr.
    addr.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("bind failed");
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

}  // namespace

FakeHttpServer::FakeHttpServer(Reply reply) : server_(std::make_unique<httplib::Server>()), reply_(std::move(reply)) {
    server_->new_task_queue = [] { return new httplib::ThreadPool(4); };
    server_->set_keep_alive_max_count(1);  // so that stopping never waits on an idle connection
    server_->Get(".*", [this](const httplib::Request&, httplib::Response& res) {
        ++hits_;
        // Copied under the lock, so Set can swap the reply while this thread still sends the old
        // one.
        Reply r;
        {
            std::lock_guard lock(mutex_);
            r = reply_;
        }
        res.status = r.status;
        for (auto& [k, v] : r.headers) res.set_header(k, v);
        if (!r.chunked) {
            res.set_content(r.body, "text/plain");
            return;
        }
        // The provider runs after this handler has returned and r is gone, so it shares ownership
        // of its own copy. A 600-byte body goes out as 256, 256 and 88 bytes, and the call at
        // offset 600 ends it.
        auto body = std::make_shared<std::string>(r.body);
        res.set_chunked_content_provider("text/plain", [body](size_t offset, httplib::DataSink& sink) {
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            size_t n = std::min<size_t>(256, body->size() - offset);
            return sink.write(body->data() + offset, n);
        });
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("fake server could not bind");
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        finished_ = true;
    });
}

// Waits until the listener is up or has ended: stop has no effect on a server that is not running
// yet, and join would then hang.
FakeHttpServer::~FakeHttpServer() {
    while (!server_->is_running() && !finished_) std::this_thread::yield();
    server_->stop();
    thread_.join();
}

void FakeHttpServer::Set(Reply reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
}

std::string FakeHttpServer::Url(std::string_view path) const { return LoopbackUrl(port_, path); }

SilentServer::SilentServer() {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    if (socket_ < 0) throw std::runtime_error("socket failed");
    port_ = BindLoopback(socket_);
    if (listen(socket_, 16) != 0) throw std::runtime_error("listen failed");
}

SilentServer::~SilentServer() {
    if (socket_ >= 0) close(socket_);
}

std::string SilentServer::Url(std::string_view path) const { return LoopbackUrl(port_, path); }

// Binding makes the kernel pick a free port; closing gives it back, so nothing reserves the number
// afterwards.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int port = BindLoopback(fd);
    close(fd);
    return port;
}

}  // namespace testnet
