#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/routine/Routine.h"

namespace eng {

struct HttpOptions {
    // A reply body longer than this fails the request.
    size_t maxBody = 64 * 1024;
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
    // PEM file of the certificates to trust instead of the system's (a self-hosted server, tests).
    // Certificate and host checks stay on either way.
    std::string caFile;
};

enum class HttpFailure {
    None,
    Refused,   // the URL was not allowed; nothing was sent
    Network,   // could not connect, TLS failed, connection dropped
    Timeout,
    TooLarge,  // the body went over maxBody
    Status,    // the server answered with a status outside 200..299
};

// One request's result. A routine waits on it with `co_await request`; done is set by Poll().
struct HttpResult : AsyncState {
    bool ok = false;        // a whole reply with a 2xx status arrived
    long status = 0;        // the HTTP status, 0 when none arrived
    std::string body;
    std::string error;      // why it failed; empty when ok
    HttpFailure failure = HttpFailure::None;
};

using HttpRequest = AsyncOp<HttpResult>;

// Non-blocking HTTPS GET on libcurl's multi interface. No threads: the frame loop calls Poll()
// once a frame and that is where transfers move and requests complete. Redirects are not
// followed; plain http:// is accepted only to a loopback host. Main thread only.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();  // requests still running end as failures
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET. A refused URL comes back already done, with failure Refused.
    HttpRequest Get(const std::string& url, const HttpOptions& options = {});
    // Moves every transfer along and completes the finished ones. With waitMs > 0 it first
    // sleeps until there is network activity or waitMs passed (for tools and tests; the frame
    // loop calls it with 0).
    void Poll(int waitMs = 0);
    size_t pending() const;

    // The client the platform polls each frame.
    static HttpClient& Global();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether a URL's host names this machine: 127.0.0.0/8, ::1 or "localhost".
bool IsLoopbackHost(std::string_view host);

}  // namespace eng
