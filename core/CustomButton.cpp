/*
 * Registers the button component; its label is searched for afresh on each call.
 */
#include "core/CustomButton.h"

#include "engine/scene/Registry.h"

QUORREL_COMPONENT(CustomButton);

eng::Text* CustomButton::Label() const { return obj().GetComponentInChildren<eng::Text>(true); }
