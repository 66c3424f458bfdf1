// The object stream reader and writer on their own: hostile input, ids and references, layout.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/nrbf/Nrbf.h"

using namespace eng::nrbf;

namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
    std::ifstream f(std::string(QUORREL_TEST_DIR) + "/nrbf/fixtures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Hand-made streams, byte by byte.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) { b.push_back(v); return *this; }
    Bytes& i32(int32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
        return *this;
    }
    Bytes& str(std::string_view s) {
        uint32_t n = uint32_t(s.size());
        while (n >= 0x80) { b.push_back(uint8_t(n | 0x80)); n >>= 7; }
        b.push_back(uint8_t(n));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    Bytes& end() { return u8(11); }
    // A system class "C" with one Int32 member "v".
    Bytes& intClass(int32_t id, int32_t v) { return u8(4).i32(id).str("C").i32(1).str("v").u8(0).u8(8).i32(v); }
};

Result<Graph> ReadBytes(const Bytes& s) { return Read(s.b); }

void ExpectError(const Bytes& s, std::string_view needle) {
    auto g = ReadBytes(s);
    ASSERT_FALSE(g.ok()) << "expected an error mentioning: " << needle;
    EXPECT_NE(g.error().message.find(needle), std::string::npos) << g.error().ToString();
    EXPECT_LE(g.error().offset, s.b.size());
}

// Read, write, read again: the second graph must write the same bytes as the first.
void ExpectStableRewrite(const std::vector<uint8_t>& bytes) {
    auto g = Read(bytes);
    ASSERT_TRUE(g.ok()) << g.error().ToString();
    auto w1 = Write(*g);
    ASSERT_TRUE(w1.ok()) << w1.error().ToString();
    auto g2 = Read(*w1);
    ASSERT_TRUE(g2.ok()) << g2.error().ToString();
    auto w2 = Write(*g2);
    ASSERT_TRUE(w2.ok());
    EXPECT_TRUE(*w1 == *w2);
}

TEST(NrbfReader, ReadsThePlatformsFileAndWritesItBackUnchanged) {
    for (std::string name : {"full.mono", "older.mono"}) {
        auto bytes = Fixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        auto g = Read(bytes);
        ASSERT_TRUE(g.ok()) << g.error().ToString();
        const Object* root = g->Find(g->rootId);
        ASSERT_TRUE(root);
        EXPECT_EQ(g->ClassOf(*root).name, "SaveFile.Data");
        auto w = Write(*g);
        ASSERT_TRUE(w.ok());
        EXPECT_TRUE(*w == bytes) << name;
    }
}

TEST(NrbfReader, EveryPrefixOfARealFileIsACleanError) {
    auto bytes = Fixture("full.mono");
    ASSERT_GT(bytes.size(), 1000u);
    for (size_t n = 0; n < bytes.size(); ++n) {
        auto g = Read(std::span(bytes.data(), n));
        ASSERT_FALSE(g.ok()) << "prefix " << n;
        ASSERT_LE(g.error().offset, n) << g.error().ToString();
        ASSERT_FALSE(g.error().message.empty());
    }
}

size_t Find(const std::vector<uint8_t>& b, std::string_view s, size_t from = 0) {
    auto it = std::search(b.begin() + long(from), b.end(), s.begin(), s.end());
    return it == b.end() ? std::string::npos : size_t(it - b.begin());
}

TEST(NrbfReader, SingleByteCorruptionsAreCleanErrors) {
    const auto good = Fixture("full.mono");
    size_t lib = Find(good, "Quorrel, Version");
    size_t levelName = Find(good, "SaveFile.Data") + 13;  // the member count follows the class name
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        const char* expected;
    };
    const Case cases[] = {
        {"header record type", 0, 0x05, "stream header"},
        {"root id zeroed", 1, 0x00, "root id"},
        {"major version", 9, 0x02, "format version"},
        {"library record type", lib - 6, 0x2A, "record type 42"},
        {"library name length beyond the end", lib - 1, 0xFF, "bytes of text"},
        {"root member count", levelName + 3, 0x7F, "member count"},
        {"invalid UTF-8 in the library name", lib + 2, 0xC3, "UTF-8"},
        {"the message end", good.size() - 1, 0x0C, "the end of the stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.at, good.size());
        auto bad = good;
        bad[c.at] = c.value;
        auto g = Read(bad);
        ASSERT_FALSE(g.ok());
        EXPECT_NE(g.error().message.find(c.expected), std::string::npos) << g.error().ToString();
    }

    // Every position of a smaller real file, a few values each: never a crash, and errors point
    // inside the file.
    const auto small = Fixture("older.mono");
    ASSERT_FALSE(small.empty());
    size_t errors = 0;
    for (size_t i = 0; i < small.size(); ++i) {
        for (uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(small[i] ^ 0x01), uint8_t(small[i] ^ 0x80)}) {
            if (v == small[i]) continue;
            auto bad = small;
            bad[i] = v;
            auto g = Read(bad);
            if (!g.ok()) {
                ++errors;
                ASSERT_LE(g.error().offset, bad.size());
            } else {
                ASSERT_TRUE(Write(*g).ok());
            }
        }
    }
    EXPECT_GT(errors, small.size());  // most damage is caught by the reader alone
}

TEST(NrbfReader, IdsAndReferencesAreChecked) {
    // A duplicate object id.
    ExpectError(Bytes().header().intClass(1, 5).intClass(1, 6).end(), "new object id");
    // A reference to nothing.
    ExpectError(Bytes().header().u8(16).i32(1).i32(1).u8(9).i32(7).end(), "reference to an object");
    // A zero id.
    ExpectError(Bytes().header().u8(16).i32(1).i32(1).u8(9).i32(0).end(), "non-zero id");
    // Metadata by an id that never was a class.
    ExpectError(Bytes().header().u8(1).i32(1).i32(99).end(), "earlier class record");
    // A class of an unknown library.
    ExpectError(Bytes().header().u8(5).i32(1).str("X").i32(0).i32(3).end(), "library");
    // The same library twice.
    ExpectError(Bytes().header().u8(12).i32(2).str("L").u8(12).i32(2).str("L").intClass(1, 0).end(), "new library id");
    // A root that is not in the stream.
    ExpectError(Bytes().header(5).intClass(1, 0).end(), "root id");
}

TEST(NrbfReader, ForwardReferencesCyclesAndReusedMetadataResolve) {
    // Metadata by id must follow the class record it names.
    Bytes s;
    s.header().u8(16).i32(1).i32(1).u8(1).i32(-3).i32(2);
    Bytes t;
    t.header().u8(16).i32(1).i32(2).u8(9).i32(2).u8(9).i32(3)
        .u8(3).i32(2).str("Node").i32(1).str("next").i32(7)  // untyped class: value is a record
        .u8(9).i32(1)                                          // next -> the root: a cycle
        .u8(1).i32(3).i32(2).u8(10)                            // same class by id, next = null
        .u8(12).i32(7).str("Lib, Version=1.0.0.0")             // its library comes after: allowed
        .end();
    auto g = ReadBytes(t);
    ASSERT_TRUE(g.ok()) << g.error().ToString();
    const Object* n2 = g->Find(2);
    const Object* n3 = g->Find(3);
    ASSERT_TRUE(n2 && n3);
    EXPECT_EQ(n2->values[0], Value::Ref(1));
    EXPECT_EQ(n3->classIndex, n2->classIndex);
    EXPECT_TRUE(n3->values[0].IsNull());
    ExpectStableRewrite(t.b);
    ExpectError(s.end(), "earlier class record");
}

TEST(NrbfReader, ClaimedSizesNeverOutrunTheBytes) {
    // Lengths far beyond the stream: refused before anything is allocated for them.
    ExpectError(Bytes().header().u8(15).i32(1).i32(0x7FFFFFFF).u8(8).end(), "array elements");
    ExpectError(Bytes().header().u8(16).i32(1).i32(0x7FFFFFFF).end(), "no larger than the rest");
    ExpectError(Bytes().header().u8(4).i32(1).str("C").i32(0x7FFFFFFF).end(), "member count");
    ExpectError(Bytes().header().u8(6).i32(1).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x7F).end(), "bytes of text");
    ExpectError(Bytes().header().u8(15).i32(1).i32(-1).u8(8).end(), "not negative");
    // Rank-3 lengths whose product overflows 32 bits.
    ExpectError(Bytes().header().u8(7).i32(1).u8(2).i32(3).i32(0x10000).i32(0x10000).i32(0x10000).u8(2).end(), "product");
    // A run of nulls longer than the array, and one outside any array.
    ExpectError(Bytes().header().u8(16).i32(1).i32(2).u8(13).u8(3).end(), "null count");
    ExpectError(Bytes().header().u8(3).i32(1).str("N").i32(1).str("a").i32(2).u8(13).u8(1).u8(12).i32(2).str("L").end(),
                "run of nulls");
    // More than the 16 MiB a save may hold.
    std::vector<uint8_t> huge(MaxStreamSize + 1, 0);
    auto g = Read(huge);
    ASSERT_FALSE(g.ok());
    EXPECT_EQ(g.error().offset, MaxStreamSize);
}

TEST(NrbfReader, DeepNestingNeedsNoRecursion) {
    // 200000 arrays, each holding the next inline: depth bounded only by the input.
    const int depth = 200000;
    Bytes s;
    s.header();
    for (int i = 1; i <= depth; ++i) s.u8(16).i32(i).i32(1);
    s.u8(10).end();
    auto g = ReadBytes(s);
    ASSERT_TRUE(g.ok()) << g.error().ToString();
    EXPECT_EQ(g->objects.size(), size_t(depth));
    auto w = Write(*g);
    ASSERT_TRUE(w.ok());
    // The inner arrays were written where they were met, so the layout comes back the same.
    EXPECT_TRUE(*w == s.b);
}

TEST(NrbfReader, ValuesAreValidated) {
    auto boolClass = [](uint8_t v) {
        return Bytes().header().u8(4).i32(1).str("B").i32(1).str("b").u8(0).u8(1).u8(v).end();
    };
    EXPECT_TRUE(ReadBytes(boolClass(1)).ok());
    ExpectError(boolClass(2), "Boolean");
    auto dateClass = [](uint64_t raw) {
        Bytes s;
        s.header().u8(4).i32(1).str("D").i32(1).str("t").u8(0).u8(13);
        for (int k = 0; k < 8; ++k) s.u8(uint8_t(raw >> (8 * k)));
        return s.end();
    };
    auto ok = ReadBytes(dateClass(uint64_t(MaxDateTimeTicks) | (1ull << 62)));  // kind Utc
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->objects[0].values[0].DateTimeTicks(), MaxDateTimeTicks);
    ExpectError(dateClass(uint64_t(MaxDateTimeTicks) + 1), "DateTime");
    ExpectError(Bytes().header().u8(6).i32(1).str("\xED\xA0\x80").end(), "UTF-8");  // a surrogate
    ExpectError(Bytes().header().u8(6).i32(1).str("\xC0\xAF").end(), "UTF-8");      // overlong
    ExpectError(Bytes().header().u8(15).i32(1).i32(1).u8(18).end(), "primitive type code");
    ExpectError(Bytes().header().intClass(1, 0).end().u8(0), "end of the stream after");
    ExpectError(Bytes().header().u8(21).end(), "record type 21");
}

TEST(NrbfReader, ReadsEveryRecordKindARealStreamUses) {
    Bytes s;
    s.header()
        .u8(12).i32(2).str("Lib")
        // ClassWithMembersAndTypes: s String, o Object, a StringArray, m PrimitiveArray Int16, r Class
        .u8(5).i32(1).str("Root").i32(5).str("s").str("o").str("a").str("m").str("r")
        .u8(1).u8(2).u8(6).u8(7).u8(4).u8(7).str("Other").i32(2).i32(2)
        .u8(6).i32(3).str("hello")                  // s: inline string
        .u8(8).u8(6).i32(0).i32(0x40090000)          // o: inline Double 3.125
        .u8(9).i32(4)                                // a: forward reference
        .u8(9).i32(5)                                // m
        .u8(9).i32(6)                                // r
        .u8(17).i32(4).i32(3).u8(9).i32(3).u8(10).u8(6).i32(7).str("x")  // ArraySingleString
        .u8(15).i32(5).i32(2).u8(7).u8(0xFE).u8(0xFF).u8(0x05).u8(0x00)  // Int16 -2, 5
        .u8(3).i32(6).str("Other").i32(2).str("c").str("d").i32(2)       // ClassWithMembers
        .u8(8).u8(3).u8(0xC3).u8(0xA9)                                   // Char é
        .u8(8).u8(5).str("-12.50")                                       // Decimal
        .u8(7).i32(8).u8(2).i32(2).i32(2).i32(2).u8(0).u8(8)             // unreferenced 2x2 Int32
        .i32(1).i32(2).i32(3).i32(4)
        .end();
    auto g = ReadBytes(s);
    ASSERT_TRUE(g.ok()) << g.error().ToString();
    const Object* root = g->Find(1);
    ASSERT_TRUE(root);
    EXPECT_EQ(g->Find(root->values[0].ref)->text, "hello");
    EXPECT_EQ(root->values[1].AsDouble(), 3.125);
    const Object* arr = g->Find(4);
    ASSERT_EQ(arr->values.size(), 3u);
    EXPECT_EQ(arr->values[0], Value::Ref(3));  // the same string again
    EXPECT_TRUE(arr->values[1].IsNull());
    EXPECT_EQ(int16_t(g->Find(5)->values[0].bits), -2);
    const Object* other = g->Find(6);
    EXPECT_EQ(other->values[0].bits, 0xE9u);
    EXPECT_EQ(g->decimals[other->values[1].bits], "-12.50");
    EXPECT_EQ(g->ArrayOf(*g->Find(8)).lengths, (std::vector<int32_t>{2, 2}));
    ExpectStableRewrite(s.b);
}

TEST(NrbfWriter, LaysOutLikeThePlatform) {
    Builder b;
    int32_t lib = b.AddLibrary("Lib");
    ClassInfo c;
    c.name = "Node";
    c.libraryId = lib;
    c.memberNames = {"text", "items", "kind"};
    c.memberTypes = {TypeInfo::Of(BinaryType::String), TypeInfo::Class("Node[]", lib), TypeInfo::Class("Kind", lib)};
    uint32_t node = b.AddClass(c);
    ClassInfo k;
    k.name = "Kind";
    k.libraryId = lib;
    k.memberNames = {"value__"};
    k.memberTypes = {TypeInfo::Prim(PrimitiveType::Int32)};
    uint32_t kind = b.AddClass(k);
    int32_t word = b.AddString("same");
    int32_t k1 = b.AddObject(kind, {Value::Int32(2)}, true);
    int32_t k2 = b.AddObject(kind, {Value::Int32(3)}, true);
    int32_t leaf = b.AddObject(node, {Value::Ref(word), Value::Null(), Value::Ref(k2)});
    std::vector<Value> items(300);
    items[0] = Value::Ref(leaf);
    int32_t array = b.AddClassArray(TypeInfo::Class("Node", lib), items);
    int32_t root = b.AddObject(node, {Value::Ref(word), Value::Ref(array), Value::Ref(k1)});
    b.SetRoot(root);
    auto w = Write(b.Take());
    ASSERT_TRUE(w.ok()) << w.error().ToString();

    Bytes e;
    e.header()
        .u8(12).i32(2).str("Lib")
        .u8(5).i32(1).str("Node").i32(3).str("text").str("items").str("kind").u8(1).u8(4).u8(4)
        .str("Node[]").i32(2).str("Kind").i32(2).i32(2)
        .u8(6).i32(3).str("same")        // the string in place, at first use
        .u8(9).i32(4)                    // the array later
        .u8(5).i32(-5).str("Kind").i32(1).str("value__").u8(0).u8(8).i32(2).i32(2)  // value type in place
        .u8(7).i32(4).u8(0).i32(1).i32(300).u8(4).str("Node").i32(2)
        .u8(9).i32(6).u8(14).i32(299)    // a long run of nulls
        .u8(1).i32(6).i32(1)             // metadata by id
        .u8(9).i32(3).u8(10)             // the string again by reference; a lone null
        .u8(1).i32(-7).i32(-5).i32(3)
        .end();
    EXPECT_TRUE(*w == e.b);
    ExpectStableRewrite(*w);
}

}  // namespace
