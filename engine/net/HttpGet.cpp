/*
 * Runs HTTP GET requests without blocking. Get checks the URL, sets up a Transfer and hands it to
 * curl's multi handle; Poll then moves the data, which arrives through OnBody, and passes finished
 * transfers to Finish. The outcome is written to a shared HttpResult, which the caller keeps while
 * the Transfer and its curl handles are destroyed. Nothing advances unless Poll is called.
 */
#include "engine/net/HttpGet.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"

namespace eng {

namespace {

void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns the curl handles of one request. Curl keeps raw pointers to this object and its errorText,
// so it must stay at one address while the transfer runs; that is why it lives behind a
// unique_ptr.
struct Transfer {
    CURL* easy = nullptr;
    CURLU* url = nullptr;
    std::shared_ptr<HttpResult> result;
    size_t maxBody = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first because it still refers to the URL handle.
        if (easy) curl_easy_cleanup(easy);
        if (url) curl_url_cleanup(url);
    }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * count;
    // Checked before appending, so the body never exceeds maxBody; a body of exactly maxBody bytes
    // is accepted.
    if (t->result->body.size() + len > t->maxBody) {
        t->tooLarge = true;
        return 0;  // anything short of len aborts the transfer
    }
    t->result->body.append(data, len);
    return len;
}

// Builds a result that is already done, so a caller waits on an immediate failure the same way as
// on one completed by Poll.
std::shared_ptr<HttpResult> Failed(HttpFailure failure, std::string error) {
    auto r = std::make_shared<HttpResult>();
    r->failure = failure;
    r->error = std::move(error);
    r->done = true;
    return r;
}

// Curl allocates the strings it returns for URL parts. The destructor frees them on every way out
// of Get, early returns included.
struct UrlPart {
    char* text = nullptr;
    ~UrlPart() { curl_free(text); }
};

}  // namespace

bool IsLoopbackHost(std::string_view host) {
    std::string h(host);
    std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (h == "localhost") return true;
    // An IPv6 host in a URL carries brackets, which inet_pton does not accept: "[::1]" becomes
    // "::1".
    if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    // Keyed by the easy handle, because that is how curl reports which transfer ended.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;

    void Finish(CURL* easy, CURLcode code) {
        auto it = transfers.find(easy);
        if (it == transfers.end()) return;
        // Taken out of the map but kept alive until the function returns, since the result and the
        // error text are still needed. The handle has to leave the multi handle before the
        // destructor cleans it up.
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers.erase(it);
        curl_multi_remove_handle(multi, easy);

        HttpResult& r = *t->result;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
        // Tested first because an abort from OnBody reaches here as a write error, which would
        // otherwise be reported as Network.
        if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            r.failure = HttpFailure::TooLarge;
            r.error = "reply body larger than " + std::to_string(t->maxBody) + " bytes";
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            r.failure = HttpFailure::Timeout;
            r.error = t->errorText[0] ? t->errorText : curl_easy_strerror(code);
        } else if (code != CURLE_OK) {
            r.failure = HttpFailure::Network;
            r.error = t->errorText[0] ? t->errorText : curl_easy_strerror(code);
        } else if (r.status < 200 || r.status > 299) {
            r.failure = HttpFailure::Status;
            r.error = "HTTP status " + std::to_string(r.status);
        } else {
            r.ok = true;
        }
        // A failed request keeps the body only when the server answered in full: an error page
        // can be worth logging, a cut-off body never is.
        if (!r.ok && r.failure != HttpFailure::Status) r.body.clear();
        // Set last, once the other fields have their final values.
        r.done = true;
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    GlobalInitOnce();
    impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Completes the requests still running, so that a routine waiting on one does not wait
    // forever. The easy handles are detached and freed before the multi handle is.
    for (auto& [easy, t] : impl_->transfers) {
        curl_multi_remove_handle(impl_->multi, easy);
        t->result->body.clear();
        t->result->failure = HttpFailure::Network;
        t->result->error = "cancelled: the client was shut down";
        t->result->done = true;
    }
    impl_->transfers.clear();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpClient& HttpClient::Global() {
    static HttpClient client;
    return client;
}

size_t HttpClient::pending() const { return impl_->transfers.size(); }

HttpRequest HttpClient::Get(const std::string& url, const HttpOptions& options) {
    if (!impl_->multi) return {Failed(HttpFailure::Network, "the network layer could not start")};

    auto t = std::make_unique<Transfer>();
    t->url = curl_url();
    // With no flags curl does not guess a missing scheme, so a bare host name is refused.
    if (!t->url || curl_url_set(t->url, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return {Failed(HttpFailure::Refused, "not a valid URL: " + url)};
    UrlPart scheme, host;
    if (curl_url_get(t->url, CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
        curl_url_get(t->url, CURLUPART_HOST, &host.text, 0) != CURLUE_OK)
        return {Failed(HttpFailure::Refused, "not a valid URL: " + url)};
    std::string schemeName = scheme.text;
    bool loopback = IsLoopbackHost(host.text);
    // https may go to any host, http only to a loopback one: http to "localhost" passes, http to
    // another name is refused.
    if (schemeName != "https" && !(schemeName == "http" && loopback)) {
        std::string why = schemeName == "http" ? "plain http is only allowed to a loopback address: "
                                               : "only https URLs are fetched: ";
        return {Failed(HttpFailure::Refused, why + url)};
    }

    t->result = std::make_shared<HttpResult>();
    t->maxBody = options.maxBody;
    t->easy = curl_easy_init();
    if (!t->easy) return {Failed(HttpFailure::Network, "could not create a transfer")};
    CURL* e = t->easy;
    // The handle fetches exactly the URL checked above, not a second parse of the text.
    curl_easy_setopt(e, CURLOPT_CURLU, t->url);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, schemeName.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // A redirect could lead to a URL that never went through the checks above. A 3xx reply
    // therefore ends as a Status failure.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
    // Traffic for this machine stays on it, whatever proxy the environment names.
    if (loopback) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    // Stops early when the server announces too large a length; OnBody covers replies that
    // announce none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBody));
    // Keeps curl from using signals for its timeouts.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "quorrel");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);

    if (CURLMcode mc = curl_multi_add_handle(impl_->multi, e); mc != CURLM_OK)
        return {Failed(HttpFailure::Network, curl_multi_strerror(mc))};
    // Copied before t moves into the map. The move leaves the Transfer itself in place, so the
    // pointers given to curl stay valid.
    auto result = t->result;
    impl_->transfers.emplace(e, std::move(t));
    return {result};
}

void HttpClient::Poll(int waitMs) {
    if (impl_->transfers.empty()) return;
    if (waitMs > 0) curl_multi_poll(impl_->multi, nullptr, 0, waitMs, nullptr);
    int running = 0;
    if (CURLMcode mc = curl_multi_perform(impl_->multi, &running); mc != CURLM_OK)
        Log::Error("network: {}", curl_multi_strerror(mc));
    int left = 0;
    // Finish removes the handle, which invalidates msg, so the handle and the code are passed by
    // value and msg is not touched afterwards.
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left))
        if (msg->msg == CURLMSG_DONE) impl_->Finish(msg->easy_handle, msg->data.result);
}

}  // namespace eng
