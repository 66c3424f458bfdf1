/*
 * Builds one JSON object per event and hands it first to the single observer, then to the open
 * file as a line. With neither set, Emit returns before building anything.
 */
#include "engine/core/Events.h"

#include <cstdio>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

namespace eng::Events {

namespace {
std::FILE* gFile = nullptr;
Observer gObserver = nullptr;
void* gUser = nullptr;
}  // namespace

bool Open(const std::string& path) {
    Close();
    gFile = std::fopen(path.c_str(), "wb");
    if (!gFile) Log::Error("cannot open event log {}", path);
    return gFile != nullptr;
}

void Close() {
    if (gFile) std::fclose(gFile);
    gFile = nullptr;
}

bool IsOpen() { return gFile != nullptr; }

void SetObserver(Observer fn, void* user) {
    gObserver = fn;
    gUser = user;
}

void Emit(std::string_view event, nlohmann::json fields) {
    if (!gFile && !gObserver) return;
    nlohmann::json line = nlohmann::json::object();
    line["frame"] = Time::frameCount();
    // Rounded to the millisecond so the text is the same on every machine.
    line["time"] = double(int64_t(Time::time() * 1000.0 + 0.5)) / 1000.0;
    line["event"] = std::string(event);
    // Merged last, so a field named frame, time or event replaces the standard value; anything but
    // an object is ignored.
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line[k] = v;
    if (gObserver) gObserver(line, gUser);
    if (gFile) {
        std::string text = line.dump();
        text.push_back('\n');
        std::fwrite(text.data(), 1, text.size(), gFile);
        // Flushed per event so a reader can see each line while the file is still open.
        std::fflush(gFile);
    }
}

}  // namespace eng::Events
