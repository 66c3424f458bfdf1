#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

// How a shown video ended, as the service reports it.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
std::string_view ShowResultName(ShowResult r);

// A rewarded video ad service: initialised once with the game's identifier, asked whether a
// placement has a video ready, asked to show it. The outcome arrives later, on the main thread,
// from the frame loop; the game does nothing else while a video covers the screen.
class AdService {
public:
    virtual ~AdService() = default;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsReady(const std::string& placementId) const = 0;
    // onResult runs exactly once. A placement that is not ready, or a second Show while one is
    // on screen, reports Failed (also from the frame loop, never from inside Show).
    virtual void Show(const std::string& placementId, std::function<void(ShowResult)> onResult) = 0;
    virtual bool IsShowing() const = 0;
};

namespace Ads {
// The process's service: the local sponsor-card service unless something else was installed.
AdService& Service();
void SetService(std::unique_ptr<AdService> service);
}  // namespace Ads

}  // namespace eng
