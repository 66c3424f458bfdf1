#pragma once
#include "core/AudioManager.h"
#include "core/SaveManager.h"

class GameDatabase;
class GameManager;

// The session's managers as the menu scene found them when it woke; the parts of the menu share
// one copy. Any of them may be missing in a scene built for a test.
struct MenuServices {
    static constexpr int kClickSound = 19;

    AudioManager* audio = nullptr;
    GameManager* game = nullptr;
    GameDatabase* database = nullptr;
    SaveManager* save = nullptr;

    // The save record, once it has been read.
    SaveFile::Data* record() const { return save && save->playerData ? save->playerData.get() : nullptr; }
    void Click() const {
        if (audio) audio->PlaySound(kClickSound);
    }
};
