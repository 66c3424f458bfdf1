#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Calendar date and time of day, no zone attached.
struct DateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int64_t subTicks = 0;  // 100-ns ticks below the second, 0..9999999

    static constexpr int64_t TicksPerSecond = 10'000'000;
    // 100-ns ticks since 0001-01-01 00:00:00 (proleptic Gregorian), as the save format stores them.
    int64_t Ticks() const;
    static DateTime FromTicks(int64_t ticks);
    static bool IsValid(int y, int mo, int d, int h, int mi, int s);
    // "YYYY-MM-DDThh:mm:ss"; nothing on malformed or impossible text.
    static std::optional<DateTime> Parse(std::string_view text);
    std::string ToString() const;
    bool operator==(const DateTime&) const = default;
};

// Where device local time comes from. The real one reads the system clock; tests and the
// headless runner start it at a chosen moment and let it run with game time.
class DeviceClock {
public:
    virtual ~DeviceClock() = default;
    virtual int64_t NowTicks() = 0;  // device local time, 100-ns ticks
};

class SystemClock final : public DeviceClock {
public:
    int64_t NowTicks() override;
};

// Local time that starts at a fixed moment and advances with the game time of the frame loop.
class SteppedClock final : public DeviceClock {
public:
    explicit SteppedClock(int64_t startTicks) : start_(startTicks) {}
    int64_t NowTicks() override;
    void Set(int64_t startTicks) { start_ = startTicks; offset_ = 0; }
    void Advance(double seconds) { offset_ += int64_t(seconds * DateTime::TicksPerSecond + 0.5); }
private:
    int64_t start_;
    int64_t offset_ = 0;
};

// Frame timing: game time since start and the duration of the current frame.
// Game code reads these and nothing else for time.
namespace Time {
double time();          // seconds of game time since the frame loop began
float deltaTime();      // seconds of the current frame
uint64_t frameCount();  // frames stepped so far
float timeScale();
void SetTimeScale(float s);
DeviceClock& Device();
int64_t NowTicks();     // shorthand for Device().NowTicks()

// Driven by the frame loop (and by tests).
void SetDevice(DeviceClock* clock);  // nullptr: the system clock
void BeginFrame(float dt);
void Reset();
}  // namespace Time

}  // namespace eng
