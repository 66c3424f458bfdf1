#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "engine/net/ServerTime.h"

namespace httplib {
class Server;
}

namespace testnet {

struct FakeReply {
    int status = 200;
    std::string body;
    std::multimap<std::string, std::string> headers;
    bool chunked = false;  // send the body without a length, in pieces
};

// A loopback HTTP server that gives every request the same canned reply, for the failure paths
// of clients: an error status, a chosen body, a redirect, a body without a length.
class FakeHttpServer {
public:
    using Reply = FakeReply;
    explicit FakeHttpServer(Reply reply = {});
    FakeHttpServer(int status, std::string body) : FakeHttpServer(Reply{status, std::move(body), {}, false}) {}
    ~FakeHttpServer();

    void Set(Reply reply);
    int port() const { return port_; }
    std::string Url(std::string_view path = eng::kServerTimePath) const;
    int hits() const { return hits_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    std::mutex mutex_;
    Reply reply_;
    std::atomic<int> hits_{0};
    int port_ = 0;
};

// Listens on loopback and never takes a connection off the queue: the kernel completes the
// handshake, the client sends its request, and no answer ever comes.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    int port() const { return port_; }
    std::string Url(std::string_view path = eng::kServerTimePath) const;

private:
    int socket_ = -1;
    int port_ = 0;
};

// A loopback port with nothing listening on it (connections are refused).
int ClosedPort();

}  // namespace testnet
