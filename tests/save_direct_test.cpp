// The direct save route (Encode's writer, Decode's reader) against the general object graph
// route: the same bytes, the same records, and nothing accepted that the general route refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "core/Data.h"
#include "tests/nrbf/MoreCases.h"

using namespace eng::nrbf;

namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, which then fails in the decoding checks.
std::vector<uint8_t> Fixture(const std::string& name) {
    std::ifstream f(std::string(QUORREL_TEST_DIR) + "/nrbf/fixtures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

using T = MissionData::MissionType;

TEST(SaveDirect, WritesTheGraphWritersBytesAndReadsThemStraightBack) {
    for (const auto& [name, d] : savecases::AllCases()) {
        SCOPED_TRACE(name);
        auto direct = SaveFile::Encode(*d);
        auto graph = SaveFile::EncodeGraph(*d);
        ASSERT_TRUE(direct.ok()) << direct.error().ToString();
        ASSERT_TRUE(graph.ok()) << graph.error().ToString();
        EXPECT_TRUE(*direct == *graph);
        // The direct reader answers with a record or with nothing and carries no error text, so
        // the message has to be supplied here.
        auto fast = SaveFile::DecodeDirect(*direct);
        ASSERT_TRUE(fast) << "the direct route declined a stream of our own";
        EXPECT_TRUE(*fast == *d);
        auto general = SaveFile::DecodeGraph(*direct);
        ASSERT_TRUE(general.ok()) << general.error().ToString();
        EXPECT_TRUE(**general == *d);
    }
}

// Records far longer than a played one are written through a buffer kept from one save to the
// next; one after another, larger and smaller, each must come out whole and alone.
TEST(SaveDirect, LongRecordsOneAfterAnotherGiveTheGraphWritersBytes) {
    // The first copy is the full case itself, and each further one adds 30 missions and 50 tower
    // entries: 200 copies add 5970 and 9950.
    auto longRecord = [](int copies, uint32_t coins) {
        auto d = savecases::Full();
        d->coins = coins;
        for (int k = 1; k < copies; ++k) {
            for (size_t i = 0; i < 30; ++i) {
                auto m = std::make_shared<MissionData>(*(*d->mission)[i]);
                m->missionId = "m" + std::to_string(k) + "-" + std::to_string(i);
                d->mission->push_back(m);
            }
            for (size_t i = 0; i < 50; ++i)
                d->towerData->towerList.push_back(std::make_shared<TowerContain>(*d->towerData->towerList[i]));
        }
        return d;
    };
    // The sizes go down as well as up, so bytes left in the buffer from a longer record would show
    // in the next one. The differing coins keep one record from passing for another.
    for (const auto& [copies, coins] : std::vector<std::pair<int, uint32_t>>{{100, 1}, {1, 2}, {60, 3}, {200, 4}, {100, 5}}) {
        SCOPED_TRACE(copies);
        auto d = longRecord(copies, coins);
        auto direct = SaveFile::Encode(*d);
        auto graph = SaveFile::EncodeGraph(*d);
        ASSERT_TRUE(direct.ok()) << direct.error().ToString();
        ASSERT_TRUE(graph.ok()) << graph.error().ToString();
        EXPECT_TRUE(*direct == *graph);
        auto back = SaveFile::DecodeDirect(*direct);
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == *d);
    }
}

TEST(SaveDirect, TakesThePlatformsFilesOfThisLayoutAndLeavesOlderOnes) {
    for (std::string name : {"full.mono", "strings.mono"}) {
        SCOPED_TRACE(name);
        auto bytes = Fixture(name);
        auto fast = SaveFile::DecodeDirect(bytes);
        auto general = SaveFile::DecodeGraph(bytes);
        ASSERT_TRUE(fast);
        ASSERT_TRUE(general.ok()) << general.error().ToString();
        EXPECT_TRUE(*fast == **general);
    }
    auto older = Fixture("older.mono");
    EXPECT_FALSE(SaveFile::DecodeDirect(older));
    auto d = SaveFile::Decode(older);
    ASSERT_TRUE(d.ok()) << d.error().ToString();
    EXPECT_TRUE(**d == *savecases::Older());
}

// Whatever the direct route accepts, the general route accepts as the same record (what it
// declines, Decode hands to the general route).
void ExpectAgreement(const std::vector<uint8_t>& bytes, size_t& accepted) {
    // Declining is no failure, so the check runs one way only. `accepted` lets the caller see that
    // the comparison really took place. The ASSERT below leaves only this helper, and the caller's
    // loop goes on.
    auto fast = SaveFile::DecodeDirect(bytes);
    if (!fast) return;
    ++accepted;
    auto general = SaveFile::DecodeGraph(bytes);
    ASSERT_TRUE(general.ok()) << "the direct route took what the general route refuses: " << general.error().ToString();
    EXPECT_TRUE(*fast == **general);
}

TEST(SaveDirect, AgreesWithTheGeneralRouteOnDamagedStreams) {
    // One game and one tower entry are added so that these record types are in the stream and get
    // damaged too.
    auto d = savecases::Strings();
    d->unlockGame->push_back(std::make_shared<GameRecordData>(5));
    d->towerData->towerList.push_back(std::make_shared<TowerContain>(5, 2));
    auto base = *SaveFile::Encode(*d);
    size_t accepted = 0, streams = 0;
    for (size_t i = 0; i < base.size(); ++i) {
        // 0x01 and 0x80 flip the lowest and highest bit, while 0xFF overwrites the byte: 0x41
        // becomes 0x40, 0xC1 and 0xFF in turn.
        for (uint8_t edit : {0x01, 0x80, 0xFF}) {
            auto bytes = base;
            bytes[i] = edit == 0xFF ? 0xFF : uint8_t(bytes[i] ^ edit);
            SCOPED_TRACE(testing::Message() << "byte " << i << " edit " << int(edit));
            ExpectAgreement(bytes, accepted);
            ++streams;
        }
        // Cuts the stream to its first i bytes, from empty up to one byte short of whole.
        ExpectAgreement(std::vector<uint8_t>(base.begin(), base.begin() + long(i)), accepted);
        ++streams;
    }
    auto longer = base;
    longer.push_back(0);
    ExpectAgreement(longer, accepted);
    // Changed values still take the direct route; damaged structure never does.
    EXPECT_GT(accepted, base.size() / 5);
    // Each byte gives four streams, three edits and one cut. For 1000 bytes that makes 4000, so
    // the accepted count must lie between 201 and 1999.
    EXPECT_LT(accepted, streams / 2);
}

// Rewrites an encoded record through the graph, for layouts our writer never makes.
std::vector<uint8_t> Edited(const SaveFile::Data& d, const std::function<void(Graph&)>& edit) {
    // EXPECT is used because ASSERT cannot return from a function with a result. If writing fails,
    // the caller gets an empty vector.
    auto g = Read(*SaveFile::Encode(d));
    EXPECT_TRUE(g.ok());
    edit(*g);
    auto w = Write(*g);
    EXPECT_TRUE(w.ok()) << w.error().ToString();
    return w.ok() ? *w : std::vector<uint8_t>{};
}

// The reference points into g.objects, so it holds only while that list does not grow. A missing
// class throws, which fails the test.
Object& FirstOf(Graph& g, std::string_view className) {
    for (Object& o : g.objects)
        if (o.kind == Object::Kind::Class && g.ClassOf(o).name == className) return o;
    throw std::runtime_error("no such object");
}

TEST(SaveDirect, LeavesSharingAndOversizedClaimsToTheGeneralRoute) {
    // Two upgrades sharing one array: valid, read by the general route as two equal arrays.
    auto two = savecases::New();
    two->upgrade->push_back(std::make_shared<UpgradedData>("U1"));
    two->upgrade->push_back(std::make_shared<UpgradedData>("U2"));
    auto shared = Edited(*two, [](Graph& g) {
        std::vector<Object*> ups;
        for (Object& o : g.objects)
            if (o.kind == Object::Kind::Class && g.ClassOf(o).name == "UpgradedData") ups.push_back(&o);
        ASSERT_EQ(ups.size(), 2u);
        // values[2] refers to the counter array. Both records now name the same one, and as two
        // fresh records hold equal counters, the decoded result must still equal `two`.
        ups[1]->values[2] = ups[0]->values[2];
    });
    EXPECT_FALSE(SaveFile::DecodeDirect(shared));
    auto d = SaveFile::Decode(shared);
    ASSERT_TRUE(d.ok()) << d.error().ToString();
    EXPECT_TRUE(**d == *two);

    // One long text referred to by many records: each use counts against the stream's size.
    auto many = savecases::New();
    // With the 100 awards below, the text is used 101 times: 6,060,000 characters once expanded,
    // though the stream need hold it only once.
    many->mission->push_back(std::make_shared<MissionData>(std::string(60000, 't'), 1, 1, 1, T::Daily));
    for (int i = 0; i < 100; ++i) many->achieve->push_back(std::make_shared<AchievementRecord>(std::string(60000, 't')));
    auto bytes = *SaveFile::Encode(*many);
    EXPECT_FALSE(SaveFile::DecodeDirect(bytes));
    auto r = SaveFile::Decode(bytes);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message.find("no larger than the stream"), std::string::npos) << r.error().ToString();

    // A list's _items claiming far more room than the stream could fill with nulls.
    auto room = savecases::New();
    room->unlockGame->push_back(std::make_shared<GameRecordData>(1));
    auto wide = Edited(*room, [](Graph& g) {
        Object& list = FirstOf(g, "System.Collections.Generic.List`1[[GameRecordData, Quorrel, Version=1.0.0.0, "
                                  "Culture=neutral, PublicKeyToken=null]]");
        Object& items = const_cast<Object&>(*g.Find(list.values[0].ref));
        // The values and the declared length grow together, so that the array agrees with itself
        // and the writer accepts it.
        items.values.resize(200000);
        g.arrays[items.arrayIndex].lengths = {200000};
    });
    EXPECT_FALSE(SaveFile::DecodeDirect(wide));
    auto w = SaveFile::Decode(wide);
    ASSERT_FALSE(w.ok());
    EXPECT_NE(w.error().message.find("no larger than the rest of the stream"), std::string::npos) << w.error().ToString();
}

TEST(SaveDirect, RefusesWhatTheGraphWriterRefusesWithTheSameWords) {
    // The values tried include ticks just outside both ends of the range. The fourth edit breaks
    // two lists at once, so both writers must also agree on which fault they report first.
    const std::function<void(SaveFile::Data&)> edits[] = {
        [](SaveFile::Data& d) { d.lastloginTime = -1; },
        [](SaveFile::Data& d) { d.lastloginTime = MaxDateTimeTicks + 1; },
        [](SaveFile::Data& d) { (*d.unlockGame)[3] = nullptr; },
        [](SaveFile::Data& d) { (*d.achieve)[5] = nullptr; (*d.mission)[2] = nullptr; },
        [](SaveFile::Data& d) { d.towerData->towerList[49] = nullptr; },
    };
    for (const auto& edit : edits) {
        // Each edit starts from a new record, so that no earlier damage decides the message.
        auto d = savecases::Full();
        edit(*d);
        auto direct = SaveFile::Encode(*d);
        auto graph = SaveFile::EncodeGraph(*d);
        ASSERT_FALSE(direct.ok());
        ASSERT_FALSE(graph.ok());
        EXPECT_EQ(direct.error().message, graph.error().message);
        EXPECT_EQ(direct.error().offset, graph.error().offset);
    }
}

}  // namespace
