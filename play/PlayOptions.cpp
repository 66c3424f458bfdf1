/*
 * Turns the play flags into settings and then into live objects. AddTo registers a parser callback
 * per flag; each one stores its value in this struct and returns an empty string, or returns an
 * error text and leaves the setting alone. The callbacks hold `this`, so the struct must outlive
 * the parsing, and Apply is to be called afterwards.
 */
#include "play/PlayOptions.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/platform/App.h"
#include "engine/platform/Args.h"
#include "engine/scene/World.h"
#include "play/AutoPlayer.h"
#include "play/DirectStart.h"

void PlayOptions::AddTo(eng::ArgParser& p) {
    p.Option("--game", "N", "go straight into a normal run of game N once start-up succeeds", [this](const std::string& v) {
        try {
            // stol stops at the first character it can't use: "12x" yields 12 with used at 2 of 3,
            // and is refused. Text without digits or a number too large for long throws instead
            // and ends in the catch.
            size_t used = 0;
            long n = std::stol(v, &used);
            if (used != v.size() || n < 1 || n > 65535) return std::string("expected a game number from 1 to 65535");
            game = uint16_t(n);
        } catch (...) {
            return std::string("expected a game number from 1 to 65535");
        }
        return std::string();
    });
    p.Option("--autoplay", "ACCURACY",
             "play runs by itself, pressing right with this chance (0 to 1); headless, it leaves after one run",
             [this](const std::string& v) {
                 try {
                     size_t used = 0;
                     float a = std::stof(v, &used);
                     // stof also accepts "nan", which would slip through both range comparisons,
                     // hence the isfinite test.
                     if (used != v.size() || !std::isfinite(a) || a < 0 || a > 1)
                         return std::string("expected a number from 0 to 1");
                     autoplay = a;
                 } catch (...) {
                     return std::string("expected a number from 0 to 1");
                 }
                 return std::string();
             });
    p.Option("--ads", "MODE", "what the rewarded videos do: fill (sponsor cards), nofill, skip or fail",
             [this](const std::string& v) {
                 auto f = eng::LocalAdService::ParseFill(v);
                 if (!f) return std::string("expected fill, nofill, skip or fail");
                 ads = *f;
                 return std::string();
             });
}

void PlayOptions::Apply(eng::App& app, eng::World& world) const {
    eng::Ads::SetService(std::make_unique<eng::LocalAdService>(ads));
    if (game) {
        eng::Object* o = world.CreateRoot("DirectStart");
        // The object has to survive the scene loads that follow, since it is created before the
        // first scene.
        o->DontDestroyOnLoad();
        o->AddComponent<DirectStart>()->gameId = *game;
    }
    if (autoplay) {
        eng::Object* o = world.CreateRoot("AutoPlayer");
        o->DontDestroyOnLoad();
        auto* bot = o->AddComponent<AutoPlayer>();
        bot->accuracy = *autoplay;
        // A repeated seed gives the demo player the same seed again, 1 standing in when none is
        // configured; the XOR keeps it different from the configured value itself.
        bot->Seed(app.config().seed.value_or(1) ^ 0x5eed);
        bot->quitWhenDone = app.config().headless;
        if (app.config().headless) app.RunUntilQuit();
    }
}
