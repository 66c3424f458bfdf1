#include "devtools/Screenshot.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/scene/Registry.h"
#include "engine/storage/Storage.h"

QUORREL_COMPONENT(Screenshot);

void Screenshot::bind(eng::Binder& b) {
    b.value("fileName", fileName);
    b.value("superSize", superSize);
}

void Screenshot::Update() {
    if (!eng::Input::GetKeyDown(eng::Key::Space)) return;
    if (superSize != 1 && !warnedSize_) {
        eng::Log::Warn("screenshot: pictures are taken at the screen's own size, not {} times it", superSize);
        warnedSize_ = true;
    }
    const std::string file = NextFileName();
    // Space also presses the focused control on a desktop: the pictures go to a folder of the
    // player's data, not into whatever folder the game was started from.
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(eng::storage::DataDirectory()) / "screenshots";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string path = (folder / file).string();
    const bool ok = !ec && eng::Device::CaptureScreenshot(path);
    if (ok) eng::Log::Info("screenshot: {}", path);
    else eng::Log::Error("screenshot: {} could not be written", path);
    eng::Events::Emit("dev.screenshot", {{"file", file}, {"path", path}, {"ok", ok}});
    ++number;
}
