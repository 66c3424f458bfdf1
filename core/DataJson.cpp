#include "core/DataJson.h"

#include <cfloat>
#include <cmath>
#include <fmt/format.h>
#include <set>

using nlohmann::json;
using nlohmann::ordered_json;

namespace SaveFile {

namespace {

ordered_json IntArray(const std::optional<std::vector<int32_t>>& a) { return a ? ordered_json(*a) : ordered_json(nullptr); }

// Non-finite numbers have no JSON form; they come out as null.
ordered_json Real(double v) { return std::isfinite(v) ? ordered_json(v) : ordered_json(nullptr); }

template <class T, class F> ordered_json List(const std::optional<RecordList<T>>& l, F one) {
    if (!l) return nullptr;
    ordered_json out = ordered_json::array();
    for (const auto& e : *l) out.push_back(e ? one(*e) : ordered_json(nullptr));
    return out;
}

ordered_json Game(const GameRecordData& g) {
    return {{"id", g.id}, {"highScore", g.highScore}, {"trophies", g.trophies}};
}
ordered_json Mission(const MissionData& m) {
    return {{"missionId", m.missionId}, {"gameId", m.gameId}, {"current", m.current}, {"target", m.target},
            {"reward", m.reward}, {"complete", m.complete}, {"collected", m.collected},
            {"missionType", int32_t(m.missionType)}};
}
ordered_json Upgrade(const UpgradedData& u) {
    return {{"id", u.id}, {"level", u.level}, {"fragmentAmount", u.fragmentAmount}};
}
ordered_json Achievement(const AchievementRecord& a) {
    return {{"id", a.id}, {"level", a.level}, {"progress", Real(a.progress)}, {"complete", a.complete}};
}
ordered_json Floor(const TowerContain& f) { return {{"gameId", f.gameId}, {"gameReward", f.gameReward}}; }

// Reads one object's keys, naming where a bad value sits.
class In {
public:
    std::string error;

    bool Object(const json& j, const std::string& where, std::initializer_list<const char*> keys) {
        if (!j.is_object()) return Fail(where, "an object", j);
        std::set<std::string> known(keys.begin(), keys.end());
        for (const char* k : keys)
            if (!j.contains(k)) return Fail(where, fmt::format("an object with the key \"{}\"", k), j, false);
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key())) {
                error = fmt::format("{}: unknown key \"{}\"", where.empty() ? "record" : where, it.key());
                return false;
            }
        return true;
    }

    bool Int(const json& j, const std::string& where, int64_t lo, int64_t hi, int64_t& out) {
        bool integral = j.is_number_integer() || (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>());
        std::string range = fmt::format("an integer from {} to {}", lo, hi);
        if (!integral) return Fail(where, range, j);
        if (j.is_number_unsigned()) {
            uint64_t u = j.get<uint64_t>();
            if (u > uint64_t(hi)) return Fail(where, range, j);
            out = int64_t(u);
        } else if (j.is_number_integer()) {
            out = j.get<int64_t>();
        } else {
            double d = j.get<double>();
            if (d < double(lo) || d > double(hi)) return Fail(where, range, j);
            out = int64_t(d);
        }
        if (out < lo || out > hi) return Fail(where, range, j);
        return true;
    }
    template <class T> bool Num(const json& j, const std::string& where, T& out) {
        int64_t v;
        if (!Int(j, where, int64_t(std::numeric_limits<T>::min()), int64_t(std::numeric_limits<T>::max()), v)) return false;
        out = T(v);
        return true;
    }
    bool Real(const json& j, const std::string& where, double limit, double& out) {
        if (!j.is_number() || std::fabs(j.get<double>()) > limit) return Fail(where, "a finite number that fits", j);
        out = j.get<double>();
        return true;
    }
    bool Bool(const json& j, const std::string& where, bool& out) {
        if (!j.is_boolean()) return Fail(where, "true or false", j);
        out = j.get<bool>();
        return true;
    }
    bool Text(const json& j, const std::string& where, std::string& out) {
        if (!j.is_string()) return Fail(where, "a string", j);
        out = j.get<std::string>();
        return true;
    }
    bool IntArray(const json& j, const std::string& where, std::vector<int32_t>& out) {
        if (!j.is_array()) return Fail(where, "an array of integers", j);
        out.clear();
        for (size_t i = 0; i < j.size(); ++i) {
            int32_t v;
            if (!Num(j[i], fmt::format("{}[{}]", where, i), v)) return false;
            out.push_back(v);
        }
        return true;
    }
    bool OptIntArray(const json& j, const std::string& where, std::optional<std::vector<int32_t>>& out) {
        out.reset();
        if (j.is_null()) return true;
        return IntArray(j, where, out.emplace());
    }
    template <class T, class F>
    bool List(const json& j, const std::string& where, std::optional<RecordList<T>>& out, F one) {
        out.reset();
        if (j.is_null()) return true;
        if (!j.is_array()) return Fail(where, "an array of records or null", j);
        out.emplace();
        for (size_t i = 0; i < j.size(); ++i) {
            auto r = std::make_shared<T>();
            if (!(this->*one)(j[i], fmt::format("{}[{}]", where, i), *r)) return false;
            out->push_back(std::move(r));
        }
        return true;
    }

    bool Game(const json& j, const std::string& w, GameRecordData& g) {
        return Object(j, w, {"id", "highScore", "trophies"}) && Num(j["id"], w + ".id", g.id) &&
               Num(j["highScore"], w + ".highScore", g.highScore) && Num(j["trophies"], w + ".trophies", g.trophies);
    }
    bool Mission(const json& j, const std::string& w, MissionData& m) {
        int64_t type;
        if (!Object(j, w, {"missionId", "gameId", "current", "target", "reward", "complete", "collected", "missionType"}) ||
            !Text(j["missionId"], w + ".missionId", m.missionId) || !Num(j["gameId"], w + ".gameId", m.gameId) ||
            !Num(j["current"], w + ".current", m.current) || !Num(j["target"], w + ".target", m.target) ||
            !Num(j["reward"], w + ".reward", m.reward) || !Bool(j["complete"], w + ".complete", m.complete) ||
            !Bool(j["collected"], w + ".collected", m.collected) || !Int(j["missionType"], w + ".missionType", 0, 3, type))
            return false;
        m.missionType = MissionData::MissionType(type);
        return true;
    }
    bool Upgrade(const json& j, const std::string& w, UpgradedData& u) {
        return Object(j, w, {"id", "level", "fragmentAmount"}) && Text(j["id"], w + ".id", u.id) &&
               Num(j["level"], w + ".level", u.level) && IntArray(j["fragmentAmount"], w + ".fragmentAmount", u.fragmentAmount);
    }
    bool Achievement(const json& j, const std::string& w, AchievementRecord& a) {
        double p;
        if (!Object(j, w, {"id", "level", "progress", "complete"}) || !Text(j["id"], w + ".id", a.id) ||
            !Num(j["level"], w + ".level", a.level) || !Real(j["progress"], w + ".progress", FLT_MAX, p) ||
            !Bool(j["complete"], w + ".complete", a.complete))
            return false;
        a.progress = float(p);
        return true;
    }
    bool Floor(const json& j, const std::string& w, TowerContain& f) {
        return Object(j, w, {"gameId", "gameReward"}) && Num(j["gameId"], w + ".gameId", f.gameId) &&
               Num(j["gameReward"], w + ".gameReward", f.gameReward);
    }
    bool Tower(const json& j, const std::string& w, std::shared_ptr<TowerData>& out) {
        out.reset();
        if (j.is_null()) return true;
        auto t = std::make_shared<TowerData>();
        std::optional<RecordList<TowerContain>> floors;
        if (!Object(j, w, {"life", "goal", "currentFloor", "currentHighScore", "highScoreFloor", "highScorePoint", "towerList"}) ||
            !Num(j["life"], w + ".life", t->life) || !Num(j["goal"], w + ".goal", t->goal) ||
            !Num(j["currentFloor"], w + ".currentFloor", t->currentFloor) ||
            !Num(j["currentHighScore"], w + ".currentHighScore", t->currentHighScore) ||
            !Num(j["highScoreFloor"], w + ".highScoreFloor", t->highScoreFloor) ||
            !Num(j["highScorePoint"], w + ".highScorePoint", t->highScorePoint))
            return false;
        if (!j["towerList"].is_array()) return Fail(w + ".towerList", "an array of floors", j["towerList"]);
        if (!List<TowerContain>(j["towerList"], w + ".towerList", floors, &In::Floor)) return false;
        t->towerList = std::move(*floors);
        out = std::move(t);
        return true;
    }

private:
    bool Fail(const std::string& where, std::string_view expected, const json& found, bool show = true) {
        std::string shown = found.dump();
        if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
        error = show ? fmt::format("{}: expected {}, found {}", where.empty() ? "record" : where, expected, shown)
                     : fmt::format("{}: expected {}", where.empty() ? "record" : where, expected);
        return false;
    }
};

}  // namespace

ordered_json ToJson(const Data& d) {
    ordered_json j;
    j["level"] = d.level;
    j["coins"] = d.coins;
    j["points"] = d.points;
    j["lastloginTime"] = d.lastloginTime;
    j["totalDaysPlayed"] = d.totalDaysPlayed;
    j["totalGamesPlayed"] = d.totalGamesPlayed;
    j["totalTapCounts"] = d.totalTapCounts;
    j["exp"] = d.exp;
    j["totalTimeOut"] = Real(d.totalTimeOut);
    j["rewardExp"] = d.rewardExp;
    j["rewardPoint"] = d.rewardPoint;
    j["rewardCoins"] = d.rewardCoins;
    j["rewardFragment"] = IntArray(d.rewardFragment);
    j["adsBonus"] = d.adsBonus;
    j["adsTimer"] = Real(d.adsTimer);
    j["fragmentList"] = IntArray(d.fragmentList);
    j["unlockGame"] = List(d.unlockGame, Game);
    j["mission"] = List(d.mission, Mission);
    j["upgrade"] = List(d.upgrade, Upgrade);
    j["achieve"] = List(d.achieve, Achievement);
    if (d.towerData) {
        const TowerData& t = *d.towerData;
        ordered_json floors = ordered_json::array();
        for (const auto& f : t.towerList) floors.push_back(f ? Floor(*f) : ordered_json(nullptr));
        j["towerData"] = {{"life", t.life}, {"goal", t.goal}, {"currentFloor", t.currentFloor},
                          {"currentHighScore", t.currentHighScore}, {"highScoreFloor", t.highScoreFloor},
                          {"highScorePoint", t.highScorePoint}, {"towerList", floors}};
    } else {
        j["towerData"] = nullptr;
    }
    j["dailyMissionReset"] = d.dailyMissionReset;
    j["bgm"] = d.bgm;
    j["sfx"] = d.sfx;
    j["vibration"] = d.vibration;
    j["notification"] = d.notification;
    return j;
}

std::shared_ptr<Data> FromJson(const json& j, std::string& error) {
    In in;
    auto d = std::make_shared<Data>();
    int64_t ticks;
    double timeOut, adsTimer;
    bool ok =
        in.Object(j, "", {"level", "coins", "points", "lastloginTime", "totalDaysPlayed", "totalGamesPlayed",
                          "totalTapCounts", "exp", "totalTimeOut", "rewardExp", "rewardPoint", "rewardCoins",
                          "rewardFragment", "adsBonus", "adsTimer", "fragmentList", "unlockGame", "mission", "upgrade",
                          "achieve", "towerData", "dailyMissionReset", "bgm", "sfx", "vibration", "notification"}) &&
        in.Num(j["level"], "level", d->level) && in.Num(j["coins"], "coins", d->coins) &&
        in.Num(j["points"], "points", d->points) &&
        in.Int(j["lastloginTime"], "lastloginTime", 0, eng::nrbf::MaxDateTimeTicks, ticks) &&
        in.Num(j["totalDaysPlayed"], "totalDaysPlayed", d->totalDaysPlayed) &&
        in.Num(j["totalGamesPlayed"], "totalGamesPlayed", d->totalGamesPlayed) &&
        in.Num(j["totalTapCounts"], "totalTapCounts", d->totalTapCounts) && in.Num(j["exp"], "exp", d->exp) &&
        in.Real(j["totalTimeOut"], "totalTimeOut", DBL_MAX, timeOut) &&
        in.Num(j["rewardExp"], "rewardExp", d->rewardExp) && in.Num(j["rewardPoint"], "rewardPoint", d->rewardPoint) &&
        in.Num(j["rewardCoins"], "rewardCoins", d->rewardCoins) &&
        in.OptIntArray(j["rewardFragment"], "rewardFragment", d->rewardFragment) &&
        in.Num(j["adsBonus"], "adsBonus", d->adsBonus) && in.Real(j["adsTimer"], "adsTimer", FLT_MAX, adsTimer) &&
        in.OptIntArray(j["fragmentList"], "fragmentList", d->fragmentList) &&
        in.List<GameRecordData>(j["unlockGame"], "unlockGame", d->unlockGame, &In::Game) &&
        in.List<MissionData>(j["mission"], "mission", d->mission, &In::Mission) &&
        in.List<UpgradedData>(j["upgrade"], "upgrade", d->upgrade, &In::Upgrade) &&
        in.List<AchievementRecord>(j["achieve"], "achieve", d->achieve, &In::Achievement) &&
        in.Tower(j["towerData"], "towerData", d->towerData) &&
        in.Bool(j["dailyMissionReset"], "dailyMissionReset", d->dailyMissionReset) && in.Bool(j["bgm"], "bgm", d->bgm) &&
        in.Bool(j["sfx"], "sfx", d->sfx) && in.Bool(j["vibration"], "vibration", d->vibration) &&
        in.Bool(j["notification"], "notification", d->notification);
    if (!ok) {
        error = in.error;
        return nullptr;
    }
    d->lastloginTime = ticks;
    d->totalTimeOut = timeOut;
    d->adsTimer = float(adsTimer);
    return d;
}

}  // namespace SaveFile
