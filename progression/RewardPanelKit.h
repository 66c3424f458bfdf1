#pragma once
// Small pieces the reward panels of the menu share: the video offer's countdown, copying a row
// or chest template, binding a button to one handler, and a row layout for reward items.
#include <functional>
#include <string>

#include "core/GameManager.h"
#include "core/RewardedAds.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

namespace RewardPanelKit {

// The ad wrapper of the session: the one GameManager holds, else one on its object or in the scene.
RewardedAds* FindRewardedAds(GameManager* gameManager);

// Whether a video is on screen right now. While it is, a panel keeps itself open: the player
// cannot leave (or be paid) before the video's reward has had its chance to arrive.
bool AdOnScreen();

// Shows or hides the object a component sits on; nothing for a null pointer.
void Show(eng::Component* c, bool on);
void Show(eng::Object* o, bool on);
bool Shown(const eng::Component* c);

// Replaces every listener of the button with fn.
void BindClick(eng::Button* button, std::function<void()> fn);

// A copy of a template (a layout name or an object of the scene) as the last child of parent.
eng::Object* Instantiate(const eng::Template& t, eng::Object* parent);

// The offer's countdown, written the same way on every panel: the number rounded down, and the
// ring empty at 1 and full at 6.
void WriteCountdown(eng::Text* text, eng::Image* ring, float value);
// The 5-second countdown from 6 down to 1 on owner; the panel's handlers show, update and hide.
eng::TweenId StartCountdown(eng::Object* owner, std::function<void()> onStart, std::function<void(float)> onUpdate,
                            std::function<void()> onComplete);

// Seconds the offer of a video stays up.
inline constexpr float kOfferSeconds = 5.f;

// Opens the video offer of a fragment or units panel and wires its controls: the countdown that
// shows and then hides the watch button, the watch button storing this panel's reward in the ad
// wrapper's slot right before the video (whoever stored what before), and close and the back key
// closing the panel.
template <class Panel> void OpenVideoOffer(Panel& p) {
    eng::World* w = p.world();
    if (w && p.timerID) w->tweens().Cancel(p.timerID);
    p.timerID = StartCountdown(
        &p.obj(),
        [&p] {
            Show(p.WatchAdsBtn, true);
            Show(p.adsTimerProgressImage, true);
            Show(p.adsTimerProgressText, true);
            p.AdsTimer(6.f);
        },
        [&p](float v) { p.AdsTimer(v); },
        [&p] {
            p.timerID = 0;
            Show(p.WatchAdsBtn, false);
            Show(p.adsTimerProgressText, false);
        });
    BindClick(p.WatchAdsBtn, [&p] {
        RewardedAds* ads = FindRewardedAds(p.gameManager);
        if (!ads || !p.isOpen() || p.bonusTaken()) return;
        eng::Weak<eng::Component> self(&p);
        ads->ShowRewardedAd([self] {
            if (auto* me = dynamic_cast<Panel*>(self.get())) me->WatchVideoAds();
        });
    });
    if (p.gameManager) {
        p.gameManager->callback.Remove(&p);
        p.gameManager->callback.Add(&p, [&p] { p.CloseReward(); });
    }
    Show(p.closeBtn, true);
    BindClick(p.closeBtn, [&p] { p.CloseReward(); });
}

// Ends the offer's countdown early and hides it (the watch button is the panel's to hide).
template <class Panel> void HideCountdown(Panel& p) {
    if (eng::World* w = p.world(); w && p.timerID) w->tweens().Cancel(p.timerID);
    p.timerID = 0;
    Show(p.adsTimerProgressImage, false);
    Show(p.adsTimerProgressText, false);
}

// Amounts written the way the count-ups show them: rounded to a whole number, no separators.
std::string FormatF0(float value);

// Doubling that stops at the largest amount instead of wrapping.
int32_t SaturatingDouble(int32_t v);

}  // namespace RewardPanelKit

// Places its active children side by side, centred, in rows of at most perRow; children that are
// hidden take no room. Reward rows and chests are laid out by it.
class RewardRowLayout : public eng::Component {
public:
    float spacing = 110;    // centre to centre along a row
    float rowSpacing = 140; // centre to centre between rows
    int perRow = 4;

    void bind(eng::Binder& b) override;
    void LateUpdate() override { Arrange(); }
    void Arrange();
};
