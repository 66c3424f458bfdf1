#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/routine/Routine.h"
#include "play/GameSystem.h"

namespace eng {
class Image;
}

// Key and lock: a padlock hangs at the top, a key stands below it. Left and right leaf through a
// ring of keys, the middle button tries the key in view. The right key opens the lock and the next
// one drops in; a wrong key is pulled back out and counted. Twenty locks end the run. Points come
// only at the end: 37 a lock, one per 20 ms left (at most 250), 10 off each wrong key.
class G14 : public GameSystem {
public:
    // One ring of the key table: from the lock `fromLock` on (counted in locks already opened),
    // the lock is one of `size` locks from `first`, and the ring holds the keys of those locks.
    struct Ring {
        uint16_t fromLock = 0;
        uint8_t first = 0;
        uint8_t size = 0;
    };

    eng::Object* padlock = nullptr;
    eng::Image* locker = nullptr;
    eng::Object* metal = nullptr;
    // Entry 0 is the key in view, entry 1 the one that swings in next; each sits in a holder.
    std::vector<eng::Image*> keys;
    std::vector<eng::Picture> keyList;     // lock i is opened by key i
    std::vector<eng::Picture> lockerList;

    // Where the pieces stand, in local coordinates of the object moved.
    float padlockIn = 150, padlockOut = 600;
    float holderIn = -1500, holderOut = -2000;
    float keyRest = 1400, keyPushed = 1550;
    float metalClosed = 125, metalOpen = 235;
    float swing = 20;       // degrees a holder turns to take its key out of view
    float moveTime = 0.2f;  // every slide and swing

    void bind(eng::Binder& b) override;
    std::string LoadContent(const GameData& _game) override;
    int Hint() const override;

    eng::Routine StartRound(float _wait);
    eng::Routine ChangeKey(int _move);
    eng::Routine TryThisKey();
    void GoOutKeyAndLock();
    void RandomKeyAndLock();
    void GoInKeyAndLock();
    // The ring for the next lock, by the number of locks opened.
    const Ring& RingFor(uint16_t opened) const;

    // Run state, readable for the tests and the demo player.
    std::vector<Ring> rings;  // from keys.json, by fromLock
    uint16_t maxRounds = 20;
    uint16_t curRound = 0;
    std::vector<eng::Picture> keySelection;
    uint8_t randomLock = 0;
    uint8_t correctKey = 0;
    uint8_t selectedKey = 0;
    uint8_t wrongKey = 0;
    bool canChange = false;

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return curRound >= maxRounds; }
    EndBonus Bonus() override;
    std::string GoalText() const override;

private:
    eng::Object* Holder(int entry) const;
};
