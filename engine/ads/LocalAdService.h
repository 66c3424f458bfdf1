#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/Ads.h"
#include "engine/scene/Component.h"

namespace eng {

class Button;
class Image;
class Text;

// The desktop's ad service: a full-screen sponsor card of the game's own art instead of a video
// from a network. The card counts down videoSeconds with a skip button; when the count is over a
// close button appears, and closing reports Finished. The fill mode stands in for what a network
// may do: Fill shows real cards, NoFill never has a video ready, Skip and Fail show the card and
// end it by themselves with that outcome (for tests and demos).
class LocalAdService final : public AdService {
public:
    enum class Fill { Fill, NoFill, Skip, Fail };
    static std::optional<Fill> ParseFill(std::string_view text);  // "fill", "nofill", "skip", "fail"
    static std::string_view FillName(Fill f);

    struct Sponsor {
        std::string picture;  // card art, 520 x 760
        std::string name;
        std::string tagline;
    };

    explicit LocalAdService(Fill fill = Fill::Fill);

    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsInitialized() const override { return initialized_; }
    bool IsReady(const std::string& placementId) const override;
    void Show(const std::string& placementId, std::function<void(ShowResult)> onResult) override;
    bool IsShowing() const override;

    Fill fill() const { return fill_; }
    void SetFill(Fill f) { fill_ = f; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }

    // The placements this game knows; others are never ready.
    std::vector<std::string> placements{"rewardedVideo"};
    float videoSeconds = 5;
    // How long a Skip or Fail card stays before it ends itself.
    float autoEndSeconds = 1.5f;
    std::vector<Sponsor> sponsors;
    // Videos shown so far (the next card is sponsors[shown % size]).
    int shownCount() const { return shown_; }

private:
    Fill fill_;
    bool initialized_ = false;
    bool testMode_ = false;
    std::string gameId_;
    int shown_ = 0;
    std::shared_ptr<bool> showing_ = std::make_shared<bool>(false);
};

// The card on screen; it lives on its own root object and destroys it when it reports.
class SponsorCard : public Component {
public:
    enum class Mode { Watch, AutoSkip, AutoFail, Refuse };
    Mode mode = Mode::Watch;
    float videoSeconds = 5;
    float autoEndSeconds = 1.5f;
    std::function<void(ShowResult)> onResult;
    std::shared_ptr<bool> showingFlag;  // the service's; cleared when the card reports

    Image* ringFill = nullptr;
    Text* secondsText = nullptr;
    Text* statusText = nullptr;
    Object* countdown = nullptr;
    Object* skipButton = nullptr;
    Object* closeButton = nullptr;

    void Update() override;
    void OnDestroy() override;
    // What the viewer's buttons do.
    void Skip();
    void Close();
    float elapsed() const { return elapsed_; }
    bool done() const { return done_; }

private:
    void Report(ShowResult r);
    float elapsed_ = 0;
    bool done_ = false;
    bool reported_ = false;
};

}  // namespace eng
