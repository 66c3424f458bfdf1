/*
 * Runs one play of a game from loading to leaving. Awake builds the chosen game from its template,
 * Start runs the count-in, Update drives the clock and trophy, and GameEnd starts the sequence
 * that counts the score, stores results and opens the result page. The shared gameState in the
 * game manager says which phase is on, and this class moves it from NotPlaying through Playing and
 * Ending to Result. Two scores are kept: currentScore is what was earned, deltaScore what the
 * result count has shown so far.
 */
#include "play/ArcadeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "core/AudioManager.h"
#include "core/CustomButton.h"
#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/UserConfig.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "play/GameSystem.h"
#include "play/NextGame.h"
#include "play/RunSettlement.h"
#include "play/RunNotice.h"

QUORREL_COMPONENT(ArcadeManager);

namespace {
// A mode other than Tower is reported as normal.
const char* ModeName(GameManager::GameMode m) { return m == GameManager::GameMode::Tower ? "tower" : "normal"; }
}  // namespace

void ArcadeManager::bind(eng::Binder& b) {
    b.ref("animCorrect", animCorrect);
    b.ref("animWrong", animWrong);
    b.ref("animReady", animReady);
    b.ref("animGo", animGo);
    b.ref("animFinished", animFinished);
    b.ref("groupResult", groupResult);
    b.ref("groupTimer", groupTimer);
    b.ref("groupTarget", groupTarget);
    b.value("spriteTimeUp", spriteTimeUp);
    b.value("spriteFinished", spriteFinished);
    b.ref("textHighScore", textHighScore);
    b.ref("textGameScore", textGameScore);
    b.ref("textEarned", textEarned);
    b.ref("imageTrophy", imageTrophy);
    b.value("spriteTrophyGold", spriteTrophyGold);
    b.value("spriteTrophySilver", spriteTrophySilver);
    b.value("spriteTrophyBronze", spriteTrophyBronze);
    b.value("spriteTrophyPewter", spriteTrophyPewter);
    b.value("spriteTrophyCopper", spriteTrophyCopper);
    b.ref("animOverlay", animOverlay);
    b.refs("buttons", buttons);
    b.ref("exitButton", exitButton);
    b.value("buttonSprite", buttonSprite);
    b.ref("textSeconds", textSeconds);
    b.ref("textMilliSecs", textMilliSecs);
    b.ref("textTarget", textTarget);
    b.value("maxScore", maxScore);
    b.value("scoreLerpTime", scoreLerpTime);
    b.value("timerGoalOffsetTime", timerGoalOffsetTime);
    b.ref("fragmentPanel", fragmentPanel);
    b.ref("getFragment", getFragment);
    b.ref("textBanner", textBanner);
    b.value("bannerTimeUp", bannerTimeUp);
    b.value("bannerFinished", bannerFinished);
    b.ref("textTitle", textTitle);
    b.ref("trophyBar", trophyBar);
    b.value("timerNormal", timerNormal);
    b.value("timerWarning", timerWarning);
    b.value("timerDanger", timerDanger);
    b.value("buttonSpacing", buttonSpacing);
}

// The settlement is found or added before the game loads, so it is there once the game's Init
// runs. The back key and exit button are connected only after a successful load; a failed one
// leaves by itself through Start.
void ArcadeManager::Awake() {
    clearTower = false;
    InitManager();
    settlement_ = obj().GetComponent<RunSettlement>();
    if (!settlement_) settlement_ = obj().AddComponent<RunSettlement>();
    settlement_->arcade = this;
    if (!LoadGame()) return;
    if (gameManager) {
        gameManager->callback.Add(this, [this] { ToMenu(); });
    }
    if (exitButton) {
        // Clears earlier listeners first, so one press leaves the run once.
        exitButton->onClick.RemoveAllListeners();
        exitButton->onClick.AddListener([this] {
            if (audioManager) audioManager->PlaySound("click");
            ToMenu();
        });
    }
}

void ArcadeManager::OnDestroy() {
    // Asks for the current instance, not the stored pointer, because the manager may have been
    // destroyed before this object.
    if (GameManager* gm = GameManager::instance) gm->callback.Remove(this);
    eng::Input::SetPlayMode(false);
}

void ArcadeManager::InitManager() {
    saveManager = SaveManager::Instance();
    gameManager = GameManager::Instance();
    if (gameManager) {
        gameDatabase = gameManager->gameDatabase;
        audioManager = gameManager->audioManager;
    }
}

// Returns true only when the game is built, filled with content and initialised. Each way out with
// false has gone through Fail, so the caller needs no report of its own.
bool ArcadeManager::LoadGame() {
    if (!gameManager || !gameDatabase) {
        Fail("the game catalogue is not available");
        return false;
    }
    const uint16_t id = gameManager->selectGame;
    // The reference stays in a member because gameData is a plain pointer into it, used until the
    // run is over.
    gameDataRef_ = gameDatabase->GetGameData(id);
    gameData = gameDataRef_.get();
    if (!gameData) {
        Fail("there is no game number " + std::to_string(id));
        return false;
    }
    if (!NextGame::CanLoad(*gameData)) {
        Fail("\"" + gameData->title + "\" is not ready to play yet");
        return false;
    }
    eng::Object* parent = obj().parent();
    // A game that cannot be played as built goes again, and the player is told why.
    auto abandon = [this](const std::string& why) {
        if (game) game->Destroy();
        game = nullptr;
        gameSystem_ = nullptr;
        Fail("\"" + gameData->title + "\" " + why);
        return false;
    };
    std::vector<std::string> errors;
    game = world()->Instantiate(gameData->gamePrefab.layout, parent, errors);
    // A template that names an object it lacks would leave the game half bound: not played.
    if (!game || !errors.empty()) return abandon("could not be built" + (errors.empty() ? std::string() : ": " + errors.front()));
    game->SetName(gameData->name);
    game->SetAsFirstSibling();

    // The upgrade adds to the game's own seconds: a time of 60 with a bonus of 5 starts the clock
    // at 65000 ms. Without a save manager or a U4 entry the plain time stands.
    float seconds = float(gameData->time);
    if (saveManager) {
        if (auto u4 = saveManager->GetUpgradeData("U4")) seconds += gameManager->GetUpgradeBonus("U4", u4->level);
    }
    currentTime = seconds * 1000.f;
    // All three clock values start equal; if shownMs_ differed, the first countdown step would
    // take it for a change from outside.
    exactMs_ = currentTime;
    shownMs_ = currentTime;
    ShowTime();
    if (textHighScore) textHighScore->SetText("");
    if (textGameScore) textGameScore->SetText("");
    if (textEarned) textEarned->SetText("");
    if (textTitle) textTitle->SetText(gameData->title);

    // The component is matched by the type name in the game data. The cast gives null if that
    // component is not a GameSystem, and the load is then given up just as when none matches.
    for (auto& c : game->components())
        if (c->typeName() == gameData->type) gameSystem_ = dynamic_cast<GameSystem*>(c.get());
    if (!gameSystem_) return abandon("has no " + gameData->type + " on its template");
    // Content has to be in place before Init; a non-empty string is the reason it could not be
    // loaded.
    if (std::string error = gameSystem_->LoadContent(*gameData); !error.empty()) return abandon("could not be built: " + error);
    gameSystem_->Init(this);
    ArrangeButtons();
    current_.Reset(this);
    eng::Events::Emit("run.loaded", {{"game", id}, {"name", gameData->name}, {"mode", ModeName(gameManager->gameMode)},
                                     {"ms", currentTime}, {"buttons", gameData->button}});
    return true;
}

// Records the failure and tells log, event listeners and player, but does not change scene.
// loadFailed_ then keeps Update and GameEnd idle. Works without a game manager too, reporting game
// 0.
void ArcadeManager::Fail(const std::string& why) {
    loadFailed_ = true;
    failedOnce_ = true;
    const int id = gameManager ? gameManager->selectGame : 0;
    eng::Log::Error("play: game {} cannot start: {}", id, why);
    eng::Events::Emit("run.failed", {{"game", id}, {"error", why}});
    RunNotice::Show("This game cannot start: " + why + ".");
    if (gameManager) gameManager->gameState = GameState::NotPlaying;
    // The scene is still being built; the way back starts with the first frame (Start).
}

void ArcadeManager::Start() {
    if (loadFailed_) {
        world()->LoadScene("Menu 2");
        return;
    }
    StartRoutine(GameStart(), "GameStart");
}

// The count-in lasts 0.2 + 1.8 + 1.0 = 3 seconds, and until it is over the state stays NotPlaying
// and this routine leaves the clock stopped.
eng::Routine ArcadeManager::GameStart() {
    gameManager->gameState = GameState::NotPlaying;
    co_await eng::Wait(0.2f);
    if (audioManager) audioManager->PlaySound("ready");
    if (animReady) animReady->Play("ANIM_Arcade_1");
    eng::Events::Emit("run.countin", {{"step", "ready"}});
    co_await eng::Wait(1.8f);
    if (audioManager) audioManager->PlaySound("go");
    if (animGo) animGo->Play("ANIM_Arcade_2");
    eng::Events::Emit("run.countin", {{"step", "go"}});
    co_await eng::Wait(1.0f);
    if (audioManager) audioManager->PlayMusic(gameData->bgmId);
    // Play and clock are released in the same step, so no time is lost before the player can act.
    gameManager->gameState = GameState::Playing;
    isTimerCountdown = true;
    eng::Events::Emit("run.started", {{"game", gameData->id}, {"mode", ModeName(gameManager->gameMode)},
                                      {"ms", currentTime}});
}

void ArcadeManager::Update() {
    if (loadFailed_) return;
    // Until the result page the arrows and the gamepad press the game buttons; there they move
    // the focus between the choices.
    eng::Input::SetPlayMode(State() != GameState::Result);
    TimerCountdown();
    RealtimeTrophy();
}

// From 1000 ms with frames of 16.6 ms the exact time runs 983.4, 966.8, 950.2 and shows 983, 966,
// 950. Counting on from the shown values would already give 949 at the third frame.
void ArcadeManager::TimerCountdown() {
    if (isTimerCountdown) {
        // The clock shows and judges whole milliseconds, but counts the exact time: dropping the
        // fraction every frame would make a run end early, the more so the higher the frame rate.
        if (currentTime != shownMs_) exactMs_ = currentTime;  // set from outside (a bonus, a test)
        if (currentTime > 0) {
            exactMs_ -= 1000.0 * double(eng::Time::deltaTime());
            currentTime = float(std::trunc(exactMs_));
        } else {
            currentTime = 0;
            exactMs_ = 0;
        }
        // Remembered so the next frame can tell its own value from one written by other code.
        shownMs_ = currentTime;
    }
    ShowTime();
}

// Splits the time into whole seconds and hundredths: 12345 ms becomes "012345", which gives "12"
// and ".34".
void ArcadeManager::ShowTime() {
    // A value below zero lasts one frame (the next one sets 0); it shows as 0.
    const long long ms = std::max(0LL, (long long)currentTime);
    // Six digits at least; the hundreds and tens of the milliseconds are the two before the last.
    char digits[32];
    // The padding keeps n at 6 or more, so the two indexes below are valid even for 0, which shows
    // ".00".
    const int n = std::snprintf(digits, sizeof digits, "%06lld", ms);
    const char hundredths[4] = {'.', digits[n - 3], digits[n - 2], '\0'};
    if (textSeconds) textSeconds->SetText(std::to_string(ms / 1000));
    if (textMilliSecs) textMilliSecs->SetText(hundredths);
    eng::Color c = timerNormal;
    // The tighter limit is tested first, since a time under 5000 also passes the 10000 test.
    if (currentTime <= 5000) c = timerDanger;
    else if (currentTime <= 10000) c = timerWarning;
    if (textSeconds) textSeconds->color = c;
    if (textMilliSecs) textMilliSecs->color = c;
}

// Returns 0 for no trophy, else 1 to 5 for the last goal reached. The goals are expected in rising
// order. With the built-in ones 499 gives 0, 750 gives 3 and 950 gives 5.
int ArcadeManager::TrophyTier(int score) const {
    int tier = 0;
    const auto goals = gameManager ? gameManager->scoreGoals : std::array<uint16_t, 5>{500, 600, 700, 800, 950};
    for (int i = 0; i < 5; ++i)
        if (score >= goals[size_t(i)]) tier = i + 1;
    return tier;
}

// Follows deltaScore, so the trophy grows step by step while the result page counts up. It also
// sets trophiesAmount, which the high score and the final sound use later.
void ArcadeManager::RealtimeTrophy() {
    const int tier = TrophyTier(deltaScore);
    // The floor of 1 avoids dividing by zero, and the bar stops at full.
    if (trophyBar) trophyBar->fillAmount = std::min(1.f, float(deltaScore) / float(std::max<uint16_t>(1, maxScore)));
    if (!imageTrophy) return;
    if (tier == 0) {
        imageTrophy->obj().SetActive(false);
        return;
    }
    // Sizes and pictures share one order, lowest tier first, and are read at tier - 1; tier 0 has
    // returned above.
    static constexpr float kSizes[] = {150, 200, 250, 300, 350};
    const eng::Picture* pictures[] = {&spriteTrophyCopper, &spriteTrophyPewter, &spriteTrophyBronze,
                                      &spriteTrophySilver, &spriteTrophyGold};
    imageTrophy->obj().SetActive(true);
    imageTrophy->SetPicture(*pictures[tier - 1]);
    imageTrophy->obj().rect().sizeDelta = {kSizes[tier - 1], kSizes[tier - 1]};
    // Runs each frame, so the flag lets a tier sound once. A score that jumps from tier 1 to 3 in
    // one frame plays one sound, and tier 2 is passed over.
    if (!areTrophiesGet[size_t(tier - 1)]) {
        trophiesAmount = uint16_t(tier);
        if (audioManager) audioManager->PlaySound("trophy_step");
        areTrophiesGet[size_t(tier - 1)] = true;
    }
}

// Gives only the animation and sound for an answer; points come separately through AdjustScore.
void ArcadeManager::Answer(bool _ans) {
    if (_ans) {
        if (animCorrect) animCorrect->SetTrigger("Arcade_4");
        if (audioManager) audioManager->PlaySound("right");
    } else {
        if (animWrong) animWrong->SetTrigger("Arcade_5");
        if (audioManager) audioManager->PlaySound("wrong");
    }
}

// The limit of maxScore is not applied here but at the end, in CalculateScore.
void ArcadeManager::AdjustScore(uint16_t _score) { currentScore = uint16_t(currentScore + _score); }

GameState ArcadeManager::State() const { return gameManager ? gameManager->gameState : GameState::NotPlaying; }

void ArcadeManager::SetGoalText(std::string_view _text) {
    // Compares first, so a game may call this every frame and the label is set only on a change.
    if (textTarget && textTarget->text != _text) textTarget->SetText(std::string(_text));
}

void ArcadeManager::PlaySound(std::string_view _name, bool _loop) {
    if (audioManager) audioManager->PlaySound(_name, _loop);
}

eng::TweenSystem& ArcadeManager::Tweens() { return world()->tweens(); }

eng::Random& ArcadeManager::Rand() { return eng::Random::Global(); }

// Choices count only on the finished result page. The run is settled before the choice is acted
// on, since a choice may leave the scene.
void ArcadeManager::ResultChoice(const GameSystem& _game, int _index) {
    if (!settlement_ || State() != GameState::Result) return;
    settlement_->Settle(_game);
    settlement_->Choose(_index);
}

void ArcadeManager::RetryAfterVideo() {
    if (settlement_) settlement_->RetryAfterVideo();
}

void ArcadeManager::ScreenEffect() {
    // Calm effects: no full-screen flash.
    if (eng::UserConfig::Current().prefs().reduceMotion) return;
    if (animOverlay) animOverlay->SetTrigger("Flash");
}

// Halts only the countdown; the time stays on display and is still redrawn each frame.
void ArcadeManager::ToggleTimer(bool _switch) { isTimerCountdown = _switch; }

// The first call wins. A game may report its goal in the same frame as the time runs out, and
// ending_ is set before the routine starts so the second report is ignored. State 2 means the goal
// was reached; other values end as time up.
void ArcadeManager::GameEnd(uint8_t _state) {
    if (ending_ || loadFailed_) return;
    ending_ = true;
    StartRoutine(EndSequence(_state), "GameEnd");
}

void ArcadeManager::ShowBanner(const eng::Picture& picture, const std::string& words) {
    if (animFinished) {
        if (auto* img = animFinished->obj().GetComponent<eng::Image>()) img->SetPicture(picture);
        animFinished->Play("ANIM_Arcade_3");
    }
    if (textBanner) textBanner->SetText(words);
    if (audioManager) {
        // Stops first, so the sound that follows is not cut off by it.
        audioManager->Stop(AudioTypes::none);
        audioManager->PlaySound("time_up");
    }
}

void ArcadeManager::EndGameTimeUp() { ShowBanner(spriteTimeUp, bannerTimeUp); }
void ArcadeManager::EndGameGoalReached() { ShowBanner(spriteFinished, bannerFinished); }

// The steps depend on each other: the swap clears the screen, the count brings deltaScore up to
// currentScore, and the judging after it reads the result. SaveData comes after the high score and
// the fragment have been written, so one save holds both.
eng::Routine ArcadeManager::EndSequence(uint8_t state) {
    gameManager->gameState = GameState::Ending;
    endGameState = state;
    eng::Events::Emit("run.ended", {{"endGameState", state}, {"ms", currentTime}});
    if (state == 2) {
        // A reached goal freezes the clock at the time left; otherwise it is allowed to run on to
        // 0.
        isTimerCountdown = false;
        EndGameGoalReached();
    } else {
        EndGameTimeUp();
    }
    TimerGoalFadeOut();
    co_await eng::Wait(timerGoalOffsetTime / 3.f);
    ResultPageSwap();
    CalculateScore();
    // Waits 5 percent longer than the count, 2.1 seconds for one of 2, so deltaScore and the
    // trophy are final before they are judged.
    co_await eng::Wait(scoreLerpTime * 1.05f);
    DisplayHighScore();
    // Must come before ShowEarned and the button choice below, as it decides clearTower.
    TrophyFinalSound();
    ShowEarned();
    FragmentChance();
    if (saveManager) saveManager->SaveData();
    eng::Events::Emit("run.result", {{"game", gameData->id}, {"score", currentScore}, {"trophy", trophiesAmount},
                                     {"newHighScore", newHighScore_}, {"fragment", fragment_},
                                     {"clearTower", clearTower}});

    InputManager* input = InputManager::instance;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i]) continue;
        buttons[i]->obj().SetActive(true);
        // Pictures lie in pairs, so button 1 takes entries 2 and 3. A button whose pair is
        // incomplete keeps its picture.
        if (input && 2 * i + 1 < buttonSprite.size())
            input->ChangeButtonImage(gameButtonPanel.name, std::to_string(i), buttonSprite[2 * i], buttonSprite[2 * i + 1]);
    }
    if (gameManager->gameMode == GameManager::GameMode::Tower) {
        // A cleared floor hides button 1, a missed one button 2.
        const size_t hide = clearTower ? 1 : 2;
        if (hide < buttons.size() && buttons[hide]) buttons[hide]->obj().SetActive(false);
    }
    // Placed again after the hiding, so the remaining buttons close the gap.
    ArrangeButtons();
    // Set last: ResultChoice refuses until now, so no button can act on a half-finished result.
    gameManager->gameState = GameState::Result;
}

// The clock and the goal stay whole where they are while the banner shows: flown out over the
// play area they slid half off the top and across the picture. The result page that covers the
// screen takes them away (ResultPageSwap).
void ArcadeManager::TimerGoalFadeOut() {}

// In Tower mode the floor goal replaces the line of points and experience, but only if the tower
// record can be read.
void ArcadeManager::ShowEarned() {
    if (!textEarned) return;
    const RunSettlement::Earnings e = RunSettlement::Earned(currentScore);
    std::string words = fmt::format("+{} points   +{} exp", e.points, e.exp);
    if (gameManager->gameMode == GameManager::GameMode::Tower) {
        if (auto tower = saveManager ? saveManager->GetTowerData() : nullptr)
            words = fmt::format("Floor goal {}   {}", tower->goal, clearTower ? "cleared!" : "missed");
    }
    textEarned->SetText(words);
}

// Swaps by moving things far outside the view. The game is kept, not destroyed, because
// ResultChoice still takes a GameSystem to settle the run.
void ArcadeManager::ResultPageSwap() {
    if (groupResult) groupResult->rect().anchoredPosition = {0, 0};
    // The close button belongs to the run; on the result page the menu choice is the way out
    // (the one that banks the run).
    if (exitButton) exitButton->obj().SetActive(false);
    if (animFinished) animFinished->obj().rect().anchoredPosition = {5000, 0};
    if (game) game->rect().anchoredPosition = {5000, 0};
    if (groupTimer) groupTimer->rect().anchoredPosition = {0, 500};
    if (groupTarget) groupTarget->rect().anchoredPosition = {0, -500};
}

void ArcadeManager::CalculateScore() {
    // Capped before the tween is made, so the count, the high score and the earnings all use the
    // limited score.
    if (currentScore > maxScore) currentScore = maxScore;
    eng::Object* self = &obj();
    world()->tweens()
        .Value(self, 0.f, float(currentScore), scoreLerpTime)
        .Ease(eng::Ease::Linear)
        .OnStart([this] { StartScoreLerpCallback(); })
        .OnUpdate([this](float v) { ScoreLerpCallback(v); })
        .OnComplete([this] { EndScoreLerpCallback(); });
}

void ArcadeManager::StartScoreLerpCallback() {
    // Loops until EndScoreLerpCallback stops the effects.
    if (audioManager) audioManager->PlaySound("count_tick", true);
}

void ArcadeManager::ScoreLerpCallback(float _value) {
    // Rounds up so the number moves early, 12.2 showing 13, and never passes the real score.
    deltaScore = uint16_t(std::min<float>(std::ceil(_value), float(currentScore)));
    if (textGameScore) textGameScore->SetText(std::to_string(deltaScore));
}

void ArcadeManager::EndScoreLerpCallback() {
    // Sets the exact score once more, whatever the last update delivered.
    ScoreLerpCallback(float(currentScore));
    if (audioManager) audioManager->Stop(AudioTypes::fx);
}

// Normal mode only. The score has to be strictly higher to count as new; an equal one shows the
// best score instead.
void ArcadeManager::DisplayHighScore() {
    if (gameManager->gameMode != GameManager::GameMode::Normal || !saveManager) return;
    const uint16_t id = gameManager->selectGame;
    if (saveManager->GetGameHighScore(id) < currentScore) {
        saveManager->UpdateGameHighScore(id, currentScore, trophiesAmount);
        // Only a game the player owns keeps a high score; claim none for another.
        if (!saveManager->HaveUnlockedGame(id)) return;
        newHighScore_ = true;
        if (textHighScore) textHighScore->SetText("NEW HIGH SCORE!");
    } else if (textHighScore && saveManager->HaveUnlockedGame(id)) {
        // Not beaten: the score to beat, so the number above reads against something.
        textHighScore->SetText(fmt::format("BEST {}", saveManager->GetGameHighScore(id)));
    }
}

// Plays the closing sound and, outside Normal mode, also decides clearTower. A missing tower
// record counts as not cleared.
void ArcadeManager::TrophyFinalSound() {
    auto play = [this](std::string_view name) {
        if (audioManager) audioManager->PlaySound(name);
    };
    if (gameManager->gameMode == GameManager::GameMode::Normal) {
        if (trophiesAmount == 0) play("no_trophy");
        else if (trophiesAmount < 5) play("trophy");
        else {
            play("trophy_gold");
            // Vibrates only at exactly 1000 with vibration switched on, not for each top trophy.
            if (deltaScore == 1000 && gameManager->vibrationOn) eng::Device::Vibrate();
        }
    } else {
        auto tower = saveManager ? saveManager->GetTowerData() : nullptr;
        clearTower = tower && deltaScore >= tower->goal;
        play(clearTower ? "trophy" : "no_trophy");
    }
}

// Draws a fragment with a chance that grows with the score: 730 / 50 is 14, so 14 of the 100
// possible draws win. Below 50 points nothing can be won, nor in a game with no fragments listed.
void ArcadeManager::FragmentChance() {
    if (gameManager->gameMode != GameManager::GameMode::Normal) return;
    // -1 stands for no fragment, here, in the result event and in the call to the save manager.
    int award = -1;
    const int r = eng::Random::Global().Range(0, 100);
    if (r < currentScore / 50 && !gameData->fragment.empty())
        award = gameData->fragment[size_t(eng::Random::Global().Range(0, int(gameData->fragment.size())))];
    fragment_ = award;
    if (fragmentPanel) {
        if (award < 0) {
            fragmentPanel->SetActive(false);
        } else {
            fragmentPanel->SetActive(true);
            if (getFragment && size_t(award) < gameManager->rewardsSpriteList.size())
                getFragment->SetPicture(gameManager->rewardsSpriteList[size_t(award)]);
        }
    }
    // Called with -1 as well, so the save manager hears of a run without an award too.
    if (saveManager) saveManager->UpdateAdsBonus(award, 1, true);
}

// The common way out for the exit button and the back key, usable at any stage of a run. The daily
// mission is given deltaScore, the score counted so far, not currentScore.
void ArcadeManager::ToMenu() {
    if (saveManager && gameManager) saveManager->UpdateDailyMission(gameManager->selectGame, deltaScore);
    if (gameManager) {
        gameManager->gameState = GameState::NotPlaying;
        // Taken off before the scene loads, so another press of the back key cannot leave twice.
        gameManager->callback.Remove(this);
    }
    eng::Events::Emit("run.left", {{"deltaScore", deltaScore}, {"settled", settlement_ && settlement_->settled()}});
    if (world()) world()->LoadScene("Menu 2");
}

// Spreads the active buttons evenly about x 0 and leaves their height alone. With a spacing of
// 200, three sit at -200, 0 and 200, and two at -100 and 100.
void ArcadeManager::ArrangeButtons() {
    std::vector<CustomButton*> shown;
    for (CustomButton* b : buttons)
        if (b && b->obj().activeSelf()) shown.push_back(b);
    const float gap = buttonSpacing;
    const float left = -gap * float(shown.size() - 1) / 2.f;
    for (size_t i = 0; i < shown.size(); ++i) shown[i]->obj().rect().anchoredPosition.x = left + gap * float(i);
}
