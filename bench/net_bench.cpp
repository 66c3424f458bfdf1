#include <benchmark/benchmark.h>

#include "engine/net/HttpGet.h"
#include "engine/net/ServerTime.h"
#include "engine/net/TimeServer.h"

namespace {

eng::HttpResult Fetch(eng::HttpClient& client, const std::string& url) {
    eng::HttpOptions o;
    o.maxBody = eng::kServerTimeMaxBody;
    auto r = client.Get(url, o);
    while (!r.state->done) client.Poll(1);
    return *r.state;
}

// One time request to the in-process server, as the game makes it at start-up: a fresh
// connection on loopback, the request, the reply and its parse.
void BM_LoopbackTimeRequest(benchmark::State& state) {
    eng::TimeServerOptions options;
    options.logRequests = false;
    eng::TimeServer server(options);
    if (server.Start("127.0.0.1", 0) == 0) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    eng::HttpClient client;
    const std::string url = server.Url();
    for (auto _ : state) {
        eng::HttpResult r = Fetch(client, url);
        auto t = eng::ParseServerTime(r.body);
        if (!r.ok || !t) {
            state.SkipWithError(r.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_LoopbackTimeRequest)->Unit(benchmark::kMicrosecond);

void BM_ParseServerTime(benchmark::State& state) {
    const std::string body = "2019:7:3:15:4:59\n";
    for (auto _ : state) benchmark::DoNotOptimize(eng::ParseServerTime(body));
}
BENCHMARK(BM_ParseServerTime);

}  // namespace
