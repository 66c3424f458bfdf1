#pragma once
#include <string>

namespace eng {

// Device services for game code: vibration, screen sleep, quitting, screen capture.
namespace Device {
// A short buzz: a gamepad's rumble where there is one, otherwise only a log line.
void Vibrate();
// false keeps the screen awake.
void SetScreenSleep(bool allowed);
// Ends the frame loop after this frame (components get OnApplicationQuit).
void Quit();
// Writes the last drawn frame as a PNG.
bool CaptureScreenshot(const std::string& path);
}  // namespace Device

}  // namespace eng
