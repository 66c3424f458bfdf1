// The save record and its mapping onto the object stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "core/Data.h"
#include "tests/nrbf/SaveCases.h"

using namespace eng::nrbf;

namespace {

// A file that can't be opened gives an empty vector and no failure here, so a wrong name or a
// missing fixture first shows in the checks of the caller.
std::vector<uint8_t> Fixture(const std::string& name) {
    std::ifstream f(std::string(QUORREL_TEST_DIR) + "/nrbf/fixtures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Encodes a record that is expected to be valid. A refusal is recorded as a non-fatal failure and
// gives an empty vector, because gtest's ASSERT macros can't be used in a function that returns a
// value. The calling test therefore carries on with zero bytes.
std::vector<uint8_t> Bytes(const SaveFile::Data& d) {
    auto b = SaveFile::Encode(d);
    EXPECT_TRUE(b.ok()) << b.error().ToString();
    return b.ok() ? *b : std::vector<uint8_t>{};
}

// Rewrites one member of the root of an encoded record, for layouts our writer never makes.
template <class F> std::vector<uint8_t> EditRoot(const SaveFile::Data& d, F edit) {
    // The record goes through the writer, is read back as an object graph, changed by `edit` and
    // written again. Names, types and values of a class object are parallel lists, so an edit that
    // adds or removes a member must do it at the same index in all three.
    auto g = Read(Bytes(d));
    EXPECT_TRUE(g.ok());
    Graph graph = std::move(*g);
    Object& root = graph.objects[0];
    EXPECT_EQ(root.id, graph.rootId);
    // The class layout is looked up through the object's index and passed by reference, so a
    // changed name or type lands in the graph itself and not in a copy. The values belong to the
    // root object alone.
    edit(graph, graph.classes[root.classIndex], root);
    auto w = Write(graph);
    EXPECT_TRUE(w.ok()) << w.error().ToString();
    return *w;
}

// Gives the position shared by memberNames, memberTypes and an object's values. For a name the
// class lacks the result is memberNames.size(), one past the last member, so callers have to pass
// a name that is there.
size_t IndexOf(const ClassInfo& c, std::string_view name) {
    return size_t(std::find(c.memberNames.begin(), c.memberNames.end(), name) - c.memberNames.begin());
}

// Two starting points that must not be mixed up: NewRecord gives level 1 and lists that are
// present, while a default-constructed Data has level 0 and lists that are absent. The flag
// dailyMissionReset differs too, false in the first and true in the second.
TEST(SaveRecord, NewRecordAndPlainRecordDefaults) {
    auto n = SaveFile::NewRecord();
    EXPECT_EQ(n->level, 1u);
    EXPECT_EQ(n->coins, 0u);
    EXPECT_EQ(n->lastloginTime, 0);
    EXPECT_EQ(*n->fragmentList, std::vector<int32_t>(7, 0));
    EXPECT_EQ(*n->rewardFragment, std::vector<int32_t>(7, 0));
    EXPECT_TRUE(n->unlockGame && n->unlockGame->empty());
    EXPECT_TRUE(n->mission && n->upgrade && n->achieve);
    ASSERT_TRUE(n->towerData);
    EXPECT_EQ(*n->towerData, TowerData{});
    EXPECT_FALSE(n->dailyMissionReset);
    EXPECT_TRUE(n->bgm && n->sfx && n->vibration && n->notification);

    SaveFile::Data plain;
    EXPECT_EQ(plain.level, 0u);
    EXPECT_TRUE(plain.dailyMissionReset && plain.notification);
    EXPECT_FALSE(plain.fragmentList || plain.unlockGame || plain.towerData);

    // The constructor is given no progress, so the count starts at 0 and both flags at false. An
    // upgrade and an achievement start at level 1 instead, and an upgrade has two zero amounts
    // from the start.
    MissionData m("d3", -1, 40, 7, MissionData::MissionType::Progress);
    EXPECT_EQ(m.current, 0u);
    EXPECT_FALSE(m.complete || m.collected);
    UpgradedData u("U2");
    EXPECT_EQ(u.level, 1);
    EXPECT_EQ(u.fragmentAmount, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(AchievementRecord("A1").level, 1);
}

TEST(SaveRecord, EveryCaseSurvivesARoundTripWithTheSameBytes) {
    for (auto name : {"new", "full", "capacity", "strings", "nulls", "older"}) {
        SCOPED_TRACE(name);
        auto d = savecases::Get(name);
        auto bytes = Bytes(*d);
        auto back = SaveFile::Decode(bytes);
        ASSERT_TRUE(back.ok()) << back.error().ToString();
        EXPECT_TRUE(**back == *d);
        // Equal records could still be laid out differently in the stream. Encoding the decoded
        // record again must therefore give the same bytes, and so must a deep copy, which shows
        // that the output depends on the content and not on how the record came about.
        EXPECT_EQ(Bytes(**back), bytes);
        EXPECT_EQ(Bytes(*SaveFile::DeepCopy(*d)), bytes);
    }
    // The limits are spot-checked against literal numbers, since a fault shared by the case and
    // its comparison would pass the loop above.
    auto full = SaveFile::Decode(Bytes(*savecases::Full()));
    ASSERT_TRUE(full.ok());
    const auto& m = *(*full)->mission;
    EXPECT_EQ(m[0]->gameId, -1);
    // 2147483648 is 2^31, one more than an Int32 can hold, and 4294967295 is the largest UInt32.
    // Passing either through a signed 32-bit number on the way would show up as a negative value
    // or a wrong one.
    EXPECT_EQ(m[0]->reward, 2147483648u);
    // The first four missions carry the enum values 0 to 3 in order, so a mix-up between two types
    // shows at its index.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m[size_t(i)]->missionType, MissionData::MissionType(i));
    EXPECT_EQ((*full)->totalTapCounts, 4294967295u);
    EXPECT_EQ((*full)->adsBonus, 2147483648u);
    EXPECT_EQ((*full)->adsTimer, 1.5f);
    EXPECT_EQ((*full)->towerData->towerList[49]->gameId, 23);
}

TEST(SaveRecord, EmptyNumberListsSurviveARoundTripBothWays) {
    // Empty, not missing: the writer and the reader copy no bytes for them (the sanitizer build
    // stopped at start-up on such a save).
    auto d = savecases::Get("new");
    // An empty vector may have a null data pointer, which copy routines such as memcpy don't allow
    // even for a length of zero. The has_value checks below tell an empty list from an absent one,
    // which a record can also hold.
    d->fragmentList = std::vector<int32_t>{};
    d->rewardFragment = std::vector<int32_t>{};
    auto bytes = Bytes(*d);
    ASSERT_FALSE(bytes.empty());
    auto back = SaveFile::Decode(bytes);
    ASSERT_TRUE(back.ok()) << back.error().ToString();
    ASSERT_TRUE((*back)->fragmentList.has_value());
    EXPECT_TRUE((*back)->fragmentList->empty());
    ASSERT_TRUE((*back)->rewardFragment.has_value());
    EXPECT_TRUE((*back)->rewardFragment->empty());
    EXPECT_EQ(Bytes(**back), bytes);
}

TEST(SaveRecord, ListsAreWrittenWithTheirLengthAndRoomToGrow) {
    auto g = Read(Bytes(*savecases::Full()));
    ASSERT_TRUE(g.ok());
    // 27 games in room for 32, as appending grows a list; _size 27.
    const Object& root = g->objects[0];
    // A list member holds just an object id. Find turns that id into the list object, whose own
    // first value is in turn a reference to the array of items.
    const Object* list = g->Find(root.values[IndexOf(g->ClassOf(root), "unlockGame")].ref);
    ASSERT_TRUE(list);
    EXPECT_EQ(g->ClassOf(*list).name,
              "System.Collections.Generic.List`1[[GameRecordData, Quorrel, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null]]");
    EXPECT_EQ(g->ClassOf(*list).memberNames, (std::vector<std::string>{"_items", "_size", "_version"}));
    // Values follow the order of memberNames, so index 0 is _items and index 1 is _size. A .NET
    // list grows by doubling, 4, 8, 16, 32, so 27 entries leave an array of 32 with five spare
    // slots at the end.
    EXPECT_EQ(list->values[1].AsInt32(), 27);
    EXPECT_EQ(g->Find(list->values[0].ref)->values.size(), 32u);
}

TEST(SaveRecord, ReadsAnyLibraryAndSkipsUnknownMembers) {
    auto bytes = EditRoot(*savecases::Full(), [](Graph& g, ClassInfo& c, Object& root) {
        // The assembly name differs between builds of a game, so the reader must accept the record
        // by its class name whatever library it is said to come from.
        g.libraries[0].name = "SomeOtherBuild, Version=3.1.0.0, Culture=neutral, PublicKeyToken=null";
        c.memberNames.push_back("favouriteColour");
        c.memberTypes.push_back(TypeInfo::Prim(PrimitiveType::Int64));
        root.values.push_back(Value::Int64(-7));
        // Inserting at index 3 moves the members behind it up by one, while the one above was
        // added at the end. The record still has to come out equal, so members must be matched by
        // name and not by position.
        c.memberNames.insert(c.memberNames.begin() + 3, "nickname");
        c.memberTypes.insert(c.memberTypes.begin() + 3, TypeInfo::Of(BinaryType::Object));
        root.values.insert(root.values.begin() + 3, Value::Null());
    });
    auto d = SaveFile::Decode(bytes);
    ASSERT_TRUE(d.ok()) << d.error().ToString();
    EXPECT_TRUE(**d == *savecases::Full());
}

TEST(SaveRecord, MissingOlderMembersAreEmptyButOthersAreRequired) {
    // The fixture lacks members that the reader lets be absent, and it must decode to the same
    // record as the Older case. The loop below covers the opposite: four members whose absence is
    // an error that names them.
    auto older = SaveFile::Decode(Fixture("older.mono"));
    ASSERT_TRUE(older.ok()) << older.error().ToString();
    EXPECT_TRUE(**older == *savecases::Older());

    for (auto member : {"coins", "lastloginTime", "unlockGame", "notification"}) {
        SCOPED_TRACE(member);
        auto bytes = EditRoot(*savecases::New(), [&](Graph&, ClassInfo& c, Object& root) {
            // The index is taken before the first erase, because IndexOf searches the very list of
            // names that is about to lose the entry.
            size_t i = IndexOf(c, member);
            c.memberNames.erase(c.memberNames.begin() + long(i));
            c.memberTypes.erase(c.memberTypes.begin() + long(i));
            root.values.erase(root.values.begin() + long(i));
        });
        auto d = SaveFile::Decode(bytes);
        ASSERT_FALSE(d.ok());
        EXPECT_NE(d.error().message.find(member), std::string::npos) << d.error().ToString();
    }
}

TEST(SaveRecord, AWrongMemberTypeIsRejected) {
    struct Case {
        const char* member;
        TypeInfo type;
        Value value;
    };
    // Type and value are replaced together, so the stream stays well formed and the fault is left
    // for the mapping to find. Some pairs have the same width: level as Int32 takes four bytes
    // just like UInt32, and Int64 takes eight like a DateTime, so the declared type has to be
    // compared and not the size.
    const Case cases[] = {
        {"level", TypeInfo::Prim(PrimitiveType::Int32), Value::Int32(1)},
        {"rewardExp", TypeInfo::Prim(PrimitiveType::UInt32), Value::UInt32(1)},
        {"totalTimeOut", TypeInfo::Prim(PrimitiveType::Single), Value::Single(1)},
        {"lastloginTime", TypeInfo::Prim(PrimitiveType::Int64), Value::Int64(0)},
        {"bgm", TypeInfo::Prim(PrimitiveType::Byte), Value::Prim(PrimitiveType::Byte, 1)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.member);
        auto bytes = EditRoot(*savecases::New(), [&](Graph&, ClassInfo& c, Object& root) {
            size_t i = IndexOf(c, k.member);
            c.memberTypes[i] = k.type;
            root.values[i] = k.value;
        });
        auto d = SaveFile::Decode(bytes);
        ASSERT_FALSE(d.ok());
        EXPECT_NE(d.error().message.find(k.member), std::string::npos) << d.error().ToString();
    }
    // A reference member pointing at the wrong kind of thing: the tower record at the root itself.
    auto cyclic = EditRoot(*savecases::New(), [](Graph& g, ClassInfo& c, Object& root) {
        // The reference leads to an existing object, so it resolves without trouble and only the
        // class of the target is wrong. The class has to be checked before its members are read,
        // and the error names the class that was wanted.
        root.values[IndexOf(c, "towerData")] = Value::Ref(g.rootId);
    });
    auto d = SaveFile::Decode(cyclic);
    ASSERT_FALSE(d.ok());
    EXPECT_NE(d.error().message.find("TowerSystem+TowerData"), std::string::npos) << d.error().ToString();
}

TEST(SaveRecord, BrokenListsAreRejected) {
    // Encoded once for the whole table; each case reads its own graph from these bytes, so edits
    // don't add up from one case to the next.
    auto base = Bytes(*savecases::Full());
    auto listOf = [](Graph& g, std::string_view member) -> Object& {
        const Object& root = g.objects[0];
        int32_t id = root.values[IndexOf(g.ClassOf(root), member)].ref;
        // Find hands out a const pointer, but the graph passed in is not const, so casting the
        // const away to edit the object is allowed by the language.
        return const_cast<Object&>(*g.Find(id));
    };
    struct Case {
        const char* what;
        std::function<void(Graph&)> edit;
        const char* expected;
    };
    const Case cases[] = {
        {"size beyond the items", [&](Graph& g) { listOf(g, "mission").values[1] = Value::Int32(33); }, "_size"},
        {"negative size", [&](Graph& g) { listOf(g, "mission").values[1] = Value::Int32(-1); }, "_size"},
        {"a null record within the size",
         [&](Graph& g) {
             Object& items = const_cast<Object&>(*g.Find(listOf(g, "unlockGame").values[0].ref));
             // Index 3 lies inside _size, where a null is an error. The message counts from zero
             // as well, so it says "element 3" for the fourth entry.
             items.values[3] = Value::Null();
         },
         "element 3"},
        {"a record of another class",
         [&](Graph& g) {
             Object& games = const_cast<Object&>(*g.Find(listOf(g, "unlockGame").values[0].ref));
             Object& missions = const_cast<Object&>(*g.Find(listOf(g, "mission").values[0].ref));
             // Copies the reference and not the object, so one mission record now stands in both
             // lists.
             games.values[0] = missions.values[0];
         },
         "GameRecordData"},
        {"a list of the wrong element type",
         [&](Graph& g) {
             const Object& root = g.objects[0];
             auto& vals = const_cast<Object&>(root).values;
             // Swaps two references to intact lists. Nothing inside either list is wrong, so the
             // class of the list itself must be compared with the one the member wants.
             std::swap(vals[IndexOf(g.ClassOf(root), "upgrade")], vals[IndexOf(g.ClassOf(root), "achieve")]);
         },
         "list of UpgradedData"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto g = Read(base);
        ASSERT_TRUE(g.ok());
        k.edit(*g);
        auto w = Write(*g);
        // The writer has to accept the edited graph, otherwise the case would test the stream
        // layer and not the mapping onto the save record.
        ASSERT_TRUE(w.ok());
        auto d = SaveFile::Decode(*w);
        ASSERT_FALSE(d.ok());
        EXPECT_NE(d.error().message.find(k.expected), std::string::npos) << d.error().ToString();
    }
}

// Each way the mapping can refuse a stream the reader took: the exact words, and the offset of
// the record where the fault sits (read back from the edited stream).
TEST(SaveRecord, EachMappingErrorSaysWhereAndWhatWasExpected) {
    const std::string gameList =
        "System.Collections.Generic.List`1[[GameRecordData, Quorrel, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null]]";
    // Returns the first match in stream order. It throws when there is none, which gtest reports
    // as a failure with that text, where a null or dangling reference would bring the test program
    // down.
    auto first = [](Graph& g, std::string_view className) -> Object& {
        for (Object& o : g.objects)
            if (o.kind == Object::Kind::Class && g.ClassOf(o).name == className) return o;
        throw std::runtime_error("no object of class " + std::string(className));
    };
    auto member = [](Graph& g, Object& o, std::string_view name) -> Value& { return o.values[IndexOf(g.ClassOf(o), name)]; };
    auto target = [](Graph& g, const Value& v) -> Object& { return const_cast<Object&>(*g.Find(v.ref)); };
    auto root = [](Graph& g) -> Object& { return const_cast<Object&>(*g.Find(g.rootId)); };
    struct Case {
        const char* what;
        std::function<void(Graph&)> edit;
        std::string expected;
        std::function<const Object&(Graph&)> at;  // in the edited stream
    };
    // The expected offset depends on the fault. A member that is missing, null, a wrong primitive,
    // or text and array mixed up is reported at the object that holds it. A reference to an object
    // of another class, or to an array with another element type, is reported at the object it
    // leads to.
    const Case cases[] = {
        {"a member missing",
         [&](Graph& g) {
             ClassInfo& c = g.classes[root(g).classIndex];
             // Found before the names are erased; the same index then serves all three parallel
             // lists.
             size_t i = IndexOf(c, "coins");
             c.memberNames.erase(c.memberNames.begin() + long(i));
             c.memberTypes.erase(c.memberTypes.begin() + long(i));
             root(g).values.erase(root(g).values.begin() + long(i));
         },
         "member coins in the SaveFile.Data record", root},
        {"a primitive of another type",
         [&](Graph& g) {
             g.classes[root(g).classIndex].memberTypes[IndexOf(g.ClassOf(root(g)), "level")] = TypeInfo::Prim(PrimitiveType::Int32);
             member(g, root(g), "level") = Value::Int32(3);
         },
         "member level of SaveFile.Data to be a UInt32", root},
        {"a value where a reference belongs",
         [&](Graph& g) {
             g.classes[root(g).classIndex].memberTypes[IndexOf(g.ClassOf(root(g)), "mission")] = TypeInfo::Prim(PrimitiveType::Int32);
             member(g, root(g), "mission") = Value::Int32(3);
         },
         "member mission of SaveFile.Data to be a reference", root},
        {"an array where text belongs",
         [&](Graph& g) { member(g, first(g, "MissionData"), "missionId") = member(g, root(g), "fragmentList"); },
         "member missionId of MissionData to be a String", [&](Graph& g) -> const Object& { return first(g, "MissionData"); }},
        {"text where an array belongs",
         [&](Graph& g) { member(g, root(g), "fragmentList") = member(g, first(g, "MissionData"), "missionId"); },
         "member fragmentList of SaveFile.Data to be an array of Int32", root},
        {"an array of another element type",
         [&](Graph& g) {
             // The declared element type and the stored values are changed together, so the array
             // is a valid Int64 array and just doesn't fit the member. The root still refers to
             // it, and the offset expected is that of the array.
             Object& a = target(g, member(g, root(g), "fragmentList"));
             g.arrays[a.arrayIndex].element = TypeInfo::Prim(PrimitiveType::Int64);
             for (Value& v : a.values) v = Value::Int64(v.AsInt32());
         },
         "member fragmentList of SaveFile.Data to be an array of Int32",
         [&](Graph& g) -> const Object& { return target(g, member(g, root(g), "fragmentList")); }},
        {"a list of another class",
         [&](Graph& g) { member(g, root(g), "mission") = member(g, root(g), "unlockGame"); },
         "member mission of SaveFile.Data to be a list of MissionData",
         [&](Graph& g) -> const Object& { return first(g, gameList); }},
        {"a list whose _items is no array",
         [&](Graph& g) { member(g, first(g, gameList), "_items") = member(g, first(g, "MissionData"), "missionId"); },
         "the _items of " + gameList + " to be an array", [&](Graph& g) -> const Object& { return first(g, gameList); }},
        {"a record of another class",
         [&](Graph& g) { member(g, root(g), "towerData") = member(g, root(g), "unlockGame"); },
         "member towerData of SaveFile.Data to be a TowerSystem+TowerData",
         [&](Graph& g) -> const Object& { return first(g, gameList); }},
        {"a record missing a member",
         [&](Graph& g) { g.classes[first(g, "TowerSystem+TowerData").classIndex].memberNames[6] = "floors"; },
         "member towerList in the TowerSystem+TowerData record",
         [&](Graph& g) -> const Object& { return first(g, "TowerSystem+TowerData"); }},
        {"no mission type",
         [&](Graph& g) { member(g, first(g, "MissionData"), "missionType") = Value::Null(); },
         "member missionType of MissionData to be a MissionData+MissionType",
         [&](Graph& g) -> const Object& { return first(g, "MissionData"); }},
        {"a mission type of another class",
         [&](Graph& g) { member(g, first(g, "MissionData"), "missionType") = member(g, root(g), "towerData"); },
         "member missionType of MissionData to be a MissionData+MissionType",
         [&](Graph& g) -> const Object& { return first(g, "TowerSystem+TowerData"); }},
        {"a mission type without its value",
         [&](Graph& g) { g.classes[first(g, "MissionData+MissionType").classIndex].memberNames[0] = "value"; },
         "member value__ in the MissionData+MissionType record",
         [&](Graph& g) -> const Object& { return first(g, "MissionData+MissionType"); }},
    };
    auto base = Bytes(*savecases::Full());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto g = Read(base);
        ASSERT_TRUE(g.ok());
        k.edit(*g);
        auto w = Write(*g);
        ASSERT_TRUE(w.ok()) << w.error().ToString();
        // The direct route gives no reason, just an empty result, so it is checked on its own: a
        // faulty stream must not be taken there while the general route refuses it.
        EXPECT_FALSE(SaveFile::DecodeDirect(*w));
        auto d = SaveFile::Decode(*w);
        ASSERT_FALSE(d.ok());
        // Compared as a whole, unlike the searches in the other tests, so rewording an error
        // message means changing this table too.
        EXPECT_EQ(d.error().message, k.expected);
        // Offsets in `g` come from the stream before the edit, and a changed member shifts what
        // follows it. The written bytes are read again so that `at` looks up the object where it
        // now lies.
        auto edited = Read(*w);
        ASSERT_TRUE(edited.ok());
        EXPECT_EQ(d.error().offset, k.at(*edited).offset) << d.error().ToString();
    }
}

TEST(SaveRecord, SharedArraysCannotMultiplyMemory) {
    // A thousand upgrades all pointing at one array of 100000 amounts: 4e8 bytes if copied.
    auto d = savecases::New();
    for (int i = 0; i < 1000; ++i) d->upgrade->push_back(std::make_shared<UpgradedData>("U1"));
    auto g = Read(Bytes(*d));
    ASSERT_TRUE(g.ok());
    // Zero means that no array has been picked yet. The first upgrade met supplies its own array,
    // and the upgrades after it are pointed at that one.
    int32_t shared = 0;
    for (Object& o : g->objects) {
        if (o.kind != Object::Kind::Class || g->ClassOf(o).name != "UpgradedData") continue;
        size_t i = *g->MemberIndex(o, "fragmentAmount");
        if (!shared) {
            shared = o.values[i].ref;
            Object& a = const_cast<Object&>(*g->Find(shared));
            // The values and the declared length of the array have to agree, so both are set to
            // 100000.
            a.values.assign(100000, Value::Int32(1));
            g->arrays[a.arrayIndex].lengths = {100000};
        }
        o.values[i] = Value::Ref(shared);
    }
    auto w = Write(*g);
    ASSERT_TRUE(w.ok());
    auto r = SaveFile::Decode(*w);
    ASSERT_FALSE(r.ok());
    // The stream stores the array once, about 400000 bytes, but copying it into 1000 upgrades
    // would take 1000 x 100000 x 4 bytes. The reader must hold the total it copies against the
    // size of the stream, since a check on one array alone would pass.
    EXPECT_NE(r.error().message.find("no larger than the stream"), std::string::npos) << r.error().ToString();
}

TEST(SaveRecord, TicksKeepTheirRangeAndKind) {
    auto d = savecases::New();
    d->lastloginTime = MaxDateTimeTicks;
    auto back = SaveFile::Decode(Bytes(*d));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ((*back)->lastloginTime, MaxDateTimeTicks);
    // A kind in the top bits is not part of the tick count.
    auto utc = EditRoot(*savecases::New(), [](Graph&, ClassInfo& c, Object& root) {
        // A DateTime keeps its kind in the top two bits and the ticks in the lower 62. Setting bit
        // 62 marks it as UTC, and the reader has to mask that off to get 12345.
        root.values[IndexOf(c, "lastloginTime")] = Value::DateTime(int64_t((1ull << 62) | 12345));
    });
    auto u = SaveFile::Decode(utc);
    ASSERT_TRUE(u.ok());
    EXPECT_EQ((*u)->lastloginTime, 12345);

    // One step outside the range at either end must be refused on writing, since a negative or too
    // large count would spill into the kind bits or name no valid date.
    d->lastloginTime = -1;
    EXPECT_FALSE(SaveFile::Encode(*d).ok());
    d->lastloginTime = MaxDateTimeTicks + 1;
    EXPECT_FALSE(SaveFile::Encode(*d).ok());
    // Puts the ticks back in range first, so that the null mission is the one remaining reason for
    // the refusal.
    d->lastloginTime = 0;
    d->mission->push_back(nullptr);
    EXPECT_FALSE(SaveFile::Encode(*d).ok());
}

TEST(SaveRecord, RootMustBeTheSaveRecord) {
    Builder b;
    // A lone string is a valid root for the stream, and the write succeeds, so the refusal has to
    // come from the check that the root is a SaveFile.Data object.
    b.SetRoot(b.AddString("not a save"));
    auto w = Write(b.Take());
    ASSERT_TRUE(w.ok());
    auto d = SaveFile::Decode(*w);
    ASSERT_FALSE(d.ok());
    EXPECT_NE(d.error().message.find("SaveFile.Data"), std::string::npos);
}

}  // namespace
