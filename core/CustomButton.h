#pragma once
#include "engine/ui/Widgets.h"

// A game button: keeps the whole standard button (pressed look, click on release) and also raises
// onDown the moment the primary pointer (the left mouse button or any touch) goes down on it.
class CustomButton : public eng::PressButton {
public:
    using ButtonDownEvent = eng::Event;

    // The pressed-state picture, as the result page swaps it.
    void SetPressedPicture(const eng::Picture& p) { pressedPicture = p; }
    // The text label on the button itself or among its children, if it has one.
    eng::Text* Label() const;
};
