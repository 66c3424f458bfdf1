/*
 * Converts between calendar dates and 100-ns tick counts, and keeps the frame loop's game time.
 * Both directions of the conversion go through a day count from 0001-01-01, worked out on years
 * that begin in March. Game time lives in file-level globals that BeginFrame moves forward; the
 * current device clock sits beside them and answers NowTicks, with the system clock standing in
 * when none is set.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace eng {

// Days from 0001-01-01 to the given date (proleptic Gregorian).
static int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Howard Hinnant's algorithm, shifted from 1970-01-01 to 0001-01-01.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Counting from March puts the leap day last, so no month's start depends on it. For
    // 0001-01-01 the shifted year is 0 and this gives 306, which the two offsets in the return
    // cancel to day 0.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 719162;
}

static void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468 - 719162;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last term matters only on the era's
    // final day: for 146096 the sum is 145999, giving year 399, where 146000 would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

int64_t DateTime::Ticks() const {
    int64_t days = DaysFromCivil(year, month, day);
    int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second;
    return secs * TicksPerSecond + subTicks;
}

// Expects a count of zero or more: division truncates toward zero, so a negative one would leave
// negative remainders.
DateTime DateTime::FromTicks(int64_t ticks) {
    DateTime t;
    int64_t secs = ticks / TicksPerSecond;
    t.subTicks = ticks % TicksPerSecond;
    int64_t days = secs / 86400;
    int64_t rem = secs % 86400;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = int(rem / 3600);
    t.minute = int(rem % 3600 / 60);
    t.second = int(rem % 60);
    return t;
}

bool DateTime::IsValid(int y, int mo, int d, int h, int mi, int s) {
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return false;
    static constexpr int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int limit = mdays[mo - 1] + (mo == 2 && leap ? 1 : 0);
    return d <= limit;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    if (text.size() != 19) return std::nullopt;
    const char* pattern = "dddd-dd-ddTdd:dd:dd";
    for (size_t i = 0; i < 19; ++i) {
        if (pattern[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != pattern[i]) return std::nullopt;
    }
    auto num = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    DateTime t{num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2), 0};
    if (!IsValid(t.year, t.month, t.day, t.hour, t.minute, t.second)) return std::nullopt;
    return t;
}

std::string DateTime::ToString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

int64_t SystemClock::NowTicks() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t tt = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&tt, &local);
    // The fraction comes from the same reading as the seconds, so the two agree; 123,456,789 ns
    // becomes 1,234,567 ticks.
    auto sub = duration_cast<nanoseconds>(now.time_since_epoch()).count() % 1'000'000'000 / 100;
    DateTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sub};
    return t.Ticks();
}

int64_t SteppedClock::NowTicks() { return start_ + offset_; }

namespace Time {
namespace {
double gTime = 0;
float gDelta = 0;
uint64_t gFrames = 0;
float gScale = 1;
SystemClock gSystem;
DeviceClock* gDevice = nullptr;
}  // namespace

double time() { return gTime; }
float deltaTime() { return gDelta; }
uint64_t frameCount() { return gFrames; }
float timeScale() { return gScale; }
void SetTimeScale(float s) { gScale = s; }
DeviceClock& Device() { return gDevice ? *gDevice : gSystem; }
int64_t NowTicks() { return Device().NowTicks(); }
void SetDevice(DeviceClock* clock) { gDevice = clock; }

void BeginFrame(float dt) {
    gDelta = dt * gScale;
    gTime += gDelta;
    ++gFrames;
    // A stepped clock takes the unscaled dt: at scale 2, a dt of 0.5 adds 1 s of game time but 0.5
    // s here.
    if (auto* stepped = dynamic_cast<SteppedClock*>(gDevice)) stepped->Advance(dt);
}

// The chosen device clock stays in place, and a stepped one keeps its offset.
void Reset() {
    gTime = 0;
    gDelta = 0;
    gFrames = 0;
    gScale = 1;
}
}  // namespace Time

}  // namespace eng
