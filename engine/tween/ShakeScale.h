#pragma once

namespace eng {

// Scales the amplitude of every shake started from now on (0: shakes keep their time but move
// nothing; for players who would rather the screen stayed still). Implemented with the tweens.
void SetShakeScale(float s);
float ShakeScale();

}  // namespace eng
