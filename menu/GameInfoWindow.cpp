/*
 * Fills the game info window for the game selected in the game manager and keeps its guide
 * pictures turning. Bind hands over the widgets, and Show does the rest on each opening: it looks
 * up the game, writes texts, rewards and pictures, sets the look and listener of the play button,
 * then starts a tween that feeds ViewGuide. The game found is kept in selectedGameData, which
 * ShowRewards and ViewGuide read, so it has to be set before either runs. Closed cancels the
 * tween, whose callback points back to this window.
 */
#include "menu/GameInfoWindow.h"

#include <cmath>
#include <map>

#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/platform/UserConfig.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Widgets.h"
#include "menu/TemplateCopy.h"
#include "play/NextGame.h"

namespace {
constexpr int kPlaySound = 21;

// Guide pictures are drawn for each game as it is made; until a game has its own, the window
// shows the game's icon rather than an empty frame.
bool PictureExists(const eng::Picture& p) {
    // Answers are kept by picture name for the life of the program, a no as well as a yes, so a
    // picture added later under a name already asked for is not noticed. ViewGuide asks on each
    // tween update, and this spares the repeated path lookup.
    static std::map<std::string, bool> known;
    auto [it, fresh] = known.emplace(p.name, false);
    if (fresh) it->second = !p.empty() && eng::Resources::PicturePath(p.name).has_value();
    return it->second;
}
}  // namespace

void GameInfoWindow::Bind(eng::Binder& b) {
    b.ref("gameGuideImage", gameGuideImage);
    b.ref("playGameButton", playGameButton);
    b.ref("gameRewardContainer", gameRewardContainer);
    b.prefab("gameRewardObject", gameRewardObject);
    b.ref("gameHighScore", gameHighScore);
    b.refs("gameGoals", gameGoals);
    b.ref("gameTitleText", gameTitleText);
    b.ref("gameDetailText", gameDetailText);
    b.ref("gameButtonsImage", gameButtonsImage);
    b.value("buttonCountPictures", buttonCountPictures);
}

void GameInfoWindow::StopGuideCycle() {
    if (guideTween_ && owner_.world()) owner_.world()->tweens().Cancel(guideTween_);
    guideTween_ = 0;
}

void GameInfoWindow::Closed() { StopGuideCycle(); }

void GameInfoWindow::ViewGuide(float index) {
    if (!selectedGameData || !gameGuideImage) return;
    const int k = int(std::floor(index));
    // An index outside the guide leaves the last picture standing. With three pages, 2.7 shows
    // page 2, while the tween's end value of 3.0 falls out here instead of reading past the list.
    if (k < 0 || size_t(k) >= selectedGameData->guide.size()) return;
    const eng::Picture& page = selectedGameData->guide[size_t(k)];
    // With button marks on, the guide's own buttons carry them too (made at build time).
    const eng::Picture marked{page.name + "_marks"};
    if (eng::UserConfig::Current().prefs().buttonSymbols && PictureExists(marked)) gameGuideImage->picture = marked;
    else gameGuideImage->picture = PictureExists(page) ? page : selectedGameData->image;
    // The tween passes many fractions of one page, so the event goes out just when the whole
    // number changes.
    if (k != guidePage_) {
        guidePage_ = k;
        eng::Events::Emit("guide.page", {{"id", selectedGameData->id}, {"page", k}});
    }
}

void GameInfoWindow::ShowPlayable(bool ready) {
    if (!playGameButton) return;
    // The authored look is the playable one; it is noted the first time and put back after.
    eng::Object& button = playGameButton->obj();
    auto* face = button.GetComponent<eng::Image>();
    eng::Object* labelObject = button.Find("Label");
    eng::Object* iconObject = button.Find("Icon");
    auto* label = labelObject ? labelObject->GetComponent<eng::Text>() : nullptr;
    auto* icon = iconObject ? iconObject->GetComponent<eng::Image>() : nullptr;
    // Noting must come before the changes below. If the first game shown is a locked one, a later
    // note would take the grey face and the lock for the authored look.
    if (!playLook_.noted) {
        playLook_ = {true, face ? face->picture : eng::Picture{}, icon ? icon->picture : eng::Picture{},
                     label ? label->text : std::string(), label ? label->fontSize : 0.f,
                     label ? label->color : eng::Color::White(), label ? label->shadow : eng::Color::Clear()};
    }
    playGameButton->interactable = ready;
    if (face) face->picture = ready ? playLook_.face : eng::Picture{"ui/button_wide_grey"};
    if (icon) icon->picture = ready ? playLook_.icon : eng::Picture{"ui/icon_lock"};
    if (label) {
        label->SetText(ready ? playLook_.label : "COMING SOON");
        // The size is taken from the noted one and not from the label, so locked games shown in a
        // row do not shrink it further: 40 gives 24.8 each time.
        label->fontSize = ready ? playLook_.fontSize : playLook_.fontSize * 0.62f;
        // Ink on the grey face: white would not read on it.
        label->color = ready ? playLook_.colour : eng::Color{0.118f, 0.078f, 0.275f, 1};
        label->shadow = ready ? playLook_.shadow : eng::Color::Clear();
    }
}

// Reuses the pictures made for earlier games and copies the template just for what is lacking:
// with two in the list and three fragments, the first two are switched on and a third is made.
// Show has already hidden the whole list and checked selectedGameData and the game manager, which
// are used here without another test.
void GameInfoWindow::ShowRewards() {
    const auto& sprites = services_.game->rewardsSpriteList;
    for (size_t k = 0; k < selectedGameData->fragment.size(); ++k) {
        eng::Image* img = nullptr;
        if (k < gameRewardImageList.size()) {
            img = gameRewardImageList[k];
            if (img) img->obj().SetActive(true);
        } else {
            eng::Object* copy = CopyTemplate(owner_.world(), gameRewardObject, gameRewardContainer);
            eng::Object* child = copy ? copy->FindPath("IMG_Item") : nullptr;
            img = child ? child->GetComponent<eng::Image>() : nullptr;
            if (!img) {
                eng::Log::Error("{}: the reward picture template has no image IMG_Item", owner_.obj().Path());
                if (copy) copy->Destroy();
                break;
            }
            gameRewardImageList.push_back(img);
        }
        const int kind = selectedGameData->fragment[k];
        // The sign is tested before the cast, since a negative kind would become a huge size_t. A
        // kind with no sprite leaves the picture as it was.
        if (img && kind >= 0 && size_t(kind) < sprites.size()) img->picture = sprites[size_t(kind)];
    }
    // The copies stand for their template object; the image is one of its children.
    for (auto* img : gameRewardImageList)
        if (img && img->obj().parent() && img->obj().parent() != gameRewardContainer)
            img->obj().parent()->SetActive(img->obj().activeSelf());
}

void GameInfoWindow::Show() {
    GameManager* gm = services_.game;
    SaveManager* save = services_.save;
    if (!gm || !save) return;
    if (openWindow) openWindow();
    selectedGameData = services_.database ? services_.database->GetGameData(gm->selectGame) : nullptr;
    if (!selectedGameData) eng::Log::Error("{}: no game with the id {}", owner_.obj().Path(), gm->selectGame);
    if (gameHighScore) gameHighScore->SetText(std::to_string(save->GetGameHighScore(gm->selectGame)));
    for (size_t i = 0; i < gameGoals.size() && i < gm->scoreGoals.size(); ++i)
        if (gameGoals[i]) gameGoals[i]->SetText(std::to_string(gm->scoreGoals[i]));
    for (auto* img : gameRewardImageList)
        if (img) img->obj().SetActive(false);
    if (selectedGameData) {
        ShowRewards();
        if (gameTitleText) gameTitleText->SetText(selectedGameData->title);
        if (gameDetailText) gameDetailText->SetText(std::to_string(selectedGameData->time) + " s");
        // The count starts at 1 and the list at 0: a game with two buttons takes entry 1.
        if (gameButtonsImage && selectedGameData->button >= 1 &&
            size_t(selectedGameData->button) <= buttonCountPictures.size())
            gameButtonsImage->picture = buttonCountPictures[size_t(selectedGameData->button - 1)];
        if (gameGuideImage) gameGuideImage->picture = selectedGameData->image;
    }
    const bool ready = selectedGameData && NextGame::CanLoad(*selectedGameData);
    ShowPlayable(ready);
    if (playGameButton) {
        // Show runs on each opening, and listeners left from earlier ones would start the game
        // several times with one press.
        playGameButton->onClick.RemoveAllListeners();
        playGameButton->onClick.AddListener([this, ready] {
            GameManager* game = services_.game;
            if (!game || !ready) return;
            if (services_.audio) {
                services_.audio->Stop(AudioTypes::none);
                services_.audio->PlaySound(kPlaySound);
            }
            game->gameMode = GameManager::GameMode::Normal;
            eng::Events::Emit("play", {{"id", game->selectGame}, {"mode", "normal"}});
            game->GoToGame();
        });
    }
    // One cycle at a time: the window shows one game.
    StopGuideCycle();
    // No page counts as shown yet, so page 0 is reported again even when the same game is opened
    // twice.
    guidePage_ = -1;
    if (selectedGameData && owner_.world()) {
        const float n = float(selectedGameData->guide.size());
        if (n > 0) {
            ViewGuide(0);
            guideTween_ = owner_.world()
                              ->tweens()
                              .Value(&owner_.obj(), 0.f, n, n)
                              .Loop(eng::LoopMode::Clamp)
                              .OnUpdate([this](float v) { ViewGuide(v); })
                              .id();
        }
    }
    eng::Events::Emit("game.info", {{"id", gm->selectGame}, {"playable", ready}});
}
