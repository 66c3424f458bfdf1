/*
 * Names ad outcomes as text and holds the process's single ad service, built on first use if none
 * was installed.
 */
#include "engine/ads/Ads.h"

#include "engine/ads/LocalAdService.h"

namespace eng {

std::string_view ShowResultName(ShowResult r) {
    switch (r) {
        case ShowResult::Failed: return "failed";
        case ShowResult::Skipped: return "skipped";
        case ShowResult::Finished: return "finished";
    }
    return "failed";
}

namespace Ads {
namespace {
std::unique_ptr<AdService>& Slot() {
    static std::unique_ptr<AdService> service;
    return service;
}
}  // namespace

AdService& Service() {
    auto& s = Slot();
    if (!s) s = std::make_unique<LocalAdService>();
    return *s;
}

// Destroys the previous service, so references from Service() must not be kept across this call.
// After a null, the next Service() builds the local one.
void SetService(std::unique_ptr<AdService> service) { Slot() = std::move(service); }
}  // namespace Ads

}  // namespace eng
