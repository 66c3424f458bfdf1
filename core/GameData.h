#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/scene/Binder.h"

// The authored definition of one mini-game: content/games/g<N>_<name>/game.json. The folder holds
// the rest of the game too: its object template (template.json), its pictures and guide pictures.
struct GameData {
    uint16_t id = 0;
    bool premium = false;       // never unlocked by level; only the slot machine sells it
    std::string name;           // the game object's name and its button panel's name
    eng::Picture image;         // icon
    std::string title;          // what the player reads
    uint8_t button = 1;         // on-screen buttons: 1 to 3
    uint32_t time = 0;          // run time in seconds, before the time upgrade
    uint16_t bgmId = 0;         // sound id of the run's music
    eng::Template gamePrefab;   // the folder's template.json; empty while the game has none
    std::string type;           // class of the mini-game on that template: G<N>
    std::vector<eng::Picture> guide;
    std::vector<uint16_t> goals;
    std::vector<int32_t> fragment;  // reward kinds 3 to 9 a run can award
    uint32_t unReq = 0;         // player level from which a non-premium game is owned

    std::string folder;         // the game's content folder ("games/g11_two_choice_quiz"), for its own files
    std::string file;           // where it was read from, for messages
};

struct GameDefinitions {
    std::vector<std::shared_ptr<GameData>> items;  // in the order of their ids
    std::vector<std::string> errors;               // each names its file and field
};

// Reads the definition of every game folder under a content folder ("games"). A definition with
// any error is reported and left out; so is a second definition of an id already read.
GameDefinitions LoadGameDefinitions(const std::string& folder);
