#include "core/Data.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fmt/format.h>
#include <map>

using eng::nrbf::BinaryType;
using eng::nrbf::ClassInfo;
using eng::nrbf::Error;
using eng::nrbf::Graph;
using eng::nrbf::Object;
using eng::nrbf::PrimitiveType;
using eng::nrbf::TypeInfo;
using eng::nrbf::Value;

namespace {

template <class T> bool SameList(const RecordList<T>& a, const RecordList<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i] || !b[i]) {
            if (a[i] != b[i]) return false;
            continue;
        }
        if (!(*a[i] == *b[i])) return false;
    }
    return true;
}

template <class T> bool SameOptionalList(const std::optional<RecordList<T>>& a, const std::optional<RecordList<T>>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || SameList(*a, *b);
}

template <class T> std::optional<RecordList<T>> CopyList(const std::optional<RecordList<T>>& l) {
    if (!l) return std::nullopt;
    RecordList<T> out;
    out.reserve(l->size());
    for (const auto& e : *l) out.push_back(e ? std::make_shared<T>(*e) : nullptr);
    return out;
}

const std::string ListPrefix = "System.Collections.Generic.List`1[[";

std::string ListTypeName(std::string_view element) {
    return fmt::format("{}{}, {}]]", ListPrefix, element, SaveFile::LibraryName);
}

}  // namespace

bool AchievementRecord::operator==(const AchievementRecord& o) const {
    return id == o.id && level == o.level && std::bit_cast<uint32_t>(progress) == std::bit_cast<uint32_t>(o.progress) &&
           complete == o.complete;
}

bool TowerData::operator==(const TowerData& o) const {
    return life == o.life && goal == o.goal && currentFloor == o.currentFloor &&
           currentHighScore == o.currentHighScore && highScoreFloor == o.highScoreFloor &&
           highScorePoint == o.highScorePoint && SameList(towerList, o.towerList);
}

namespace SaveFile {

bool Data::operator==(const Data& o) const {
    bool sameTower = towerData && o.towerData ? *towerData == *o.towerData : towerData == o.towerData;
    return level == o.level && coins == o.coins && points == o.points && lastloginTime == o.lastloginTime &&
           totalDaysPlayed == o.totalDaysPlayed && totalGamesPlayed == o.totalGamesPlayed &&
           totalTapCounts == o.totalTapCounts && exp == o.exp &&
           std::bit_cast<uint64_t>(totalTimeOut) == std::bit_cast<uint64_t>(o.totalTimeOut) &&
           rewardExp == o.rewardExp && rewardPoint == o.rewardPoint && rewardCoins == o.rewardCoins &&
           rewardFragment == o.rewardFragment && adsBonus == o.adsBonus &&
           std::bit_cast<uint32_t>(adsTimer) == std::bit_cast<uint32_t>(o.adsTimer) &&
           fragmentList == o.fragmentList && SameOptionalList(unlockGame, o.unlockGame) &&
           SameOptionalList(mission, o.mission) && SameOptionalList(upgrade, o.upgrade) &&
           SameOptionalList(achieve, o.achieve) && sameTower && dailyMissionReset == o.dailyMissionReset &&
           bgm == o.bgm && sfx == o.sfx && vibration == o.vibration && notification == o.notification;
}

std::shared_ptr<Data> NewRecord() {
    auto d = std::make_shared<Data>();
    d->level = 1;
    d->fragmentList = std::vector<int32_t>(7, 0);
    d->rewardFragment = std::vector<int32_t>(7, 0);
    d->unlockGame.emplace();
    d->mission.emplace();
    d->upgrade.emplace();
    d->achieve.emplace();
    d->towerData = std::make_shared<TowerData>();
    d->dailyMissionReset = false;
    return d;
}

std::shared_ptr<Data> DeepCopy(const Data& d) {
    auto c = std::make_shared<Data>(d);
    c->unlockGame = CopyList(d.unlockGame);
    c->mission = CopyList(d.mission);
    c->upgrade = CopyList(d.upgrade);
    c->achieve = CopyList(d.achieve);
    if (d.towerData) {
        c->towerData = std::make_shared<TowerData>(*d.towerData);
        for (auto& f : c->towerData->towerList)
            if (f) f = std::make_shared<TowerContain>(*f);
    }
    return c;
}

namespace {

// Maps the object graph onto the record by class and member names.
class Decoder {
public:
    explicit Decoder(const Graph& g, size_t inputSize) : g_(g), budget_(4 * inputSize + 65536) {}

    std::optional<Error> error;

    std::shared_ptr<Data> Root() {
        const Object* root = g_.Find(g_.rootId);
        if (!IsClass(root, "SaveFile.Data", "a root object of class SaveFile.Data")) return nullptr;
        const Object& o = *root;
        auto d = std::make_shared<Data>();
        if (!U32(o, "level", d->level) || !U32(o, "coins", d->coins) || !U32(o, "points", d->points)) return nullptr;
        const Value* t = Get(o, "lastloginTime", PrimitiveType::DateTime);
        if (!t) return nullptr;
        d->lastloginTime = t->DateTimeTicks();
        if (!U32(o, "totalDaysPlayed", d->totalDaysPlayed) || !U32(o, "totalGamesPlayed", d->totalGamesPlayed) ||
            !U32(o, "totalTapCounts", d->totalTapCounts) || !U32(o, "exp", d->exp))
            return nullptr;
        const Value* v = Get(o, "totalTimeOut", PrimitiveType::Double);
        if (!v) return nullptr;
        d->totalTimeOut = v->AsDouble();
        if (!I32(o, "rewardExp", d->rewardExp) || !I32(o, "rewardPoint", d->rewardPoint) ||
            !I32(o, "rewardCoins", d->rewardCoins))
            return nullptr;
        if (!IntArray(o, "rewardFragment", d->rewardFragment, true)) return nullptr;
        if (!U32(o, "adsBonus", d->adsBonus)) return nullptr;
        if (!(v = Get(o, "adsTimer", PrimitiveType::Single))) return nullptr;
        d->adsTimer = v->AsSingle();
        if (!IntArray(o, "fragmentList", d->fragmentList, true)) return nullptr;
        if (!List<GameRecordData>(o, "unlockGame", "GameRecordData", d->unlockGame, false, &Decoder::Game) ||
            !List<MissionData>(o, "mission", "MissionData", d->mission, false, &Decoder::Mission) ||
            !List<UpgradedData>(o, "upgrade", "UpgradedData", d->upgrade, true, &Decoder::Upgrade) ||
            !List<AchievementRecord>(o, "achieve", "AchievementRecord", d->achieve, true, &Decoder::Achievement))
            return nullptr;
        const Object* tower = nullptr;
        if (!Ref(o, "towerData", tower, true)) return nullptr;
        if (tower) {
            if (!IsClass(tower, "TowerSystem+TowerData", "member towerData of class TowerSystem+TowerData")) return nullptr;
            d->towerData = Tower(*tower);
            if (!d->towerData) return nullptr;
        }
        if (!Bool(o, "dailyMissionReset", d->dailyMissionReset) || !Bool(o, "bgm", d->bgm) ||
            !Bool(o, "sfx", d->sfx) || !Bool(o, "vibration", d->vibration) ||
            !Bool(o, "notification", d->notification))
            return nullptr;
        return d;
    }

private:
    const Graph& g_;
    size_t budget_;
    const Object* cursorObject_ = nullptr;
    size_t cursor_ = 0;

    bool Fail(size_t at, std::string msg) {
        if (!error) error = Error{at, std::move(msg)};
        return false;
    }
    bool Spend(size_t n, const Object& o) {
        if (n > budget_) return Fail(o.offset, "a record no larger than the stream (shared arrays repeat too often)");
        budget_ -= n;
        return true;
    }
    const std::string& ClassName(const Object& o) const { return g_.ClassOf(o).name; }

    bool IsClass(const Object* o, std::string_view name, std::string_view what) {
        if (!o || o->kind != Object::Kind::Class || ClassName(*o) != name)
            return Fail(o ? o->offset : 0, fmt::format("{}", what));
        return true;
    }

    // The member's value, or null with an error; `missing` is set instead when it may be absent.
    const Value* Member(const Object& o, std::string_view name, bool* missing = nullptr) {
        // Members are asked for in the order they are usually stored, so try the next one first.
        if (&o != cursorObject_) {
            cursorObject_ = &o;
            cursor_ = 0;
        }
        auto i = g_.MemberIndex(o, name, cursor_);
        if (i) cursor_ = *i + 1;
        if (!i) {
            if (missing) {
                *missing = true;
                return nullptr;
            }
            Fail(o.offset, fmt::format("member {} in the {} record", name, ClassName(o)));
            return nullptr;
        }
        return &o.values[*i];
    }

    const Value* Get(const Object& o, std::string_view name, PrimitiveType t) {
        const Value* v = Member(o, name);
        if (!v) return nullptr;
        if (!v->Is(t)) {
            Fail(o.offset, fmt::format("member {} of {} to be a {}", name, ClassName(o), eng::nrbf::Name(t)));
            return nullptr;
        }
        return v;
    }
    bool U32(const Object& o, std::string_view n, uint32_t& out) {
        const Value* v = Get(o, n, PrimitiveType::UInt32);
        if (v) out = v->AsUInt32();
        return v;
    }
    bool I32(const Object& o, std::string_view n, int32_t& out) {
        const Value* v = Get(o, n, PrimitiveType::Int32);
        if (v) out = v->AsInt32();
        return v;
    }
    bool Bool(const Object& o, std::string_view n, bool& out) {
        const Value* v = Get(o, n, PrimitiveType::Boolean);
        if (v) out = v->AsBool();
        return v;
    }
    bool Single(const Object& o, std::string_view n, float& out) {
        const Value* v = Get(o, n, PrimitiveType::Single);
        if (v) out = v->AsSingle();
        return v;
    }

    // A reference member: `out` stays null for a stored null or (when optional) a missing member.
    bool Ref(const Object& o, std::string_view name, const Object*& out, bool optional) {
        bool missing = false;
        const Value* v = Member(o, name, optional ? &missing : nullptr);
        out = nullptr;
        if (missing) return true;
        if (!v) return false;
        if (v->IsNull()) return true;
        if (v->kind != Value::Kind::Reference)
            return Fail(o.offset, fmt::format("member {} of {} to be a reference", name, ClassName(o)));
        out = g_.Find(v->ref);
        return true;
    }

    bool Text(const Object& o, std::string_view name, std::string& out) {
        const Object* s;
        if (!Ref(o, name, s, false)) return false;
        if (!s) {
            out.clear();
            return true;
        }
        if (s->kind != Object::Kind::String)
            return Fail(o.offset, fmt::format("member {} of {} to be a String", name, ClassName(o)));
        if (!Spend(s->text.size(), o)) return false;
        out = s->text;
        return true;
    }

    bool IntArray(const Object& o, std::string_view name, std::optional<std::vector<int32_t>>& out, bool optional) {
        const Object* a;
        out.reset();
        if (!Ref(o, name, a, optional)) return false;
        if (!a) return true;
        auto what = [&] { return fmt::format("member {} of {} to be an array of Int32", name, ClassName(o)); };
        if (a->kind != Object::Kind::Array) return Fail(o.offset, what());
        const auto& info = g_.ArrayOf(*a);
        if (info.element.type != BinaryType::Primitive || info.element.primitive != PrimitiveType::Int32 ||
            info.lengths.size() != 1 || (!info.lowerBounds.empty() && info.lowerBounds[0] != 0))
            return Fail(a->offset, what());
        if (!Spend(4 * a->values.size(), *a)) return false;
        out.emplace();
        out->reserve(a->values.size());
        for (const Value& v : a->values) out->push_back(v.AsInt32());
        return true;
    }

    template <class T>
    bool List(const Object& o, std::string_view name, std::string_view element, std::optional<RecordList<T>>& out,
              bool optional, std::shared_ptr<T> (Decoder::*convert)(const Object&)) {
        const Object* l;
        out.reset();
        if (!Ref(o, name, l, optional)) return false;
        if (!l) return true;
        auto what = [&] { return fmt::format("member {} of {} to be a list of {}", name, ClassName(o), element); };
        if (l->kind != Object::Kind::Class) return Fail(o.offset, what());
        const std::string& type = ClassName(*l);
        bool named = type.size() > ListPrefix.size() + element.size() + 2 && type.starts_with(ListPrefix) &&
                     type.compare(ListPrefix.size(), element.size(), element) == 0 &&
                     (type[ListPrefix.size() + element.size()] == ',' || type[ListPrefix.size() + element.size()] == ']') &&
                     type.ends_with("]]");
        if (!named) return Fail(l->offset, what());
        int32_t size;
        if (!I32(*l, "_size", size)) return false;
        const Object* items;
        if (!Ref(*l, "_items", items, false)) return false;
        if (!items || items->kind != Object::Kind::Array || g_.ArrayOf(*items).lengths.size() != 1)
            return Fail(l->offset, fmt::format("the _items of {} to be an array", type));
        if (size < 0 || size_t(size) > items->values.size())
            return Fail(l->offset, fmt::format("a list _size of 0 to {}, found {}", items->values.size(), size));
        if (!Spend(16 * size_t(size), *l)) return false;
        out.emplace();
        out->reserve(size_t(size));
        for (int32_t i = 0; i < size; ++i) {
            const Value& v = items->values[size_t(i)];
            const Object* e = v.kind == Value::Kind::Reference ? g_.Find(v.ref) : nullptr;
            if (!e || e->kind != Object::Kind::Class || ClassName(*e) != element)
                return Fail(items->offset, fmt::format("element {} of {} to be a {} record", i, name, element));
            auto r = (this->*convert)(*e);
            if (!r) return false;
            out->push_back(std::move(r));
        }
        return true;
    }

    std::shared_ptr<GameRecordData> Game(const Object& o) {
        auto r = std::make_shared<GameRecordData>();
        if (!I32(o, "id", r->id) || !I32(o, "highScore", r->highScore) || !I32(o, "trophies", r->trophies)) return nullptr;
        return r;
    }

    std::shared_ptr<MissionData> Mission(const Object& o) {
        auto r = std::make_shared<MissionData>();
        if (!Text(o, "missionId", r->missionId) || !I32(o, "gameId", r->gameId) || !U32(o, "current", r->current) ||
            !U32(o, "target", r->target) || !U32(o, "reward", r->reward) || !Bool(o, "complete", r->complete) ||
            !Bool(o, "collected", r->collected))
            return nullptr;
        const Object* t;
        if (!Ref(o, "missionType", t, false)) return nullptr;
        if (!IsClass(t, "MissionData+MissionType", "member missionType of MissionData to be a MissionData+MissionType")) return nullptr;
        int32_t value;
        if (!I32(*t, "value__", value)) return nullptr;
        r->missionType = MissionData::MissionType(value);
        return r;
    }

    std::shared_ptr<UpgradedData> Upgrade(const Object& o) {
        auto r = std::make_shared<UpgradedData>();
        std::optional<std::vector<int32_t>> amounts;
        if (!Text(o, "id", r->id) || !I32(o, "level", r->level) || !IntArray(o, "fragmentAmount", amounts, false))
            return nullptr;
        r->fragmentAmount = amounts ? std::move(*amounts) : std::vector<int32_t>{};
        return r;
    }

    std::shared_ptr<AchievementRecord> Achievement(const Object& o) {
        auto r = std::make_shared<AchievementRecord>();
        if (!Text(o, "id", r->id) || !I32(o, "level", r->level) || !Single(o, "progress", r->progress) ||
            !Bool(o, "complete", r->complete))
            return nullptr;
        return r;
    }

    std::shared_ptr<TowerContain> Floor(const Object& o) {
        auto r = std::make_shared<TowerContain>();
        if (!I32(o, "gameId", r->gameId) || !I32(o, "gameReward", r->gameReward)) return nullptr;
        return r;
    }

    std::shared_ptr<TowerData> Tower(const Object& o) {
        auto r = std::make_shared<TowerData>();
        if (!I32(o, "life", r->life) || !I32(o, "goal", r->goal) || !I32(o, "currentFloor", r->currentFloor) ||
            !I32(o, "currentHighScore", r->currentHighScore) || !I32(o, "highScoreFloor", r->highScoreFloor) ||
            !I32(o, "highScorePoint", r->highScorePoint))
            return nullptr;
        std::optional<RecordList<TowerContain>> floors;
        if (!List<TowerContain>(o, "towerList", "TowerSystem+TowerContain", floors, false, &Decoder::Floor)) return nullptr;
        if (floors) r->towerList = std::move(*floors);
        return r;
    }
};

TypeInfo Prim(PrimitiveType t) { return TypeInfo::Prim(t); }
TypeInfo PrimArray(PrimitiveType t) { return TypeInfo::PrimArray(t); }
TypeInfo Str() { return TypeInfo::Of(BinaryType::String); }
TypeInfo SysClass(std::string n) { return TypeInfo::SystemClass(std::move(n)); }

// Builds the object graph of a record with the classes and member order the game has always used.
class Encoder {
public:
    Encoder() : lib_(b_.AddLibrary(std::string(LibraryName))) { b_.Reserve(512); }

    std::optional<Error> error;

    eng::nrbf::Graph Build(const Data& d) {
        auto u32 = Prim(PrimitiveType::UInt32), i32 = Prim(PrimitiveType::Int32), flag = Prim(PrimitiveType::Boolean);
        uint32_t dataClass = Cached(dataClass_, "SaveFile.Data",
            [&] { return Members{{"level", u32}, {"coins", u32}, {"points", u32}, {"lastloginTime", Prim(PrimitiveType::DateTime)},
             {"totalDaysPlayed", u32}, {"totalGamesPlayed", u32}, {"totalTapCounts", u32}, {"exp", u32},
             {"totalTimeOut", Prim(PrimitiveType::Double)}, {"rewardExp", i32}, {"rewardPoint", i32},
             {"rewardCoins", i32}, {"rewardFragment", PrimArray(PrimitiveType::Int32)}, {"adsBonus", u32},
             {"adsTimer", Prim(PrimitiveType::Single)}, {"fragmentList", PrimArray(PrimitiveType::Int32)},
             {"unlockGame", SysClass(ListTypeName("GameRecordData"))},
             {"mission", SysClass(ListTypeName("MissionData"))},
             {"upgrade", SysClass(ListTypeName("UpgradedData"))},
             {"achieve", SysClass(ListTypeName("AchievementRecord"))},
             {"towerData", Cls("TowerSystem+TowerData")}, {"dailyMissionReset", flag}, {"bgm", flag},
             {"sfx", flag}, {"vibration", flag}, {"notification", flag}}; });
        if (d.lastloginTime < 0 || d.lastloginTime > eng::nrbf::MaxDateTimeTicks)
            Fail("a lastloginTime between year 1 and year 9999");

        std::vector<Value> v;
        v.reserve(26);
        v.push_back(Value::UInt32(d.level));
        v.push_back(Value::UInt32(d.coins));
        v.push_back(Value::UInt32(d.points));
        v.push_back(Value::DateTime(d.lastloginTime));
        v.push_back(Value::UInt32(d.totalDaysPlayed));
        v.push_back(Value::UInt32(d.totalGamesPlayed));
        v.push_back(Value::UInt32(d.totalTapCounts));
        v.push_back(Value::UInt32(d.exp));
        v.push_back(Value::Double(d.totalTimeOut));
        v.push_back(Value::Int32(d.rewardExp));
        v.push_back(Value::Int32(d.rewardPoint));
        v.push_back(Value::Int32(d.rewardCoins));
        v.push_back(IntArray(d.rewardFragment));
        v.push_back(Value::UInt32(d.adsBonus));
        v.push_back(Value::Single(d.adsTimer));
        v.push_back(IntArray(d.fragmentList));
        v.push_back(List(d.unlockGame, "GameRecordData", &Encoder::Game));
        v.push_back(List(d.mission, "MissionData", &Encoder::Mission));
        v.push_back(List(d.upgrade, "UpgradedData", &Encoder::Upgrade));
        v.push_back(List(d.achieve, "AchievementRecord", &Encoder::Achievement));
        v.push_back(d.towerData ? Tower(*d.towerData) : Value::Null());
        v.push_back(Value::Bool(d.dailyMissionReset));
        v.push_back(Value::Bool(d.bgm));
        v.push_back(Value::Bool(d.sfx));
        v.push_back(Value::Bool(d.vibration));
        v.push_back(Value::Bool(d.notification));
        int32_t root = b_.AddObject(dataClass, std::move(v));
        b_.SetRoot(root);
        return b_.Take();
    }

private:
    eng::nrbf::Builder b_;
    int32_t lib_;
    std::vector<std::pair<std::string, uint32_t>> classes_;  // few: a scan beats a map
    std::map<std::string, int32_t, std::less<>> strings_;

    void Fail(std::string msg) {
        if (!error) error = Error{0, std::move(msg)};
    }

    TypeInfo Cls(std::string n) { return TypeInfo::Class(std::move(n), lib_); }

    static constexpr uint32_t NoClass = UINT32_MAX;
    uint32_t gameClass_ = NoClass, missionClass_ = NoClass, typeClass_ = NoClass, upgradeClass_ = NoClass,
             achieveClass_ = NoClass, floorClass_ = NoClass, towerClass_ = NoClass, dataClass_ = NoClass;
    template <class F> uint32_t Cached(uint32_t& slot, std::string_view name, F members) {
        if (slot == NoClass) slot = Class(name, members);
        return slot;
    }

    // Each class is described once; later calls with the same name return the first index.
    using Members = std::vector<std::pair<std::string, TypeInfo>>;
    template <class F> uint32_t Class(std::string_view name, F members, bool system = false) {
        for (const auto& [n, index] : classes_)
            if (n == name) return index;
        return AddClass(name, members(), system);
    }
    uint32_t AddClass(std::string_view name, Members members, bool system) {
        ClassInfo c;
        c.name = std::string(name);
        c.system = system;
        c.libraryId = system ? 0 : lib_;
        for (auto& [n, t] : members) {
            c.memberNames.push_back(n);
            c.memberTypes.push_back(t);
        }
        uint32_t index = b_.AddClass(std::move(c));
        classes_.emplace_back(std::string(name), index);
        return index;
    }

    Value String(const std::string& s) {
        auto it = strings_.find(s);
        if (it == strings_.end()) it = strings_.emplace(s, b_.AddString(s)).first;
        return Value::Ref(it->second);
    }

    Value IntArray(const std::vector<int32_t>& a) {
        std::vector<Value> v;
        v.reserve(a.size());
        for (int32_t x : a) v.push_back(Value::Int32(x));
        return Value::Ref(b_.AddPrimitiveArray(PrimitiveType::Int32, std::move(v)));
    }
    Value IntArray(const std::optional<std::vector<int32_t>>& a) { return a ? IntArray(*a) : Value::Null(); }

    // Capacity as the platform's list reaches it by appending: 0, then 4, doubling.
    static size_t Capacity(size_t count) {
        if (count == 0) return 0;
        size_t c = 4;
        while (c < count) c *= 2;
        return c;
    }

    template <class T>
    Value List(const RecordList<T>& list, std::string_view element, Value (Encoder::*convert)(const T&)) {
        std::vector<Value> items(Capacity(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) {
                Fail(fmt::format("a {} record at position {} of its list", element, i));
                continue;
            }
            items[i] = (this->*convert)(*list[i]);
        }
        std::string arrayName = fmt::format("{}[]", element);
        uint32_t listClass = Class(ListTypeName(element),
                                   [&] { return Members{{"_items", Cls(arrayName)}, {"_size", Prim(PrimitiveType::Int32)},
                                    {"_version", Prim(PrimitiveType::Int32)}}; },
                                   true);
        int32_t array = b_.AddClassArray(Cls(std::string(element)), std::move(items));
        // _version counts the appends that built the list.
        return Value::Ref(b_.AddObject(listClass, {Value::Ref(array), Value::Int32(int32_t(list.size())),
                                                   Value::Int32(int32_t(list.size()))}));
    }
    template <class T>
    Value List(const std::optional<RecordList<T>>& list, std::string_view element, Value (Encoder::*convert)(const T&)) {
        return list ? List(*list, element, convert) : Value::Null();
    }

    Value Game(const GameRecordData& g) {
        auto i32 = Prim(PrimitiveType::Int32);
        uint32_t c = Cached(gameClass_, "GameRecordData", [&] { return Members{{"id", i32}, {"highScore", i32}, {"trophies", i32}}; });
        return Value::Ref(b_.AddObject(c, {Value::Int32(g.id), Value::Int32(g.highScore), Value::Int32(g.trophies)}));
    }

    Value Mission(const MissionData& m) {
        auto u32 = Prim(PrimitiveType::UInt32), flag = Prim(PrimitiveType::Boolean);
        uint32_t c = Cached(missionClass_, "MissionData", [&] { return Members{{"missionId", Str()}, {"gameId", Prim(PrimitiveType::Int32)},
                                           {"current", u32}, {"target", u32}, {"reward", u32}, {"complete", flag},
                                           {"collected", flag}, {"missionType", Cls("MissionData+MissionType")}}; });
        uint32_t e = Cached(typeClass_, "MissionData+MissionType", [&] { return Members{{"value__", Prim(PrimitiveType::Int32)}}; });
        Value id = String(m.missionId);
        Value type = Value::Ref(b_.AddObject(e, {Value::Int32(int32_t(m.missionType))}, true));
        return Value::Ref(b_.AddObject(c, {id, Value::Int32(m.gameId), Value::UInt32(m.current),
                                           Value::UInt32(m.target), Value::UInt32(m.reward), Value::Bool(m.complete),
                                           Value::Bool(m.collected), type}));
    }

    Value Upgrade(const UpgradedData& u) {
        uint32_t c = Cached(upgradeClass_, "UpgradedData", [&] { return Members{{"id", Str()}, {"level", Prim(PrimitiveType::Int32)},
                                            {"fragmentAmount", PrimArray(PrimitiveType::Int32)}}; });
        Value id = String(u.id);
        return Value::Ref(b_.AddObject(c, {id, Value::Int32(u.level), IntArray(u.fragmentAmount)}));
    }

    Value Achievement(const AchievementRecord& a) {
        uint32_t c = Cached(achieveClass_, "AchievementRecord", [&] { return Members{{"id", Str()}, {"level", Prim(PrimitiveType::Int32)},
                                                 {"progress", Prim(PrimitiveType::Single)},
                                                 {"complete", Prim(PrimitiveType::Boolean)}}; });
        Value id = String(a.id);
        return Value::Ref(b_.AddObject(c, {id, Value::Int32(a.level), Value::Single(a.progress), Value::Bool(a.complete)}));
    }

    Value Floor(const TowerContain& f) {
        auto i32 = Prim(PrimitiveType::Int32);
        uint32_t c = Cached(floorClass_, "TowerSystem+TowerContain", [&] { return Members{{"gameId", i32}, {"gameReward", i32}}; });
        return Value::Ref(b_.AddObject(c, {Value::Int32(f.gameId), Value::Int32(f.gameReward)}));
    }

    Value Tower(const TowerData& t) {
        auto i32 = Prim(PrimitiveType::Int32);
        uint32_t c = Cached(towerClass_, "TowerSystem+TowerData",
                           [&] { return Members{{"life", i32}, {"goal", i32}, {"currentFloor", i32}, {"currentHighScore", i32},
                            {"highScoreFloor", i32}, {"highScorePoint", i32},
                            {"towerList", SysClass(ListTypeName("TowerSystem+TowerContain"))}}; });
        Value list = List(t.towerList, "TowerSystem+TowerContain", &Encoder::Floor);
        return Value::Ref(b_.AddObject(c, {Value::Int32(t.life), Value::Int32(t.goal), Value::Int32(t.currentFloor),
                                           Value::Int32(t.currentHighScore), Value::Int32(t.highScoreFloor),
                                           Value::Int32(t.highScorePoint), list}));
    }
};

}  // namespace

// The layout Encode writes, as byte strings: the metadata of each class once, then everything
// in the order the platform serializer uses. Encode writes from it and Decode reads by it,
// comparing the metadata byte for byte instead of building classes and looking members up.
namespace {

static_assert(std::endian::native == std::endian::little);

// The root takes id 1 and the game's library, written just before it, id 2.
constexpr int32_t OurLibrary = 2;

enum ClassId : uint8_t {
    CData, CGame, CMission, CMissionType, CUpgrade, CAchievement, CTower, CFloor,
    CGameList, CMissionList, CUpgradeList, CAchievementList, CFloorList, ClassCount
};

// The element classes of the five lists, in the order of the ClassId list entries.
enum Element : uint8_t { EGame, EMission, EUpgrade, EAchievement, EFloor, ElementCount };
constexpr std::string_view ElementName[ElementCount] = {"GameRecordData", "MissionData", "UpgradedData",
                                                        "AchievementRecord", "TowerSystem+TowerContain"};
constexpr ClassId ListClass(Element e) { return ClassId(int(CGameList) + int(e)); }
constexpr bool IsList(ClassId c) { return c >= CGameList; }

struct Sink {
    std::vector<uint8_t> b;
    void U8(uint8_t v) { b.push_back(v); }
    void I32(int32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    }
    void Str(std::string_view s) {
        uint32_t n = uint32_t(s.size());
        for (; n >= 0x80; n >>= 7) b.push_back(uint8_t(n | 0x80));
        b.push_back(uint8_t(n));
        b.insert(b.end(), s.begin(), s.end());
    }
};

struct MemberDef {
    std::string_view name;
    BinaryType type;
    PrimitiveType primitive = PrimitiveType::Int32;
    std::string className = {};  // Class and SystemClass members
};

struct Layout {
    std::vector<uint8_t> library;             // the whole library record
    std::vector<uint8_t> meta[ClassCount];    // a class record after its type byte and object id
    std::vector<uint8_t> items[ElementCount]; // the element type that ends a list's _items header

    Layout() {
        Sink lib;
        lib.U8(12);
        lib.I32(OurLibrary);
        lib.Str(LibraryName);
        library = std::move(lib.b);

        const auto P = [](std::string_view n, PrimitiveType t) { return MemberDef{n, BinaryType::Primitive, t}; };
        const auto I = [&](std::string_view n) { return P(n, PrimitiveType::Int32); };
        const auto U = [&](std::string_view n) { return P(n, PrimitiveType::UInt32); };
        const auto B = [&](std::string_view n) { return P(n, PrimitiveType::Boolean); };
        const auto Ints = [](std::string_view n) { return MemberDef{n, BinaryType::PrimitiveArray, PrimitiveType::Int32}; };
        const auto Text = [](std::string_view n) { return MemberDef{n, BinaryType::String}; };
        const auto Cls = [](std::string_view n, std::string_view c) {
            return MemberDef{n, BinaryType::Class, PrimitiveType::Int32, std::string(c)};
        };
        const auto ListOf = [](std::string_view n, std::string_view e) {
            return MemberDef{n, BinaryType::SystemClass, PrimitiveType::Int32, ListTypeName(e)};
        };
        meta[CData] = Meta("SaveFile.Data", false,
                           {U("level"), U("coins"), U("points"), P("lastloginTime", PrimitiveType::DateTime),
                            U("totalDaysPlayed"), U("totalGamesPlayed"), U("totalTapCounts"), U("exp"),
                            P("totalTimeOut", PrimitiveType::Double), I("rewardExp"), I("rewardPoint"),
                            I("rewardCoins"), Ints("rewardFragment"), U("adsBonus"), P("adsTimer", PrimitiveType::Single),
                            Ints("fragmentList"), ListOf("unlockGame", ElementName[EGame]),
                            ListOf("mission", ElementName[EMission]), ListOf("upgrade", ElementName[EUpgrade]),
                            ListOf("achieve", ElementName[EAchievement]), Cls("towerData", "TowerSystem+TowerData"),
                            B("dailyMissionReset"), B("bgm"), B("sfx"), B("vibration"), B("notification")});
        meta[CGame] = Meta("GameRecordData", false, {I("id"), I("highScore"), I("trophies")});
        meta[CMission] = Meta("MissionData", false,
                              {Text("missionId"), I("gameId"), U("current"), U("target"), U("reward"), B("complete"),
                               B("collected"), Cls("missionType", "MissionData+MissionType")});
        meta[CMissionType] = Meta("MissionData+MissionType", false, {I("value__")});
        meta[CUpgrade] = Meta("UpgradedData", false, {Text("id"), I("level"), Ints("fragmentAmount")});
        meta[CAchievement] = Meta("AchievementRecord", false,
                                  {Text("id"), I("level"), P("progress", PrimitiveType::Single), B("complete")});
        meta[CTower] = Meta("TowerSystem+TowerData", false,
                            {I("life"), I("goal"), I("currentFloor"), I("currentHighScore"), I("highScoreFloor"),
                             I("highScorePoint"), ListOf("towerList", ElementName[EFloor])});
        meta[CFloor] = Meta("TowerSystem+TowerContain", false, {I("gameId"), I("gameReward")});
        for (int e = 0; e < ElementCount; ++e) {
            std::string_view name = ElementName[e];
            meta[ListClass(Element(e))] = Meta(ListTypeName(name), true,
                                               {Cls("_items", fmt::format("{}[]", name)), I("_size"), I("_version")});
            Sink s;
            s.U8(uint8_t(BinaryType::Class));
            s.Str(name);
            s.I32(OurLibrary);
            items[e] = std::move(s.b);
        }
    }

    static std::vector<uint8_t> Meta(std::string_view name, bool system, std::initializer_list<MemberDef> members) {
        Sink s;
        s.Str(name);
        s.I32(int32_t(members.size()));
        for (const MemberDef& m : members) s.Str(m.name);
        for (const MemberDef& m : members) s.U8(uint8_t(m.type));
        for (const MemberDef& m : members) {
            switch (m.type) {
            case BinaryType::Primitive: case BinaryType::PrimitiveArray: s.U8(uint8_t(m.primitive)); break;
            case BinaryType::SystemClass: s.Str(m.className); break;
            case BinaryType::Class: s.Str(m.className); s.I32(OurLibrary); break;
            default: break;
            }
        }
        if (!system) s.I32(OurLibrary);
        return std::move(s.b);
    }
};

const Layout& TheLayout() {
    static const Layout layout;
    return layout;
}

// Record type bytes.
enum : uint8_t {
    RClassWithId = 1, RSystemClass = 4, RClass = 5, RString = 6, RBinaryArray = 7, RReference = 9, RNull = 10,
    REnd = 11, RNulls256 = 13, RNulls = 14, RPrimitiveArray = 15,
};
constexpr uint8_t FullRecord(ClassId c) { return IsList(c) ? RSystemClass : RClass; }

// Writes the stream straight from the record: the objects in the order the graph writer would
// emit them (root, then referenced objects first come first written, text and the mission type
// in place), with ids handed out in the same order.
class StreamEncoder {
public:
    explicit StreamEncoder(const Data& d) : d_(d), l_(TheLayout()) {}

    eng::nrbf::Result<std::vector<uint8_t>> Run() {
        if (auto e = Check()) return *e;
        size_t objects = 0;
        out_.resize(Bound(objects));
        queue_.reserve(objects);
        texts_.Reserve(Len(d_.mission) + Len(d_.upgrade) + Len(d_.achieve));

        Room(17 + l_.library.size());
        U8(0);
        I32(1);
        I32(-1);
        I32(1);
        I32(0);
        Put(l_.library);
        counter_ = OurLibrary;
        Root();
        while (head_ < queue_.size()) {
            Queued q = queue_[head_++];
            switch (q.what) {
            case What::Ints: Ints(q.id, *static_cast<const std::vector<int32_t>*>(q.p)); break;
            case What::Tower: Tower(q.id, *static_cast<const TowerData*>(q.p)); break;
            case What::List: List(q); break;
            case What::Items: Items(q); break;
            case What::Element: ElementRecord(q); break;
            }
        }
        Room(1);
        U8(REnd);
        out_.resize(pos_);
        return std::move(out_);
    }

private:
    enum class What : uint8_t { Ints, Tower, List, Items, Element };
    struct Queued {
        What what;
        Element element;
        int32_t id;
        const void* p;
    };

    // Text to the id it was first written under; equal texts are one string object.
    class TextIds {
    public:
        void Reserve(size_t n) {
            size_t cap = 16;
            while (cap < 2 * n) cap *= 2;
            slots_.assign(cap, {});
        }
        // The id of `s`, or 0 after recording `id` for it.
        int32_t Find(std::string_view s, int32_t id) {
            size_t mask = slots_.size() - 1;
            for (size_t i = Hash(s) & mask;; i = (i + 1) & mask) {
                Slot& e = slots_[i];
                if (e.id == 0) {
                    e = {s, id};
                    return 0;
                }
                if (e.text == s) return e.id;
            }
        }
    private:
        struct Slot {
            std::string_view text;
            int32_t id = 0;
        };
        static size_t Hash(std::string_view s) {
            uint64_t h = 1469598103934665603ull;
            for (char c : s) h = (h ^ uint8_t(c)) * 1099511628211ull;
            return size_t(h ^ (h >> 29));
        }
        std::vector<Slot> slots_;
    };

    const Data& d_;
    const Layout& l_;
    std::vector<uint8_t> out_;
    size_t pos_ = 0;
    int32_t counter_ = 0;
    int32_t meta_[ClassCount] = {};
    std::vector<Queued> queue_;
    size_t head_ = 0;
    TextIds texts_;

    template <class T> static size_t Len(const std::optional<RecordList<T>>& l) { return l ? l->size() : 0; }

    // The first value the format cannot hold, in the order the graph encoder meets them.
    std::optional<Error> Check() const {
        if (d_.lastloginTime < 0 || d_.lastloginTime > eng::nrbf::MaxDateTimeTicks)
            return Error{0, "a lastloginTime between year 1 and year 9999"};
        std::optional<Error> e;
        auto holes = [&](const auto& list, Element el) {
            for (size_t i = 0; i < list.size() && !e; ++i)
                if (!list[i]) e = Error{0, fmt::format("a {} record at position {} of its list", ElementName[el], i)};
        };
        if (d_.unlockGame) holes(*d_.unlockGame, EGame);
        if (d_.mission) holes(*d_.mission, EMission);
        if (d_.upgrade) holes(*d_.upgrade, EUpgrade);
        if (d_.achieve) holes(*d_.achieve, EAchievement);
        if (d_.towerData) holes(d_.towerData->towerList, EFloor);
        return e;
    }

    // The most bytes the stream can take: every class's metadata, plus each record at its
    // longest (a text in place, the longest forms of counts and null runs). `objects` counts
    // what will be queued.
    size_t Bound(size_t& objects) const {
        constexpr size_t Header = 9, TextMost = 10;
        size_t n = 17 + l_.library.size() + Header + 104 + 1;
        for (const auto& m : l_.meta) n += m.size();
        for (const auto& t : l_.items) n += t.size();
        auto ints = [&](size_t count) {
            n += 10 + 4 * count;
            ++objects;
        };
        auto list = [&](size_t count) {
            n += Header + 13 + 14 + 5 * count + 5;
            objects += 2 + count;
        };
        if (d_.rewardFragment) ints(d_.rewardFragment->size());
        if (d_.fragmentList) ints(d_.fragmentList->size());
        if (d_.unlockGame) {
            list(d_.unlockGame->size());
            n += (Header + 12) * d_.unlockGame->size();
        }
        if (d_.mission) {
            list(d_.mission->size());
            for (const auto& m : *d_.mission) n += Header + TextMost + m->missionId.size() + 18 + Header + 4;
        }
        if (d_.upgrade) {
            list(d_.upgrade->size());
            for (const auto& u : *d_.upgrade) {
                n += Header + TextMost + u->id.size() + 9;
                ints(u->fragmentAmount.size());
            }
        }
        if (d_.achieve) {
            list(d_.achieve->size());
            for (const auto& a : *d_.achieve) n += Header + TextMost + a->id.size() + 9;
        }
        if (d_.towerData) {
            n += Header + 29;
            ++objects;
            list(d_.towerData->towerList.size());
            n += (Header + 8) * d_.towerData->towerList.size();
        }
        return n;
    }

    // Capacity as the platform's list reaches it by appending: 0, then 4, doubling.
    static size_t Capacity(size_t count) {
        if (count == 0) return 0;
        size_t c = 4;
        while (c < count) c *= 2;
        return c;
    }

    void Room(size_t n) {
        if (out_.size() - pos_ < n) out_.resize(std::max(2 * out_.size(), pos_ + n));
    }
    // These write into room made beforehand.
    void U8(uint8_t v) { out_[pos_++] = v; }
    template <class T> void Raw(T v) {
        std::memcpy(out_.data() + pos_, &v, sizeof v);
        pos_ += sizeof v;
    }
    void I32(int32_t v) { Raw(v); }
    void U32(uint32_t v) { Raw(v); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void Put(const std::vector<uint8_t>& b) {
        std::memcpy(out_.data() + pos_, b.data(), b.size());
        pos_ += b.size();
    }

    // The header of a class record: the metadata with the first object of a class, its id after.
    void ClassHeader(ClassId c, int32_t id) {
        Room(9 + l_.meta[c].size());
        if (meta_[c]) {
            U8(RClassWithId);
            I32(id);
            I32(meta_[c]);
            return;
        }
        U8(FullRecord(c));
        I32(id);
        Put(l_.meta[c]);
        meta_[c] = id;
    }

    // A member referring to an object written later: it gets the next id now.
    // `e` names the element class of a list and of its _items.
    void Ref(What what, const void* p, Element e = ElementCount) {
        int32_t id = ++counter_;
        queue_.push_back({what, e, id, p});
        U8(RReference);
        I32(id);
    }
    template <class T> void OptionalRef(What what, const std::optional<T>& v, Element e = ElementCount) {
        if (v) Ref(what, &*v, e);
        else U8(RNull);
    }

    // Text in place the first time, by reference after.
    void Text(const std::string& s) {
        Room(10 + s.size());
        int32_t next = counter_ + 1;
        if (int32_t known = texts_.Find(s, next)) {
            U8(RReference);
            I32(known);
            return;
        }
        counter_ = next;
        U8(RString);
        I32(next);
        uint32_t n = uint32_t(s.size());
        for (; n >= 0x80; n >>= 7) U8(uint8_t(n | 0x80));
        U8(uint8_t(n));
        std::memcpy(out_.data() + pos_, s.data(), s.size());
        pos_ += s.size();
    }

    void Root() {
        const Data& d = d_;
        ClassHeader(CData, 1);
        Room(26 * 5 + 8);
        U32(d.level);
        U32(d.coins);
        U32(d.points);
        Raw(d.lastloginTime);
        U32(d.totalDaysPlayed);
        U32(d.totalGamesPlayed);
        U32(d.totalTapCounts);
        U32(d.exp);
        Raw(d.totalTimeOut);
        I32(d.rewardExp);
        I32(d.rewardPoint);
        I32(d.rewardCoins);
        OptionalRef(What::Ints, d.rewardFragment);
        U32(d.adsBonus);
        Raw(d.adsTimer);
        OptionalRef(What::Ints, d.fragmentList);
        OptionalRef(What::List, d.unlockGame, EGame);
        OptionalRef(What::List, d.mission, EMission);
        OptionalRef(What::List, d.upgrade, EUpgrade);
        OptionalRef(What::List, d.achieve, EAchievement);
        if (d.towerData) Ref(What::Tower, d.towerData.get());
        else U8(RNull);
        Bool(d.dailyMissionReset);
        Bool(d.bgm);
        Bool(d.sfx);
        Bool(d.vibration);
        Bool(d.notification);
    }

    void Ints(int32_t id, const std::vector<int32_t>& v) {
        Room(10 + 4 * v.size());
        U8(RPrimitiveArray);
        I32(id);
        I32(int32_t(v.size()));
        U8(uint8_t(PrimitiveType::Int32));
        std::memcpy(out_.data() + pos_, v.data(), 4 * v.size());
        pos_ += 4 * v.size();
    }

    template <class T> static const RecordList<T>& ListAt(const void* p) { return *static_cast<const RecordList<T>*>(p); }
    size_t ListSize(const Queued& q) const {
        switch (q.element) {
        case EGame: return ListAt<GameRecordData>(q.p).size();
        case EMission: return ListAt<MissionData>(q.p).size();
        case EUpgrade: return ListAt<UpgradedData>(q.p).size();
        case EAchievement: return ListAt<AchievementRecord>(q.p).size();
        case EFloor: return ListAt<TowerContain>(q.p).size();
        default: return 0;
        }
    }
    const void* ListItem(const Queued& q, size_t i) const {
        switch (q.element) {
        case EGame: return ListAt<GameRecordData>(q.p)[i].get();
        case EMission: return ListAt<MissionData>(q.p)[i].get();
        case EUpgrade: return ListAt<UpgradedData>(q.p)[i].get();
        case EAchievement: return ListAt<AchievementRecord>(q.p)[i].get();
        case EFloor: return ListAt<TowerContain>(q.p)[i].get();
        default: return nullptr;
        }
    }

    // A list: _items (queued), then _size and _version, which counts the appends that built it.
    void List(const Queued& q) {
        int32_t size = int32_t(ListSize(q));
        ClassHeader(ListClass(q.element), q.id);
        Room(13);
        Ref(What::Items, q.p, q.element);
        I32(size);
        I32(size);
    }

    // A list's _items: its records queued, then the spare room as nulls.
    void Items(const Queued& q) {
        size_t size = ListSize(q), cap = Capacity(size);
        const auto& type = l_.items[q.element];
        Room(14 + type.size() + 5 * size + 5);
        U8(RBinaryArray);
        I32(q.id);
        U8(uint8_t(eng::nrbf::BinaryArrayType::Single));
        I32(1);
        I32(int32_t(cap));
        Put(type);
        for (size_t i = 0; i < size; ++i) Ref(What::Element, ListItem(q, i), q.element);
        size_t run = cap - size;
        if (run == 1) {
            U8(RNull);
        } else if (run > 1 && run < 256) {
            U8(RNulls256);
            U8(uint8_t(run));
        } else if (run >= 256) {
            U8(RNulls);
            I32(int32_t(run));
        }
    }

    void ElementRecord(const Queued& q) {
        switch (q.element) {
        case EGame: {
            const auto& g = *static_cast<const GameRecordData*>(q.p);
            ClassHeader(CGame, q.id);
            Room(12);
            I32(g.id);
            I32(g.highScore);
            I32(g.trophies);
            break;
        }
        case EMission: {
            const auto& m = *static_cast<const MissionData*>(q.p);
            ClassHeader(CMission, q.id);
            Text(m.missionId);
            Room(18);
            I32(m.gameId);
            U32(m.current);
            U32(m.target);
            U32(m.reward);
            Bool(m.complete);
            Bool(m.collected);
            // The mission type is a value type: written in place, with a negative id.
            int32_t type = -(++counter_);
            ClassHeader(CMissionType, type);
            Room(4);
            I32(int32_t(m.missionType));
            break;
        }
        case EUpgrade: {
            const auto& u = *static_cast<const UpgradedData*>(q.p);
            ClassHeader(CUpgrade, q.id);
            Text(u.id);
            Room(9);
            I32(u.level);
            Ref(What::Ints, &u.fragmentAmount);
            break;
        }
        case EAchievement: {
            const auto& a = *static_cast<const AchievementRecord*>(q.p);
            ClassHeader(CAchievement, q.id);
            Text(a.id);
            Room(9);
            I32(a.level);
            Raw(a.progress);
            Bool(a.complete);
            break;
        }
        case EFloor: {
            const auto& f = *static_cast<const TowerContain*>(q.p);
            ClassHeader(CFloor, q.id);
            Room(8);
            I32(f.gameId);
            I32(f.gameReward);
            break;
        }
        default: break;
        }
    }

    void Tower(int32_t id, const TowerData& t) {
        ClassHeader(CTower, id);
        Room(29);
        I32(t.life);
        I32(t.goal);
        I32(t.currentFloor);
        I32(t.currentHighScore);
        I32(t.highScoreFloor);
        I32(t.highScorePoint);
        Ref(What::List, &t.towerList, EFloor);
    }
};

// Reads a stream laid out exactly as StreamEncoder writes it (the platform serializer writes the
// same), straight into the record. It accepts no more than the general route would: every
// check of the reader and the mapping that such a stream can meet is made here too. Anything
// else, it hands back (a null record) and the general route reads the stream and reports.
class StreamDecoder {
public:
    explicit StreamDecoder(std::span<const uint8_t> in)
        : p_(in.data()), end_(in.data() + in.size()), l_(TheLayout()), budget_(4 * in.size() + 65536),
          cells_(in.size() + 65536), maxId_(in.size() / 4 + 2) {}

    std::shared_ptr<Data> Run() {
        if (Left() > eng::nrbf::MaxStreamSize) return nullptr;
        // Every object takes at least five bytes, so ids beyond a quarter of the stream are
        // left to the general route; the tables grow with the ids actually met.
        ids_[0].resize(std::min<size_t>(maxId_ + 1, 512));
        ids_[1].resize(std::min<size_t>(maxId_ + 1, 64));
        queue_.reserve(std::min<size_t>(Left() / 32 + 8, 1024));
        texts_.reserve(std::min<size_t>(Left() / 64 + 8, 256));
        auto d = std::make_shared<Data>();
        if (!Header() || !Root(*d) || !Body() || !Need(1) || Take8() != REnd || p_ != end_) return nullptr;
        return d;
    }

private:
    enum class What : uint8_t { Ints, Tower, List, Items, Element };
    struct Pending {
        int32_t id;
        What what;
        Element element;
        int32_t size;  // Items: the list's _size
        void* target;
    };
    // Per id: not met, met, or a string (Text + its index in texts_).
    static constexpr uint32_t Taken = 1, Text = 2;

    const uint8_t* p_;
    const uint8_t* end_;
    const Layout& l_;
    size_t budget_;  // the mapping's allowance for copied values, as the general route counts it
    size_t cells_;   // the reader's allowance for array cells
    size_t maxId_;
    std::vector<uint32_t> ids_[2];  // positive, negative
    std::vector<std::string_view> texts_;
    std::vector<Pending> queue_;
    size_t head_ = 0;
    int32_t meta_[ClassCount] = {};
    int32_t rootId_ = 0;

    size_t Left() const { return size_t(end_ - p_); }
    bool Need(size_t n) const { return Left() >= n; }
    // These read what Need made sure of.
    uint8_t Take8() { return *p_++; }
    int32_t Take32() {
        int32_t v;
        std::memcpy(&v, p_, 4);
        p_ += 4;
        return v;
    }
    template <class T> void Take(T& v) {
        std::memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
    }
    bool TakeBool(bool& b) {
        uint8_t v = *p_++;
        b = v != 0;
        return v <= 1;
    }
    bool Match(const std::vector<uint8_t>& blob) {
        if (!Need(blob.size()) || std::memcmp(p_, blob.data(), blob.size()) != 0) return false;
        p_ += blob.size();
        return true;
    }
    static bool Spend(size_t& pool, size_t n) {
        if (n > pool) return false;
        pool -= n;
        return true;
    }

    uint32_t* IdState(int32_t id) {
        if (id == 0) return nullptr;
        auto& table = ids_[id < 0];
        uint64_t k = id < 0 ? uint64_t(-int64_t(id)) : uint64_t(id);
        if (k > maxId_) return nullptr;
        if (k >= table.size()) table.resize(size_t(std::min<uint64_t>(std::max<uint64_t>(k + 1, 2 * table.size()), maxId_ + 1)), 0);
        return &table[size_t(k)];
    }
    // A new object id: not zero and not met before, here or as a reference.
    bool Claim(int32_t id, uint32_t state) {
        uint32_t* s = IdState(id);
        if (!s || *s) return false;
        *s = state;
        return true;
    }

    // Length-prefixed UTF-8, as the reader takes it.
    bool String(std::string_view& out) {
        uint32_t len = 0;
        for (int shift = 0;; shift += 7) {
            if (!Need(1)) return false;
            uint8_t b = Take8();
            if (shift == 28 && (b & 0xF8) != 0) return false;
            len |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (len > Left() || eng::nrbf::Utf8Prefix(p_, len) != len) return false;
        out = {reinterpret_cast<const char*>(p_), len};
        p_ += len;
        return true;
    }

    bool Header() {
        if (!Need(17) || Take8() != 0) return false;
        rootId_ = Take32();
        Take32();  // the header id means nothing
        int32_t major = Take32(), minor = Take32();
        if (rootId_ == 0 || major != 1 || minor != 0) return false;
        // The library the classes name; its identity is not checked.
        std::string_view name;
        return Need(5) && Take8() == 12 && Take32() == OurLibrary && String(name);
    }

    // The header of a class record of class c; `id` is the object's.
    bool ClassHeader(ClassId c, int32_t& id) {
        if (!Need(9)) return false;
        uint8_t rec = Take8();
        id = Take32();
        if (rec == RClassWithId) return meta_[c] != 0 && Take32() == meta_[c];
        if (rec != FullRecord(c) || meta_[c] != 0 || !Match(l_.meta[c])) return false;
        meta_[c] = id;
        return true;
    }
    // A queued object's record: its id must be the one referred to.
    bool QueuedHeader(ClassId c, const Pending& q) {
        int32_t id;
        return ClassHeader(c, id) && id == q.id;
    }

    // A member holding a reference to an object yet to come, or null.
    enum class Slot : uint8_t { Null, Ref, Bad };
    Slot RefOrNull(int32_t& id) {
        if (!Need(1)) return Slot::Bad;
        uint8_t rec = Take8();
        if (rec == RNull) return Slot::Null;
        if (rec != RReference || !Need(4)) return Slot::Bad;
        id = Take32();
        return Claim(id, Taken) ? Slot::Ref : Slot::Bad;
    }
    bool Queue(int32_t id, What what, void* target, Element e = ElementCount, int32_t size = 0) {
        queue_.push_back({id, what, e, size, target});
        return true;
    }
    template <class T> bool OptionalRef(std::optional<T>& out, What what, Element e = ElementCount) {
        int32_t id;
        switch (RefOrNull(id)) {
        case Slot::Null: return true;
        case Slot::Ref: return Queue(id, what, &out.emplace(), e);
        default: return false;
        }
    }

    // A String member: in place, a reference to one met before, or null (read as empty).
    bool TextMember(std::string& out) {
        if (!Need(1)) return false;
        uint8_t rec = Take8();
        if (rec == RNull) {
            out.clear();
            return true;
        }
        if (!Need(4)) return false;
        int32_t id = Take32();
        std::string_view t;
        if (rec == RReference) {
            uint32_t* s = IdState(id);
            if (!s || *s < Text) return false;
            t = texts_[*s - Text];
        } else if (rec != RString || !Claim(id, Text + uint32_t(texts_.size())) || !String(t)) {
            return false;
        } else {
            texts_.push_back(t);
        }
        if (!Spend(budget_, t.size())) return false;
        out.assign(t);
        return true;
    }

    bool Root(Data& d) {
        int32_t id;
        if (!ClassHeader(CData, id) || id != rootId_ || !Claim(id, Taken)) return false;
        if (!Need(4 * 3 + 8 + 4 * 4 + 8 + 4 * 3)) return false;
        Take(d.level);
        Take(d.coins);
        Take(d.points);
        uint64_t when;
        Take(when);
        d.lastloginTime = int64_t(when & 0x3FFFFFFFFFFFFFFFull);
        if (d.lastloginTime > eng::nrbf::MaxDateTimeTicks) return false;
        Take(d.totalDaysPlayed);
        Take(d.totalGamesPlayed);
        Take(d.totalTapCounts);
        Take(d.exp);
        Take(d.totalTimeOut);
        Take(d.rewardExp);
        Take(d.rewardPoint);
        Take(d.rewardCoins);
        if (!OptionalRef(d.rewardFragment, What::Ints) || !Need(8)) return false;
        Take(d.adsBonus);
        Take(d.adsTimer);
        if (!OptionalRef(d.fragmentList, What::Ints) || !OptionalRef(d.unlockGame, What::List, EGame) ||
            !OptionalRef(d.mission, What::List, EMission) || !OptionalRef(d.upgrade, What::List, EUpgrade) ||
            !OptionalRef(d.achieve, What::List, EAchievement))
            return false;
        switch (RefOrNull(id)) {
        case Slot::Null: break;
        case Slot::Ref:
            d.towerData = std::make_shared<TowerData>();
            Queue(id, What::Tower, d.towerData.get());
            break;
        default: return false;
        }
        return Need(5) && TakeBool(d.dailyMissionReset) && TakeBool(d.bgm) && TakeBool(d.sfx) &&
               TakeBool(d.vibration) && TakeBool(d.notification);
    }

    bool Body() {
        while (head_ < queue_.size()) {
            Pending q = queue_[head_++];
            bool ok = false;
            switch (q.what) {
            case What::Ints: ok = Ints(q); break;
            case What::Tower: ok = Tower(q); break;
            case What::List: ok = List(q); break;
            case What::Items:
                switch (q.element) {
                case EGame: ok = Items<GameRecordData>(q); break;
                case EMission: ok = Items<MissionData>(q); break;
                case EUpgrade: ok = Items<UpgradedData>(q); break;
                case EAchievement: ok = Items<AchievementRecord>(q); break;
                case EFloor: ok = Items<TowerContain>(q); break;
                default: break;
                }
                break;
            case What::Element:
                switch (q.element) {
                case EGame: ok = Game(q, *static_cast<GameRecordData*>(q.target)); break;
                case EMission: ok = Mission(q, *static_cast<MissionData*>(q.target)); break;
                case EUpgrade: ok = Upgrade(q, *static_cast<UpgradedData*>(q.target)); break;
                case EAchievement: ok = Achievement(q, *static_cast<AchievementRecord*>(q.target)); break;
                case EFloor: ok = Floor(q, *static_cast<TowerContain*>(q.target)); break;
                default: break;
                }
                break;
            }
            if (!ok) return false;
        }
        return true;
    }

    bool Ints(const Pending& q) {
        if (!Need(10) || Take8() != RPrimitiveArray || Take32() != q.id) return false;
        int32_t n = Take32();
        if (n < 0 || Take8() != uint8_t(PrimitiveType::Int32) || size_t(n) > Left() / 4) return false;
        if (!Spend(cells_, size_t(n)) || !Spend(budget_, 4 * size_t(n))) return false;
        auto& v = *static_cast<std::vector<int32_t>*>(q.target);
        v.resize(size_t(n));
        std::memcpy(v.data(), p_, 4 * size_t(n));
        p_ += 4 * size_t(n);
        return true;
    }

    bool List(const Pending& q) {
        if (!QueuedHeader(ListClass(q.element), q) || !Need(13) || Take8() != RReference) return false;
        int32_t items = Take32(), size = Take32();
        Take32();  // _version
        // Each of the _size records takes a reference of five bytes in the _items to come.
        if (!Claim(items, Taken) || size < 0 || size_t(size) > Left() / 5) return false;
        return Queue(items, What::Items, q.target, q.element, size);
    }

    template <class T> bool Items(const Pending& q) {
        if (!Need(14) || Take8() != RBinaryArray || Take32() != q.id ||
            Take8() != uint8_t(eng::nrbf::BinaryArrayType::Single) || Take32() != 1)
            return false;
        int32_t len = Take32();
        if (len < q.size || !Match(l_.items[q.element]) || !Spend(cells_, size_t(len)) ||
            !Spend(budget_, 16 * size_t(q.size)))
            return false;
        auto& list = *static_cast<RecordList<T>*>(q.target);
        list.reserve(size_t(q.size));
        for (int32_t i = 0; i < q.size; ++i) {
            if (!Need(5) || Take8() != RReference) return false;
            int32_t id = Take32();
            if (!Claim(id, Taken)) return false;
            auto r = std::make_shared<T>();
            Queue(id, What::Element, r.get(), q.element);
            list.push_back(std::move(r));
        }
        // The room beyond _size: nulls, one at a time or in runs.
        for (uint32_t left = uint32_t(len - q.size); left > 0;) {
            if (!Need(1)) return false;
            uint8_t rec = Take8();
            uint32_t n;
            if (rec == RNull) {
                n = 1;
            } else if (rec == RNulls256) {
                if (!Need(1)) return false;
                n = Take8();
            } else if (rec == RNulls) {
                if (!Need(4)) return false;
                int32_t c = Take32();
                n = c < 0 ? 0 : uint32_t(c);
            } else {
                return false;
            }
            if (n == 0 || n > left) return false;
            left -= n;
        }
        return true;
    }

    bool Game(const Pending& q, GameRecordData& g) {
        if (!QueuedHeader(CGame, q) || !Need(12)) return false;
        Take(g.id);
        Take(g.highScore);
        Take(g.trophies);
        return true;
    }

    bool Mission(const Pending& q, MissionData& m) {
        if (!QueuedHeader(CMission, q) || !TextMember(m.missionId) || !Need(18)) return false;
        Take(m.gameId);
        Take(m.current);
        Take(m.target);
        Take(m.reward);
        if (!TakeBool(m.complete) || !TakeBool(m.collected)) return false;
        int32_t id, value;
        if (!ClassHeader(CMissionType, id) || !Claim(id, Taken) || !Need(4)) return false;
        Take(value);
        m.missionType = MissionData::MissionType(value);
        return true;
    }

    bool Upgrade(const Pending& q, UpgradedData& u) {
        if (!QueuedHeader(CUpgrade, q) || !TextMember(u.id) || !Need(4)) return false;
        Take(u.level);
        int32_t id;
        switch (RefOrNull(id)) {
        case Slot::Null: u.fragmentAmount.clear(); return true;
        case Slot::Ref: return Queue(id, What::Ints, &u.fragmentAmount);
        default: return false;
        }
    }

    bool Achievement(const Pending& q, AchievementRecord& a) {
        if (!QueuedHeader(CAchievement, q) || !TextMember(a.id) || !Need(9)) return false;
        Take(a.level);
        Take(a.progress);
        return TakeBool(a.complete);
    }

    bool Floor(const Pending& q, TowerContain& f) {
        if (!QueuedHeader(CFloor, q) || !Need(8)) return false;
        Take(f.gameId);
        Take(f.gameReward);
        return true;
    }

    bool Tower(const Pending& q) {
        auto& t = *static_cast<TowerData*>(q.target);
        if (!QueuedHeader(CTower, q) || !Need(24)) return false;
        Take(t.life);
        Take(t.goal);
        Take(t.currentFloor);
        Take(t.currentHighScore);
        Take(t.highScoreFloor);
        Take(t.highScorePoint);
        int32_t id;
        switch (RefOrNull(id)) {
        case Slot::Null: return true;  // read as an empty list
        case Slot::Ref: return Queue(id, What::List, &t.towerList, EFloor);
        default: return false;
        }
    }
};

}  // namespace

eng::nrbf::Result<std::shared_ptr<Data>> DecodeGraph(std::span<const uint8_t> bytes) {
    auto graph = eng::nrbf::Read(bytes);
    if (!graph) return graph.error();
    Decoder d(*graph, bytes.size());
    auto data = d.Root();
    if (!data) return *d.error;
    return data;
}

eng::nrbf::Result<std::vector<uint8_t>> EncodeGraph(const Data& data) {
    Encoder e;
    Graph g = e.Build(data);
    if (e.error) return *e.error;
    return eng::nrbf::Write(g);
}

std::shared_ptr<Data> DecodeDirect(std::span<const uint8_t> bytes) { return StreamDecoder(bytes).Run(); }

eng::nrbf::Result<std::shared_ptr<Data>> Decode(std::span<const uint8_t> bytes) {
    if (auto d = DecodeDirect(bytes)) return d;
    return DecodeGraph(bytes);
}

eng::nrbf::Result<std::vector<uint8_t>> Encode(const Data& data) { return StreamEncoder(data).Run(); }

}  // namespace SaveFile
