// The game's time endpoint as a program of its own: it answers the current time and keeps no state.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/net/ServerTime.h"
#include "engine/net/TimeServer.h"
#include "engine/platform/Args.h"

namespace {

// Reads a whole number from..to into `out`.
std::function<std::string(const std::string&)> Count(int& out, int from, int to) {
    // `out` is held by reference and written when the parser meets the option, so the variable has
    // to outlive the parsing. The two limits are copied.
    return [&out, from, to](const std::string& v) {
        std::string wrong = "expected a whole number " + std::to_string(from) + ".." + std::to_string(to);
        try {
            size_t used = 0;
            long n = std::stol(v, &used);
            // stol stops at the first character that is no digit, so `used` catches a tail: "12x"
            // gives 12 with 2 of 3 characters used and is refused. The range is tested on the
            // long, before the cast to int could cut it.
            if (used != v.size() || n < from || n > to) return wrong;
            out = int(n);
        } catch (...) {
            // stol throws when the text starts with no number and when the number does not fit a
            // long; both get the same answer as a value out of range.
            return wrong;
        }
        return std::string();
    };
}

}  // namespace

int main(int argc, char** argv) {
    eng::TimeServerOptions options;
    // A loop per core, at most eight: the time endpoint needs no more.
    options.threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    // Count writes to an int, so the timeout is held here in whole seconds, starting from the
    // default, and goes back into the options after parsing.
    int headerTimeout = int(options.headerTimeout.count() / 1000);
    std::string bind = "127.0.0.1";
    int port = 8080;

    eng::ArgParser parser("quorrel-timeserver", "Answers the current time to the game over HTTP(S).");
    parser.Option("--bind", "ADDR", "address to listen on (default 127.0.0.1)", [&](const std::string& v) {
        if (v.empty()) return std::string("expected an address");
        bind = v;
        return std::string();
    });
    parser.Option("--port", "N", "port to listen on; 0 picks a free one (default 8080)", [&](const std::string& v) {
        try {
            size_t used = 0;
            int n = std::stoi(v, &used);
            if (used != v.size() || n < 0 || n > 65535) return std::string("expected a port 0..65535");
            port = n;
        } catch (...) {
            return std::string("expected a port 0..65535");
        }
        return std::string();
    });
    parser.Option("--tls-cert", "FILE", "PEM certificate: serve https (needs --tls-key)", [&](const std::string& v) {
        options.tlsCert = v;
        return std::string();
    });
    parser.Option("--tls-key", "FILE", "PEM private key of the certificate", [&](const std::string& v) {
        options.tlsKey = v;
        return std::string();
    });
    parser.Option("--threads", "N", "event loops serving connections (default: one per core, at most 8)",
                  Count(options.threads, 1, 256));
    parser.Option("--header-timeout", "SECONDS",
                  "close a connection that sends no whole request this long after opening or its last reply (default 5)",
                  Count(headerTimeout, 1, 3600));
    parser.Option("--max-per-client", "N", "open connections one client address may hold (default 64)",
                  Count(options.maxPerClient, 1, 1000000));
    parser.Option("--max-connections", "N", "open connections in all (default 10000)",
                  Count(options.maxConnections, 1, 1000000));
    parser.Flag("--utc", "answer UTC instead of the local time", [&] { options.utc = true; });
    parser.Option("--at", "Y:M:D:h:m:s", "answer this moment at start, then let it run on", [&](const std::string& v) {
        size_t colons = 0;
        for (char c : v) colons += c == ':';
        auto t = eng::ParseServerTime(v);
        // Both tests must hold: exactly five colons, hence six fields, and a text that
        // ParseServerTime accepts. `t` is read only after that.
        if (colons != 5 || !t) return std::string("expected a real date and time like 2026:12:23:9:0:0");
        options.at = *t;
        return std::string();
    });
    // 1 means the parser has done all that was asked, so the program ends with success; any other
    // value but 0 ends with 2, like the usage error below.
    switch (parser.Parse(argc, argv)) {
        case 0: break;
        case 1: return 0;
        default: return 2;
    }
    options.headerTimeout = std::chrono::seconds(headerTimeout);
    // The two sides differ only when one of the files is given without the other. Both together
    // and neither are accepted.
    if (options.tlsCert.empty() != options.tlsKey.empty()) {
        std::fprintf(stderr, "quorrel-timeserver: --tls-cert and --tls-key go together\n\n%s", parser.Usage().c_str());
        return 2;
    }

    // The server's threads inherit this mask, so the signals arrive only at sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This has to precede the server's start: a thread copies the mask of its creator when it is
    // created, and one made earlier could still take the signal, whose default action ends the
    // process before Stop runs.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    eng::TimeServer server(options);
    // Zero is the failure value here, also when --port 0 asked for a free port; the port really in
    // use is read from the server below.
    if (server.Start(bind, port) == 0) {
        std::fprintf(stderr, "quorrel-timeserver: %s\n", server.error().c_str());
        return 1;
    }
    std::printf("quorrel-timeserver listening on %s port %d: %s\n", server.bindAddress().c_str(), server.port(),
                server.Url().c_str());
    // Output to a pipe is buffered in full, and the main thread is about to block. Without the
    // flush, a program waiting for this line to learn the port would not see it until the server
    // ends.
    std::fflush(stdout);

    int signal = 0;
    // Blocks until either signal is pending and takes it without running a handler. Both lead to
    // the same orderly stop, so the number stored is not looked at.
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
