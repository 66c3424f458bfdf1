#pragma once
#include <string>

#include "engine/scene/Component.h"

// Shows its target only while a comfort option is on, and follows the option when it changes:
//   { "type": "ComfortShow", "target": "./Symbol", "option": "buttonSymbols" }
// Options: buttonSymbols, reduceMotion; a leading "!" shows the target while the option is off.
class ComfortShow : public eng::Component {
public:
    eng::Object* target = nullptr;
    std::string option = "buttonSymbols";

    void bind(eng::Binder& b) override;
    void Awake() override;
    void OnDestroy() override;
    void Apply();

private:
    int listener_ = 0;
};
