#include "devtools/Screenshot.h"

#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/scene/Registry.h"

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
    const bool ok = eng::Device::CaptureScreenshot(file);
    if (ok) eng::Log::Info("screenshot: {}", file);
    else eng::Log::Error("screenshot: {} could not be written", file);
    eng::Events::Emit("dev.screenshot", {{"file", file}, {"ok", ok}});
    ++number;
}
