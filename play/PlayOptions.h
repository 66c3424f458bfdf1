#pragma once
#include <cstdint>
#include <optional>

#include "engine/ads/LocalAdService.h"

namespace eng {
class App;
class ArgParser;
class World;
}  // namespace eng

// The play flags of the game binary: --game N, --autoplay ACCURACY, --ads MODE.
struct PlayOptions {
    std::optional<uint16_t> game;
    std::optional<float> autoplay;
    eng::LocalAdService::Fill ads = eng::LocalAdService::Fill::Fill;

    void AddTo(eng::ArgParser& parser);
    // Once the platform is up, before the first scene: the ad service, the direct start and the
    // demo player (persistent objects of their own).
    void Apply(eng::App& app, eng::World& world) const;
};
