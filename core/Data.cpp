#include "core/Data.h"

#include <bit>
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

eng::nrbf::Result<std::shared_ptr<Data>> Decode(std::span<const uint8_t> bytes) {
    auto graph = eng::nrbf::Read(bytes);
    if (!graph) return graph.error();
    Decoder d(*graph, bytes.size());
    auto data = d.Root();
    if (!data) return *d.error;
    return data;
}

eng::nrbf::Result<std::vector<uint8_t>> Encode(const Data& data) {
    Encoder e;
    Graph g = e.Build(data);
    if (e.error) return *e.error;
    return eng::nrbf::Write(g);
}

}  // namespace SaveFile
