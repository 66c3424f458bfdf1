/*
 * Plays a sponsor card in place of a video, built from scene objects and counted down frame by
 * frame. Show creates a root object with a SponsorCard, picks its mode from the fill and wires the
 * buttons. From then on the card runs by itself, and its outcome goes through Report, which
 * destroys the root and calls the handler. Service and card share the showing flag through a
 * shared pointer, so it stays valid whichever of them goes first.
 */
#include "engine/ads/LocalAdService.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"

namespace eng {

QUORREL_COMPONENT(SponsorCard);

namespace {
constexpr Color kInk{0x1E / 255.f, 0x14 / 255.f, 0x46 / 255.f, 1};
constexpr Color kCream{1, 0xF6 / 255.f, 0xE5 / 255.f, 1};
constexpr Color kGold{1, 0xC9 / 255.f, 0x3C / 255.f, 1};

// Both anchors sit on one point, so size is the object's real size and pos its offset from that
// point. Anchor {1, 1} with pos {-70, -64} lies inwards from that corner of the parent.
Object* Child(Object* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
    Object* o = parent->AddChild(name);
    o->rect().anchorMin = o->rect().anchorMax = anchor;
    o->rect().anchoredPosition = pos;
    o->rect().sizeDelta = size;
    return o;
}

Text* Label(Object* o, std::string text, float size, Color color) {
    auto* t = o->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->color = color;
    t->shadow = {0, 0, 0, 0.35f};
    return t;
}

Image* Picture_(Object* o, const char* picture) {
    auto* img = o->AddComponent<Image>();
    img->picture.name = picture;
    return img;
}
}  // namespace

// Matches the exact lower-case words; other text gives nullopt, so the caller picks the fallback.
std::optional<LocalAdService::Fill> LocalAdService::ParseFill(std::string_view text) {
    if (text == "fill") return Fill::Fill;
    if (text == "nofill") return Fill::NoFill;
    if (text == "skip") return Fill::Skip;
    if (text == "fail") return Fill::Fail;
    return std::nullopt;
}

// The names must stay in step with ParseFill, which reads them back.
std::string_view LocalAdService::FillName(Fill f) {
    switch (f) {
        case Fill::Fill: return "fill";
        case Fill::NoFill: return "nofill";
        case Fill::Skip: return "skip";
        case Fill::Fail: return "fail";
    }
    return "fill";
}

LocalAdService::LocalAdService(Fill fill) : fill_(fill) {
    sponsors = {
        {"ads/sponsor_fizz", "Fizzberry Pop", "Bubbles that giggle back."},
        {"ads/sponsor_kicks", "Zoomsole Kicks", "Run like the floor is lava."},
        {"ads/sponsor_pizza", "Cloud Nine Pizza", "Hot, round, and at your door."},
    };
}

// Until this has run, IsReady is false and Show can only refuse.
void LocalAdService::Initialize(const std::string& gameId, bool testMode) {
    gameId_ = gameId;
    testMode_ = testMode;
    initialized_ = true;
    Log::Info("ads: local sponsor cards for game {} (test mode {}, fill {})", gameId, testMode ? "on" : "off",
              FillName(fill_));
}

// A card on screen makes the placement unready, which is how Show turns down a second video.
bool LocalAdService::IsReady(const std::string& placementId) const {
    if (!initialized_ || fill_ == Fill::NoFill || IsShowing()) return false;
    return std::find(placements.begin(), placements.end(), placementId) != placements.end();
}

bool LocalAdService::IsShowing() const { return *showing_; }

void LocalAdService::Show(const std::string& placementId, std::function<void(ShowResult)> onResult) {
    World* world = World::Current();
    if (!world) {
        // Without a frame loop nothing could ever report later.
        if (onResult) onResult(ShowResult::Failed);
        return;
    }
    // Must be asked before the flag is set below, or this card would count as the one already
    // showing.
    bool ready = IsReady(placementId);
    Object* root = world->CreateRoot("~SponsorCard");
    // The card outlives a scene load, so a change of scene does not lose the result.
    root->DontDestroyOnLoad();
    // Anchors spanning 0 to 1 with no extra size stretch the root over its whole parent.
    root->rect().anchorMin = {0, 0};
    root->rect().anchorMax = {1, 1};
    root->rect().sizeDelta = {0, 0};
    auto* card = root->AddComponent<SponsorCard>();
    card->onResult = std::move(onResult);
    card->videoSeconds = videoSeconds;
    card->autoEndSeconds = autoEndSeconds;
    // A refused card gets no pictures and no showingFlag, so its report cannot clear the flag of
    // the card that is on screen.
    if (!ready) {
        Log::Warn("ads: placement '{}' is not ready", placementId);
        card->mode = SponsorCard::Mode::Refuse;
        return;
    }
    card->mode = fill_ == Fill::Skip ? SponsorCard::Mode::AutoSkip
               : fill_ == Fill::Fail ? SponsorCard::Mode::AutoFail
                                     : SponsorCard::Mode::Watch;
    *showing_ = true;
    card->showingFlag = showing_;
    // Takes the sponsors in turn: with three of them and shown_ at 4, 4 % 3 picks index 1. An
    // empty list gives a blank sponsor instead of a division by zero.
    const Sponsor& s = sponsors.empty() ? Sponsor{} : sponsors[size_t(shown_) % sponsors.size()];
    ++shown_;
    Events::Emit("ads.shown", {{"placement", placementId}, {"sponsor", s.name}, {"fill", FillName(fill_)}});

    // The card covers the screen and catches every touch meant for what lies below.
    Object* backdrop = root->AddChild("Backdrop");
    backdrop->rect().anchorMin = {0, 0};
    backdrop->rect().anchorMax = {1, 1};
    backdrop->rect().sizeDelta = {0, 0};
    backdrop->AddComponent<Image>()->color = {kInk.r, kInk.g, kInk.b, 0.94f};

    Object* art = Child(root, "Card", {0.5f, 0.5f}, {0, 20}, {520, 760});
    Picture_(art, s.picture.c_str())->preserveAspect = true;
    Label(Child(art, "Name", {0.5f, 0}, {0, 150}, {460, 64}), s.name, 46, kCream);
    Label(Child(art, "Tagline", {0.5f, 0}, {0, 96}, {460, 44}), s.tagline, 28, kCream)->bold = false;

    Label(Child(root, "Sponsored", {0, 1}, {130, -60}, {220, 40}), testMode_ ? "SPONSORED · TEST" : "SPONSORED", 22,
          kGold)->alignX = 0;

    Object* countdown = Child(root, "Countdown", {1, 1}, {-70, -64}, {88, 88});
    Picture_(countdown, "ads/countdown_back");
    Object* fillObj = Child(countdown, "Fill", {0.5f, 0.5f}, {0, 0}, {88, 88});
    auto* ring = Picture_(fillObj, "ads/countdown_ring");
    ring->fillMethod = FillMethod::Radial360;
    ring->raycastTarget = false;
    auto* seconds = Label(Child(countdown, "Seconds", {0.5f, 0.5f}, {0, 0}, {60, 50}),
                          std::to_string(int(std::ceil(videoSeconds))), 36, kCream);

    // Sits at the countdown's place, hidden until Update swaps the two at the end of the count.
    Object* close = Child(root, "Close", {1, 1}, {-70, -64}, {80, 80});
    Picture_(close, "ui/close");
    auto* closeButton = close->AddComponent<Button>();
    close->SetActive(false);

    // The AutoSkip and AutoFail cards carry this button too, so a viewer can end them early, with
    // Skipped as the outcome.
    Object* skip = Child(root, "Skip", {0.5f, 0}, {0, 100}, {300, 96});
    Picture_(skip, "ui/button_wide_orange");
    auto* skipButton = skip->AddComponent<Button>();
    Label(Child(skip, "Label", {0.5f, 0.5f}, {0, 4}, {260, 60}), "Skip", 38, Color::White());

    auto* status = Label(Child(root, "Status", {0.5f, 0}, {0, 210}, {520, 44}),
                         "Watch to the end for your reward", 26, kCream);
    status->bold = false;

    card->ringFill = ring;
    card->secondsText = seconds;
    card->statusText = status;
    card->countdown = countdown;
    card->skipButton = skip;
    card->closeButton = close;
    // The handlers hold a weak reference, so a click after the card is gone finds null and does
    // nothing.
    Weak<Component> self(card);
    skipButton->onClick.AddListener([self] {
        if (auto* c = dynamic_cast<SponsorCard*>(self.get())) c->Skip();
    });
    closeButton->onClick.AddListener([self] {
        if (auto* c = dynamic_cast<SponsorCard*>(self.get())) c->Close();
    });
}

void SponsorCard::Update() {
    // The object may still be updated after Report has asked for its destruction.
    if (reported_) return;
    // Answers on the first update rather than in Show, so the caller hears of the refusal from the
    // frame loop.
    if (mode == Mode::Refuse) return Report(ShowResult::Failed);
    elapsed_ += Time::deltaTime();
    if (mode == Mode::AutoSkip && elapsed_ >= autoEndSeconds) return Skip();
    if (mode == Mode::AutoFail && elapsed_ >= autoEndSeconds) return Report(ShowResult::Failed);
    // After the count the card waits for Close, with no time limit.
    if (done_) return;
    float left = std::max(0.f, videoSeconds - elapsed_);
    // With 5 seconds in all and 1.2 gone, 3.8 are left: the ring is 0.76 full and the text,
    // rounded up, reads 4. A length of zero would divide by zero, hence the test.
    if (ringFill) ringFill->fillAmount = videoSeconds > 0 ? left / videoSeconds : 0;
    if (secondsText) secondsText->text = std::to_string(int(std::ceil(left)));
    // Only a Watch card can be finished; the other modes end through their own timer above.
    if (left <= 0 && mode == Mode::Watch) {
        done_ = true;
        if (countdown) countdown->SetActive(false);
        if (skipButton) skipButton->SetActive(false);
        if (closeButton) closeButton->SetActive(true);
        if (statusText) statusText->text = "Reward earned! Close to collect";
    }
}

// Once the count is over the video has been watched, so a late skip counts as closing.
void SponsorCard::Skip() {
    if (done_) return Close();
    Report(ShowResult::Skipped);
}

// Does nothing before the count is over, so Finished cannot be reported early.
void SponsorCard::Close() {
    if (!done_) return;
    Report(ShowResult::Finished);
}

void SponsorCard::OnDestroy() {
    if (showingFlag) *showingFlag = false;
}

void SponsorCard::Report(ShowResult r) {
    if (reported_) return;
    reported_ = true;
    // Cleared before the handler runs, so IsReady no longer counts this card when the handler asks
    // for another.
    if (showingFlag) *showingFlag = false;
    // A refused card sent no "ads.shown", so it sends no "ads.closed" either.
    if (mode != Mode::Refuse) Events::Emit("ads.closed", {{"result", ShowResultName(r)}});
    obj().Destroy();
    // The handler may show the next video at once; this card is already on its way out.
    auto fn = std::move(onResult);
    // A moved-from function has no defined content, so the member is emptied explicitly; the
    // handler runs from the local copy.
    onResult = nullptr;
    if (fn) fn(r);
}

}  // namespace eng
