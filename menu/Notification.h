#pragma once
#include "engine/scene/Component.h"

// A place for device notifications to hang from; the session and the menu each hold one. It has
// nothing to do yet: the game sends no notifications.
class Notification : public eng::Component {};
