#include "core/SaveManager.h"
#include "engine/net/HttpGet.h"
#include "engine/platform/App.h"
#include "engine/storage/Storage.h"
#include "play/PlayOptions.h"

#ifndef QUORREL_TIME_SERVER_URL
#define QUORREL_TIME_SERVER_URL ""
#endif

int main(int argc, char** argv) {
    eng::App app;
    std::string timeServer = QUORREL_TIME_SERVER_URL;
    app.parser().Option("--time-server", "URL",
                        "the time server to ask (default: the build's setting, else one the game starts on loopback)",
                        [&](const std::string& v) {
                            if (v.empty()) return std::string("expected a URL");
                            timeServer = v;
                            return std::string();
                        });
    PlayOptions play;
    play.AddTo(app.parser());
    int parsed = app.ParseArgs(argc, argv);
    if (parsed == 1) return 0;
    if (parsed != 0) return parsed;

    if (!app.config().dataDir.empty()) eng::storage::SetDataDirectory(app.config().dataDir);
    SaveManager::SetTimeServerUrl(timeServer);
    if (app.config().headless) {
        // Headless runs are repeatable: a frame does not begin while a request is out, so a reply
        // always lands on the same frame however long the network takes (at most its timeout).
        app.AddFrameHook([] {
            auto& http = eng::HttpClient::Global();
            while (http.pending() > 0) http.Poll(20);
        });
    }
    return app.Exit(app.Run("Menu 2", [&](eng::World& world) { play.Apply(app, world); }));
}
