/*
 * Registers the Notification component, which adds no behaviour of its own.
 */
#include "menu/Notification.h"

#include "engine/scene/Registry.h"

QUORREL_COMPONENT(Notification);
