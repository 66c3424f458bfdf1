/*
 * Runs a prize draw with three chests, from opening to closing. InitLuckyDraw resets the state,
 * builds the chests once and gives each a prize; a tap goes through ButtonOpenChest to the
 * OpenChest routine, which has GetRewards pay and save, then brings up the close button and the
 * video offer. Taking the offer goes through WatchAdsPressed and ButtonWatchAds, which clear
 * isRewardsGet so that one more chest can be picked. The flags isRewardsGet and isAdsWatched and
 * the routine id opening_ decide which tap counts at a given moment. BackTrigger ends the draw and
 * runs completeCallback.
 */
#include "progression/LuckyDraw.h"

#include <fmt/format.h>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/RewardedAds.h"
#include "core/SaveManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Events.h"
#include "engine/core/Random.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "presentation/MenuAnimation.h"
#include "progression/LuckyDrawChest.h"
#include "progression/RewardPanelKit.h"

QUORREL_COMPONENT(LuckyDraw);

namespace {
constexpr int kChestCount = 3;
constexpr int kPrizeSound = 7;
constexpr int kChosenSound = 24;
// Scales a large prize down to a burst count by integer division: 1000 gives 6 and 3000 gives 20.
constexpr int kBurstDivisor = 150;

// Null when the chest, its child or the text component is missing, so GetRewards checks the result
// before writing to it.
eng::Text* PrizeLabel(eng::Object* chest) {
    eng::Object* o = chest ? chest->Find("TX_Prize") : nullptr;
    return o ? o->GetComponent<eng::Text>() : nullptr;
}
}  // namespace

// alive_ watches the same object as the raw chectObject, which is not reset when that object is
// destroyed; ask alive() before using the raw pointers. With a null chest they all stay null.
LuckyDraw::ItemChest::ItemChest(eng::Object* chest, int index) : chectObject(chest), boxIndex(index), alive_(chest) {
    if (!chest) return;
    chestButton = chest->GetComponent<eng::Button>();
    chestAnimator = chest->GetComponent<eng::Animator>();
    if (eng::Object* item = chest->Find("IMG_Item")) chestImage = item->GetComponent<eng::Image>();
}

void LuckyDraw::ItemChest::ShowChest(bool _active) {
    if (alive_) RewardPanelKit::Show(chectObject, _active);
}

void LuckyDraw::bind(eng::Binder& b) {
    b.ref("transCoins", transCoins);
    b.ref("transPoints", transPoints);
    b.ref("transEXP", transEXP);
    b.ref("menuAnimation", menuAnimation);
    b.ref("closeWindow", closeWindow);
    b.ref("watchAds", watchAds);
    b.ref("adsTimerProgressText", adsTimerProgressText);
    b.ref("adsTimerProgressImage", adsTimerProgressImage);
    b.prefab("chestObject", chestObject);
    b.ref("chestPanel", chestPanel);
    b.ref("hintText", hintText);
    b.ref("insideText", insideText);
}

void LuckyDraw::Awake() { TakeServices(); }
void LuckyDraw::Start() { TakeServices(); }

void LuckyDraw::OnDestroy() {
    // The handler added in InitLuckyDraw captures this, so it must not outlive the component. The
    // instance is read afresh because the cached gameManager could be stale by now.
    if (GameManager::instance) GameManager::instance->callback.Remove(this);
}

void LuckyDraw::TakeServices() {
    gameManager = GameManager::instance;
    saveManager = SaveManager::instance;
    audioManager = gameManager ? gameManager->audioManager : nullptr;
}

// The authored copy in the menu scene passes its calls on to the instance; without one the
// instance itself is asked.
MenuAnimation* LuckyDraw::Animation() const { return menuAnimation ? menuAnimation : MenuAnimation::instance; }

void LuckyDraw::Hint(const std::string& text) {
    if (hintText) hintText->SetText(text);
}

void LuckyDraw::InitLuckyDraw() {
    TakeServices();
    open_ = true;
    // Each opening starts clean, so that a draw shown again in the same scene is never stuck.
    isRewardsGet = false;
    isAdsWatched = false;
    prizeHint_.clear();
    // A routine left over from the last opening would otherwise wake up later and pay its prize
    // into the new draw.
    if (opening_) StopRoutine(opening_);
    opening_ = 0;
    CancelCountdown();

    if (gameManager) {
        // Removing first keeps a repeated opening from registering the handler twice.
        gameManager->callback.Remove(this);
        gameManager->callback.Add(this, [this] { BackTrigger(); });
    }
    RewardPanelKit::BindClick(closeWindow, [this] { BackTrigger(); });
    // isAdsWatched is false by now, so this hides the offer as well as the close button.
    // BackTrigger does nothing while the close button is hidden, so the draw can't be left before
    // a pick.
    ShowButtons(false);

    // Later openings reuse the chests. A copy that fails is skipped while i goes on, so boxIndex
    // may differ from the place in the list: if the second copy fails, the list holds boxes 0 and
    // 2. The click handler keeps the index and not a pointer, because the vector may move its
    // elements as it grows.
    if (itemChestList.empty())
        for (int i = 0; i < kChestCount; ++i) {
            eng::Object* chest = RewardPanelKit::Instantiate(chestObject, chestPanel);
            if (!chest) continue;
            chest->SetName(fmt::format("Chest{}", i));
            itemChestList.emplace_back(chest, i);
            RewardPanelKit::BindClick(itemChestList.back().chestButton, [this, i] { ButtonOpenChest(i); });
        }
    for (auto& c : itemChestList) {
        if (!c.alive()) continue;
        // A reused chest may still stand open from the last draw. It goes back to its default
        // state first, and Follow then brings its children into that state at once instead of at
        // the next late update.
        if (c.chestAnimator && c.chestAnimator->definition())
            c.chestAnimator->Play(c.chestAnimator->definition()->defaultState);
        if (auto* follow = c.chectObject->GetComponent<LuckyDrawChest>()) follow->Follow();
        RewardPanelKit::Show(PrizeLabel(c.chectObject), false);
    }
    RegenerateItem();
    RewardPanelKit::BindClick(watchAds, [this] { WatchAdsPressed(); });
    Hint("Pick a chest!");
    RewardPanelKit::Show(insideText, true);
    std::vector<int> prizes;
    for (auto& c : itemChestList) prizes.push_back(c.itemId);
    eng::Events::Emit("luckydraw.open", {{"prizes", prizes}});
}

void LuckyDraw::RegenerateItem() {
    // Without a game manager this is 0, so the bounds check below fails before gameManager is
    // touched.
    const int pictures = gameManager ? int(gameManager->rewardsSpriteList.size()) : 0;
    for (auto& c : itemChestList) {
        // The last two pictures are never drawn: with ten of them the ids run from 0 to 7, the
        // kinds that GetRewards pays. Each chest draws for itself, so two may hold the same prize.
        c.itemId = eng::Random::Global().Range(0, pictures - 2);
        if (c.chestImage && c.itemId >= 0 && c.itemId < pictures) c.chestImage->SetPicture(gameManager->rewardsSpriteList[size_t(c.itemId)]);
        c.ShowChest(true);
    }
}

// A timerID of 0 means that no countdown runs, so calling this again is harmless.
void LuckyDraw::CancelCountdown() {
    if (eng::World* w = world(); w && timerID) w->tweens().Cancel(timerID);
    timerID = 0;
}

// Once the second pick is granted, only the close button follows the argument and the offer stays
// hidden. Before that, showing the buttons also starts the offer's countdown.
void LuckyDraw::ShowButtons(bool _isActive) {
    if (isAdsWatched) {
        RewardPanelKit::Show(closeWindow, _isActive);
        RewardPanelKit::Show(watchAds, false);
        RewardPanelKit::Show(adsTimerProgressImage, false);
        RewardPanelKit::Show(adsTimerProgressText, false);
        return;
    }
    if (_isActive) {
        // StartCountdown overwrites timerID, after which an older countdown could no longer be
        // cancelled.
        CancelCountdown();
        timerID = RewardPanelKit::StartCountdown(
            &obj(),
            [this] {
                RewardPanelKit::Show(watchAds, true);
                RewardPanelKit::Show(adsTimerProgressImage, true);
                RewardPanelKit::Show(adsTimerProgressText, true);
                AdsTimer(6.f);
            },
            [this](float v) { AdsTimer(v); },
            [this] {
                // The offer has run out by itself. closeWindow is left showing, so the draw stays
                // open until the player closes it.
                timerID = 0;
                RewardPanelKit::Show(watchAds, false);
                RewardPanelKit::Show(adsTimerProgressText, false);
                Hint(prizeHint_);  // the offer is gone; the prize stays said
            });
    }
    // Passing false does not stop a running countdown; InitLuckyDraw and WatchAdsPressed cancel it
    // separately.
    RewardPanelKit::Show(closeWindow, _isActive);
    RewardPanelKit::Show(watchAds, _isActive);
    RewardPanelKit::Show(adsTimerProgressImage, _isActive);
    RewardPanelKit::Show(adsTimerProgressText, _isActive);
}

void LuckyDraw::AdsTimer(float _value) { RewardPanelKit::WriteCountdown(adsTimerProgressText, adsTimerProgressImage, _value); }

void LuckyDraw::ButtonOpenChest(int _chestIndex) {
    if (!open_ || isRewardsGet) return;
    ItemChest* chest = GetSelectedBox(_chestIndex);
    // The chest opened by the first pick is hidden during the second one and can't be chosen
    // again.
    if (!chest || !chest->alive() || !chest->chectObject->activeSelf()) return;
    // Set before the routine starts, so that taps on other chests during the animation are
    // ignored.
    isRewardsGet = true;
    ShowButtons(false);
    Hint("");
    RewardPanelKit::Show(insideText, false);
    opening_ = StartRoutine(OpenChest(_chestIndex), "OpenChest");
}

LuckyDraw::ItemChest* LuckyDraw::GetSelectedBox(int _id) {
    for (auto& c : itemChestList)
        if (c.boxIndex == _id) return &c;
    return nullptr;
}

// The prize is paid one second after the start and named one second later. The chest pointer stays
// good across the waits because itemChestList is filled only while it is empty.
eng::Routine LuckyDraw::OpenChest(int _chestIndex) {
    ItemChest* chest = GetSelectedBox(_chestIndex);
    if (!chest) co_return;
    if (MenuAnimation* anim = Animation()) anim->OpenChest(chest->chestAnimator);
    else if (chest->chestAnimator) chest->chestAnimator->SetTrigger("OpenChest");
    // GetRewards finds the opened chest through this index, so it must be set before that call.
    selectedChestIndex = _chestIndex;
    if (audioManager) audioManager->PlaySound(kChosenSound);
    co_await eng::Wait(0.5f);
    if (audioManager) audioManager->PlaySound(kPrizeSound);
    co_await eng::Wait(0.5f);
    wonHint_.clear();
    GetRewards(chest->itemId);
    co_await eng::Wait(1.f);
    Hint(wonHint_);
    // The other chests only show what they held; nothing is paid for them.
    for (auto& c : itemChestList) {
        if (c.boxIndex == _chestIndex || !c.alive() || !c.chestAnimator) continue;
        if (MenuAnimation* anim = Animation()) anim->RevealChest(c.chestAnimator);
        else c.chestAnimator->SetTrigger("RevealChest");
    }
    // WatchAdsPressed refuses taps while this is set, so it is cleared before the offer appears.
    opening_ = 0;
    ShowButtons(true);
    if (!isAdsWatched && hintText) {
        // Keeps the plain line, such as "You won +1 coin!", so that the end of the countdown can
        // put it back without the invitation. After the second pick there is no offer and the hint
        // is left as it is.
        prizeHint_ = hintText->text;
        Hint(fmt::format("{}\nWatch a video to pick again!", prizeHint_));
    }
}

void LuckyDraw::GetRewards(int _rewardsIndex) {
    ItemChest* chest = GetSelectedBox(selectedChestIndex);
    const eng::Vec2 source = chest && chest->chestImage ? MenuAnimation::WorldPosition(chest->chestImage->object()) : eng::Vec2{};
    const eng::Picture picture = chest && chest->chestImage ? chest->chestImage->picture : eng::Picture{};
    MenuAnimation* anim = Animation();
    auto burst = [&](int count, eng::Object* target) {
        // Without a target the burst ends where it began.
        if (anim) anim->RewardsGetBurst(count, picture, source, target ? MenuAnimation::WorldPosition(target) : source);
    };
    int amount = 0;
    std::string won;
    switch (_rewardsIndex) {
        case 0:
            amount = eng::Random::Global().Range(1000, 3001);
            burst(amount / kBurstDivisor, transEXP);
            if (saveManager) saveManager->UpdateRewardExp(amount);
            won = fmt::format("+{} XP", NumberFormat::Short(amount));
            break;
        case 1:
            amount = eng::Random::Global().Range(1000, 3001);
            burst(amount / kBurstDivisor, transPoints);
            if (saveManager) saveManager->UpdateRewardPoint(amount);
            won = fmt::format("+{} points", NumberFormat::Short(amount));
            break;
        case 2:
            amount = 1;
            burst(1, transCoins);
            if (saveManager) saveManager->UpdateRewardGold(1, false);
            won = "+1 coin";
            break;
        // The fragment index is the kind less 3, so kind 5 adds to fragment 2. The amount is 1 or
        // 2, as the upper end of Range is left out.
        case 3: case 4: case 5: case 6: case 7:
            amount = eng::Random::Global().Range(1, 3);
            burst(amount, transEXP);
            if (saveManager) saveManager->UpdateRewardFragment(_rewardsIndex - 3, amount);
            won = fmt::format("+{} {}", amount, amount == 1 ? "fragment" : "fragments");
            break;
        // An unknown kind pays nothing, and its label stays hidden because won is empty, but the
        // save below still takes place.
        default:
            break;
    }
    // The prize is banked and the draw is no longer owed, in one save.
    if (saveManager && saveManager->playerData) {
        saveManager->SetLoginGapBonus(0);
        saveManager->ResetTotalTimeOut();
        saveManager->SaveData();
    }
    if (chest) {
        if (eng::Text* label = PrizeLabel(chest->chectObject)) {
            label->SetText(won);
            RewardPanelKit::Show(label, !won.empty());
        }
    }
    // Said once the burst has flown past the hint line (see OpenChest), not under it.
    wonHint_ = won.empty() ? std::string() : fmt::format("You won {}!", won);
    eng::Events::Emit("luckydraw.pick",
                      {{"chest", selectedChestIndex}, {"kind", _rewardsIndex}, {"amount", amount}, {"second", isAdsWatched}});
}

void LuckyDraw::WatchAdsPressed() {
    // Counts only after the first pick has fully played out and before the second is granted.
    if (!open_ || !isRewardsGet || isAdsWatched || opening_) return;
    // The second pick does not hang on the video: taking the offer grants it, whether the video is
    // watched, skipped, fails or there is none to show. The showing carries no reward of its own,
    // so nothing stored earlier by another window runs when it ends.
    if (RewardedAds* ads = RewardPanelKit::FindRewardedAds(gameManager)) ads->ShowRewardedAd([] {});
    ButtonWatchAds();
    // If the countdown ran on, its last step would write the first prize over the new hint.
    CancelCountdown();
}

// Hides the opened chest and closes the others without drawing new prizes, so the second pick pays
// what the player has just seen revealed.
void LuckyDraw::ButtonWatchAds() {
    if (!open_ || isAdsWatched) return;
    if (ItemChest* opened = GetSelectedBox(selectedChestIndex)) opened->ShowChest(false);
    for (auto& c : itemChestList) {
        if (c.boxIndex == selectedChestIndex || !c.alive()) continue;
        if (MenuAnimation* anim = Animation()) anim->CloseChest(c.chestAnimator);
        else if (c.chestAnimator) c.chestAnimator->SetTrigger("CloseChest");
    }
    ShowButtons(false);
    // Lets ButtonOpenChest accept one more tap. isAdsWatched then stays set until the next
    // InitLuckyDraw, which rules out a third pick.
    isRewardsGet = false;
    isAdsWatched = true;
    Hint("Pick one more chest!");
    eng::Events::Emit("luckydraw.video", {{"granted", true}});
}

// Serves both the close button and the game manager's callback, and acts only while the close
// button is showing.
void LuckyDraw::BackTrigger() {
    if (!open_ || !closeWindow || !closeWindow->obj().activeSelf()) return;
    // Cleared first, so that a second call, even one made from completeCallback, does nothing.
    open_ = false;
    CancelCountdown();
    RewardPanelKit::Show(closeWindow, false);
    RewardPanelKit::Show(watchAds, false);
    RewardPanelKit::Show(adsTimerProgressImage, false);
    RewardPanelKit::Show(adsTimerProgressText, false);
    if (gameManager) gameManager->callback.Remove(this);
    eng::Events::Emit("luckydraw.close", {});
    if (completeCallback) {
        // The copy keeps the running function alive if it replaces or clears completeCallback.
        auto fn = completeCallback;
        fn();
    }
}
