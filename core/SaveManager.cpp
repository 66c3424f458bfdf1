#include "core/SaveManager.h"

#include "core/SaveNotice.h"

#include <algorithm>
#include <mutex>

#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/net/ServerTime.h"
#include "engine/net/TimeServer.h"
#include "engine/scene/Registry.h"

QUORREL_COMPONENT(SaveManager);

namespace {

std::mutex urlMutex;
std::string configuredUrl;

// A base URL ("https://time.example.org") names the server; the endpoint's path goes on it.
std::string WithEndpointPath(const std::string& url) {
    auto scheme = url.find("://");
    size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    auto slash = url.find('/', hostStart);
    if (slash == std::string::npos) return url + std::string(eng::kServerTimePath);
    if (slash == url.size() - 1) return url.substr(0, slash) + std::string(eng::kServerTimePath);
    return url;
}

// A reply body as a log line can show it: short, one line, printable.
std::string Printable(const std::string& body) {
    std::string out;
    for (char c : body.substr(0, 60)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (body.size() > 60) out += "...";
    return out;
}

}  // namespace

void SaveManager::SetTimeServerUrl(std::string url) {
    std::lock_guard lock(urlMutex);
    configuredUrl = std::move(url);
}

std::string SaveManager::TimeServerUrl() {
    std::string url;
    {
        std::lock_guard lock(urlMutex);
        url = configuredUrl;
    }
    if (url.empty()) {
        // The game's own server stands in for the real one. When the device clock is simulated
        // (headless runs, --clock), the server starts at the same moment, so such runs repeat
        // exactly and save the same bytes.
        eng::TimeServerOptions options;
        if (dynamic_cast<eng::SteppedClock*>(&eng::Time::Device()))
            options.at = eng::DateTime::FromTicks(eng::Time::NowTicks());
        return eng::EmbeddedTimeServerUrl(options);
    }
    return WithEndpointPath(url);
}

eng::HttpOptions SaveManager::DefaultRequestOptions() {
    eng::HttpOptions o;
    o.connectTimeoutMs = 5000;
    o.totalTimeoutMs = 10000;
    o.maxBody = eng::kServerTimeMaxBody;
    return o;
}

int64_t SaveManager::TodayAtTen(int64_t deviceTicks) {
    eng::DateTime t = eng::DateTime::FromTicks(deviceTicks);
    t.hour = 10;
    t.minute = 0;
    t.second = 0;
    t.subTicks = 0;
    return t.Ticks();
}

int64_t SaveManager::ServerNow() const { return eng::Time::NowTicks() + gapTime; }

void SaveManager::Awake() {
    if (!AwakeSingleton()) return;
    ResetTime = TodayAtTen(eng::Time::NowTicks());
    loadSuccessful = false;
    StartRoutine(InitServerTime(), "InitServerTime");
}

bool SaveManager::RetryServerTime() {
    if (loadSuccessful || requesting_) return false;
    StartRoutine(InitServerTime(), "InitServerTime");
    return true;
}

eng::Routine SaveManager::InitServerTime() {
    requesting_ = true;
    lastFailure_ = 0;
    const std::string url = TimeServerUrl();
    eng::HttpRequest request = eng::HttpClient::Global().Get(url, requestOptions);
    // The outcome is always told from a later frame, never from inside the scene load that made
    // this component: a menu that sets the callbacks when it starts still hears of a request that
    // was refused at once.
    co_await eng::NextFrame();
    eng::HttpResult& reply = co_await request;
    requesting_ = false;

    std::optional<eng::DateTime> time;
    if (!reply.ok) eng::Log::Error("time server {}: {}", url, reply.error);
    else if (!(time = eng::ParseServerTime(reply.body)))
        eng::Log::Error("time server {}: the reply is not a date and time: \"{}\"", url, Printable(reply.body));
    if (!time) {
        lastFailure_ = kServerFailure;
        eng::Events::Emit("startup.failed", {{"code", kServerFailure}});
        if (auto fail = connectFailCallback) fail(kServerFailure);
        co_return;
    }

    serverTime = time->Ticks();
    gapTime = serverTime - eng::Time::NowTicks();
    loadSuccessful = true;
    Init();
    eng::Events::Emit("startup.ok", {{"totalDaysPlayed", playerData->totalDaysPlayed},
                                     {"loginGapBonus", loginGapBonus},
                                     {"saveReplaced", saveReplaced}});
    if (auto success = connectSuccessCallback) success();
}

void SaveManager::RepairRecord() {
    auto& d = *playerData;
    if (d.level == 0) d.level = 1;
    // A short array (from a file we did not write) would let a fragment kind index past its end.
    for (auto* arr : {&d.fragmentList, &d.rewardFragment}) {
        if (!*arr) *arr = std::vector<int32_t>(7, 0);
        else if ((*arr)->size() < 7) (*arr)->resize(7, 0);
    }
    if (!d.towerData) d.towerData = std::make_shared<TowerData>();
}

void SaveManager::Init() {
    dataManager = std::make_unique<SaveFile::DataManager>();
    if (!dataManager->saveData) dataManager->saveData = SaveFile::NewRecord();
    playerData = dataManager->saveData;
    saveReplaced = dataManager->replacedUnreadable;
    saveRestored = dataManager->restoredFromBackup;
    unreadableSavePath = dataManager->unreadableCopyPath;

    RepairRecord();
    playerData->totalTimeOut += double(ServerNow() - playerData->lastloginTime) / double(kTicksPerHour);
    if (!playerData->upgrade) playerData->upgrade.emplace();
    if (!playerData->achieve) playerData->achieve.emplace();
    // The ledger takes these lists for granted too.
    if (!playerData->unlockGame) playerData->unlockGame.emplace();
    if (!playerData->mission) playerData->mission.emplace();

    UpdateLogin();
}

void SaveManager::UpdateLogin() {
    const int64_t now = ServerNow();
    const int64_t last = playerData->lastloginTime;
    bool newDay = double(now - last) / double(kTicksPerDay) > 1.0;
    if (!newDay) newDay = last < ResetTime && ResetTime < now;
    if (newDay) {
        playerData->totalDaysPlayed += 1;
        playerData->dailyMissionReset = true;
    }
    if (playerData->totalTimeOut > 6.0) loginGapBonus = 1.0;
    StartRoutine(CallUpdateLogin(), "CallUpdateLogin");
    SaveData();
}

eng::Routine SaveManager::CallUpdateLogin() {
    if (ResetTime <= ServerNow()) ResetTime += kTicksPerDay;
    // Frames end on their own beat, and a wait may end a hair early: go on waiting until the
    // clock has really passed the reset, or the day would not count.
    do {
        double seconds = double(ResetTime - ServerNow()) / double(eng::DateTime::TicksPerSecond);
        co_await eng::Wait(float(std::max(0.0, seconds)));
    } while (ServerNow() <= ResetTime);
    UpdateLogin();
}

void SaveManager::SaveData() { SaveData(playerData); }

void SaveManager::SaveData(std::shared_ptr<SaveFile::Data> _data) {
    if (!dataManager) {
        eng::Log::Error("save: there is no save file before start-up has succeeded");
        return;
    }
    if (_data) _data->lastloginTime = ServerNow();
    const eng::storage::Status failed = dataManager->SaveData(std::move(_data));
    playerData = dataManager->saveData;
    if (failed) {
        eng::Events::Emit("save.failed", {{"error", failed->message}, {"told", !saveFailing_}});
        // Once for a run of failures: the record is kept in memory and every save tries again.
        if (!saveFailing_) TellSaveFailed(failed->message);
        saveFailing_ = true;
    } else if (saveFailing_) {
        saveFailing_ = false;
        eng::Log::Info("save: saving works again");
        eng::Events::Emit("save.recovered", {});
    }
}

void SaveManager::TellSaveFailed(const std::string& why) {
    eng::World* w = world();
    if (!w) return;
    eng::Object* root = w->Find("~SaveNotice");
    if (!root) {
        root = w->Instantiate("menu/SaveNotice", nullptr);
        if (!root) return;
        root->SetName("~SaveNotice");
        root->DontDestroyOnLoad();
    }
    if (auto* n = root->GetComponent<SaveNotice>()) n->Show(why);
}
