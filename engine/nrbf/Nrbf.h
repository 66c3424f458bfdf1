#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

// Reader and writer for the MS-NRBF binary object stream: records in, records out.
// Nothing here knows what the objects mean; callers map classes and members themselves.
namespace eng::nrbf {

inline constexpr size_t MaxStreamSize = 16u << 20;
// Largest tick count a DateTime can hold (9999-12-31 23:59:59.9999999).
inline constexpr int64_t MaxDateTimeTicks = 3155378975999999999LL;

enum class PrimitiveType : uint8_t {
    Boolean = 1, Byte = 2, Char = 3, Decimal = 5, Double = 6, Int16 = 7, Int32 = 8, Int64 = 9,
    SByte = 10, Single = 11, TimeSpan = 12, DateTime = 13, UInt16 = 14, UInt32 = 15, UInt64 = 16,
};
std::string_view Name(PrimitiveType t);

// Length of the longest prefix of s[0, n) that is strict UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF); n when all of it is.
size_t Utf8Prefix(const uint8_t* s, size_t n);

enum class BinaryType : uint8_t {
    Primitive = 0, String = 1, Object = 2, SystemClass = 3, Class = 4,
    ObjectArray = 5, StringArray = 6, PrimitiveArray = 7,
};

// The declared type of a member or of an array's elements.
struct TypeInfo {
    BinaryType type = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Int32;  // Primitive, PrimitiveArray
    std::string className;                           // SystemClass, Class
    int32_t libraryId = 0;                           // Class

    static TypeInfo Of(BinaryType t) { TypeInfo i; i.type = t; return i; }
    static TypeInfo Prim(PrimitiveType p) { TypeInfo i; i.type = BinaryType::Primitive; i.primitive = p; return i; }
    static TypeInfo PrimArray(PrimitiveType p) { TypeInfo i; i.type = BinaryType::PrimitiveArray; i.primitive = p; return i; }
    static TypeInfo SystemClass(std::string name) { TypeInfo i; i.type = BinaryType::SystemClass; i.className = std::move(name); return i; }
    static TypeInfo Class(std::string name, int32_t library) {
        TypeInfo i; i.type = BinaryType::Class; i.className = std::move(name); i.libraryId = library; return i;
    }
    bool operator==(const TypeInfo&) const = default;
};

// One member value or array element: null, a primitive, or a reference to an object by id.
struct Value {
    enum class Kind : uint8_t { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::Int32;
    // Primitives keep their little-endian bit pattern (Char: the code point; DateTime: the raw
    // 64 bits with the kind in the top two; Decimal: an index into Graph::decimals).
    uint64_t bits = 0;
    int32_t ref = 0;

    static Value Null() { return {}; }
    static Value Ref(int32_t id) { Value v; v.kind = Kind::Reference; v.ref = id; return v; }
    static Value Prim(PrimitiveType t, uint64_t bits) { Value v; v.kind = Kind::Primitive; v.type = t; v.bits = bits; return v; }
    static Value Bool(bool b) { return Prim(PrimitiveType::Boolean, b ? 1 : 0); }
    static Value Int32(int32_t i) { return Prim(PrimitiveType::Int32, uint32_t(i)); }
    static Value UInt32(uint32_t u) { return Prim(PrimitiveType::UInt32, u); }
    static Value Int64(int64_t i) { return Prim(PrimitiveType::Int64, uint64_t(i)); }
    static Value Single(float f);
    static Value Double(double d);
    static Value DateTime(int64_t ticks) { return Prim(PrimitiveType::DateTime, uint64_t(ticks)); }

    bool IsNull() const { return kind == Kind::Null; }
    bool Is(PrimitiveType t) const { return kind == Kind::Primitive && type == t; }
    bool AsBool() const { return bits != 0; }
    int32_t AsInt32() const { return int32_t(uint32_t(bits)); }
    uint32_t AsUInt32() const { return uint32_t(bits); }
    int64_t AsInt64() const { return int64_t(bits); }
    float AsSingle() const;
    double AsDouble() const;
    int64_t DateTimeTicks() const { return int64_t(bits & 0x3FFFFFFFFFFFFFFFull); }
    bool operator==(const Value&) const = default;
};

struct Library {
    int32_t id = 0;
    std::string name;
};

struct ClassInfo {
    std::string name;
    bool system = false;        // a class of the platform library: no library id
    int32_t libraryId = 0;
    std::vector<std::string> memberNames;
    bool hasTypes = true;       // the record carried member types (…WithMembersAndTypes)
    std::vector<TypeInfo> memberTypes;
};

enum class ArrayRecord : uint8_t { SinglePrimitive, SingleObject, SingleString, Binary };
enum class BinaryArrayType : uint8_t {
    Single = 0, Jagged = 1, Rectangular = 2, SingleOffset = 3, JaggedOffset = 4, RectangularOffset = 5,
};

struct ArrayInfo {
    ArrayRecord record = ArrayRecord::SingleObject;
    BinaryArrayType shape = BinaryArrayType::Single;
    std::vector<int32_t> lengths;      // one per rank
    std::vector<int32_t> lowerBounds;  // empty unless an offset shape
    TypeInfo element;                  // SinglePrimitive: Primitive; SingleObject: Object; SingleString: String
};

struct Object {
    enum class Kind : uint8_t { Class, String, Array };
    Kind kind = Kind::Class;
    int32_t id = 0;
    uint32_t classIndex = 0;  // Class: index into Graph::classes
    std::string text;         // String
    uint32_t arrayIndex = 0;  // Array: index into Graph::arrays
    // Class: one per member; Array: the elements in order. Kept in the graph's arena.
    std::pmr::vector<Value> values;

    Object() = default;
    explicit Object(std::pmr::memory_resource* arena) : values(arena) {}
    // Written nested where it is first used rather than as a record of its own (value types).
    bool nested = false;
    size_t offset = 0;  // where its record began in the stream that was read
};

// Object ids to positions. Streams number their objects densely from 1 (value types from -1
// down), so ids near zero live in flat tables; any others in a hash map.
class IdIndex {
public:
    static constexpr uint32_t None = UINT32_MAX;
    void Clear() { pos_.clear(); neg_.clear(); other_.clear(); }
    uint32_t Get(int32_t id) const;
    // False when the id is already present.
    bool Insert(int32_t id, uint32_t value);
    void Reserve(size_t n) { pos_.reserve(n); }
private:
    static constexpr uint32_t Dense = 1u << 16;
    std::vector<uint32_t> pos_, neg_;
    std::unordered_map<int32_t, uint32_t> other_;
};

struct Graph {
    Graph() : arena_(std::make_unique<std::pmr::monotonic_buffer_resource>(16384)), objects(arena_.get()) {}
    Graph(Graph&&) = default;
    Graph& operator=(Graph&&) = default;

private:
    // Objects and their values live here and go in one piece with the graph; declared first so
    // that it outlives them.
    std::unique_ptr<std::pmr::monotonic_buffer_resource> arena_;

public:
    int32_t rootId = 0;
    std::vector<Library> libraries;
    std::vector<ClassInfo> classes;
    std::vector<ArrayInfo> arrays;
    std::pmr::vector<Object> objects;
    std::vector<std::string> decimals;

    std::pmr::memory_resource* arena() const { return arena_.get(); }
    // An empty object whose values live in this graph's arena.
    Object NewObject() const { return Object(arena_.get()); }

    const Object* Find(int32_t id) const;
    const ClassInfo& ClassOf(const Object& o) const { return classes[o.classIndex]; }
    const ArrayInfo& ArrayOf(const Object& o) const { return arrays[o.arrayIndex]; }
    const Library* FindLibrary(int32_t id) const;
    // Index of the member called `name` in a class object, or nothing.
    // `hint` is where the member usually is, tried first.
    std::optional<size_t> MemberIndex(const Object& o, std::string_view name, size_t hint = 0) const;
    void Reindex();

private:
    friend class Reader;
    IdIndex index_;
};

struct Error {
    size_t offset = 0;
    std::string message;  // what was expected there
    std::string ToString() const;
};

template <class T> class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error e) : v_(std::move(e)) {}
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    T* operator->() { return &value(); }
    const Error& error() const { return std::get<1>(v_); }
private:
    std::variant<T, Error> v_;
};

// Decodes one stream: header through message end, nothing after it. Every id and reference is
// checked; an error tells the byte offset and what was expected there.
Result<Graph> Read(std::span<const uint8_t> bytes);

// Encodes the objects reachable from the root the way the platform serializer lays them out:
// the root first, then referenced objects in the order they were first met; nested objects and
// the first use of each string in place; each class's metadata once, then by id. Ids are
// renumbered in that order. Fails only on a graph that does not hold together.
Result<std::vector<uint8_t>> Write(const Graph& graph);

// Builds a graph for Write with ids handed out in creation order.
class Builder {
public:
    int32_t AddLibrary(std::string name);
    uint32_t AddClass(ClassInfo info);
    int32_t AddObject(uint32_t classIndex, std::initializer_list<Value> values, bool nested = false);
    int32_t AddObject(uint32_t classIndex, const std::vector<Value>& values, bool nested = false);
    int32_t AddString(std::string text);
    int32_t AddPrimitiveArray(PrimitiveType element, const std::vector<Value>& values);
    // A single-rank array of class instances (or nulls): elements given as references.
    int32_t AddClassArray(TypeInfo element, const std::vector<Value>& values);
    void SetRoot(int32_t id) { graph_.rootId = id; }
    void Reserve(size_t objects) { graph_.objects.reserve(objects); }
    Graph& graph() { return graph_; }
    Graph Take();
private:
    int32_t NextId() { return ++lastId_; }
    template <class It> int32_t AddObjectFrom(uint32_t classIndex, It begin, It end, bool nested);
    Graph graph_;
    int32_t lastId_ = 0;
};

}  // namespace eng::nrbf
