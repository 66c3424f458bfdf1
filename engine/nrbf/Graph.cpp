/*
 * Builds an in-memory object graph and looks things up in it by id or member name. Builder appends
 * libraries, classes, arrays and objects to the tables of one Graph and hands back ids or table
 * positions, which later calls use to refer to earlier entries. Take then indexes the objects and
 * moves the finished graph out. Graph::Find depends on that index, so code that changes the
 * objects afterwards must call Reindex before looking up ids again.
 */
#include "engine/nrbf/Nrbf.h"

#include <algorithm>
#include <bit>
#include <fmt/format.h>

namespace eng::nrbf {

std::string_view Name(PrimitiveType t) {
    switch (t) {
    case PrimitiveType::Boolean: return "Boolean";
    case PrimitiveType::Byte: return "Byte";
    case PrimitiveType::Char: return "Char";
    case PrimitiveType::Decimal: return "Decimal";
    case PrimitiveType::Double: return "Double";
    case PrimitiveType::Int16: return "Int16";
    case PrimitiveType::Int32: return "Int32";
    case PrimitiveType::Int64: return "Int64";
    case PrimitiveType::SByte: return "SByte";
    case PrimitiveType::Single: return "Single";
    case PrimitiveType::TimeSpan: return "TimeSpan";
    case PrimitiveType::DateTime: return "DateTime";
    case PrimitiveType::UInt16: return "UInt16";
    case PrimitiveType::UInt32: return "UInt32";
    case PrimitiveType::UInt64: return "UInt64";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from a raw number.
    return "unknown";
}

// Floats are kept as their exact bit pattern, so negative zero and NaN payloads survive; 1.0f is
// stored as 0x3F800000.
Value Value::Single(float f) { return Prim(PrimitiveType::Single, std::bit_cast<uint32_t>(f)); }
Value Value::Double(double d) { return Prim(PrimitiveType::Double, std::bit_cast<uint64_t>(d)); }
float Value::AsSingle() const { return std::bit_cast<float>(uint32_t(bits)); }
double Value::AsDouble() const { return std::bit_cast<double>(bits); }

// Ids near zero index a vector by magnitude, so -5 reads neg_[5]; id 0 and those at or beyond
// Dense go to other_. The lower bound is tested before negating, so the smallest int32_t is never
// negated.
uint32_t IdIndex::Get(int32_t id) const {
    if (id > 0 && uint32_t(id) < Dense) return uint32_t(id) < pos_.size() ? pos_[size_t(id)] : None;
    if (id < 0 && id > -int32_t(Dense)) return uint32_t(-id) < neg_.size() ? neg_[size_t(-id)] : None;
    auto it = other_.find(id);
    return it == other_.end() ? None : it->second;
}

// The first value for an id wins: a duplicate returns false and changes nothing. None marks a free
// slot, so it cannot be stored as a value.
bool IdIndex::Insert(int32_t id, uint32_t value) {
    auto dense = [&](std::vector<uint32_t>& v, uint32_t i) {
        // Growth at least doubles the vector: with size 4, index 10 gives max(11, 8) = 11 slots,
        // then index 11 gives max(12, 22) = 22.
        if (i >= v.size()) v.resize(std::max<size_t>(i + 1, v.size() * 2), None);
        if (v[i] != None) return false;
        v[i] = value;
        return true;
    };
    if (id > 0 && uint32_t(id) < Dense) return dense(pos_, uint32_t(id));
    if (id < 0 && id > -int32_t(Dense)) return dense(neg_, uint32_t(-id));
    return other_.emplace(id, value).second;
}

const Object* Graph::Find(int32_t id) const {
    uint32_t i = index_.Get(id);
    return i == IdIndex::None ? nullptr : &objects[i];
}

const Library* Graph::FindLibrary(int32_t id) const {
    for (const Library& l : libraries)
        if (l.id == id) return &l;
    return nullptr;
}

// A correct hint skips the scan, and a wrong or out-of-range one only costs the scan. If a name
// occurs twice, the hint may pick the later one, while the scan returns the first.
std::optional<size_t> Graph::MemberIndex(const Object& o, std::string_view name, size_t hint) const {
    if (o.kind != Object::Kind::Class) return std::nullopt;
    const ClassInfo& c = classes[o.classIndex];
    if (hint < c.memberNames.size() && c.memberNames[hint] == name) return hint;
    for (size_t i = 0; i < c.memberNames.size(); ++i)
        if (c.memberNames[i] == name) return i;
    return std::nullopt;
}

// Insert's result is ignored, so among objects sharing an id, Find returns the earliest.
void Graph::Reindex() {
    index_.Clear();
    index_.Reserve(objects.size() + 1);
    for (uint32_t i = 0; i < objects.size(); ++i) index_.Insert(objects[i].id, i);
}

std::string Error::ToString() const { return fmt::format("at byte {}: {}", offset, message); }

// Libraries draw ids from the same counter as objects, so the two do not collide within a graph.
int32_t Builder::AddLibrary(std::string name) {
    int32_t id = NextId();
    graph_.libraries.push_back({id, std::move(name)});
    return id;
}

// Returns a position in classes, not an id; AddObject expects this number.
uint32_t Builder::AddClass(ClassInfo info) {
    graph_.classes.push_back(std::move(info));
    return uint32_t(graph_.classes.size() - 1);
}

template <class It> int32_t Builder::AddObjectFrom(uint32_t classIndex, It begin, It end, bool nested) {
    Object& o = graph_.objects.emplace_back(graph_.arena());
    o.kind = Object::Kind::Class;
    o.id = NextId();
    o.classIndex = classIndex;
    o.values.assign(begin, end);
    o.nested = nested;
    return o.id;
}

int32_t Builder::AddObject(uint32_t classIndex, std::initializer_list<Value> values, bool nested) {
    return AddObjectFrom(classIndex, values.begin(), values.end(), nested);
}

int32_t Builder::AddObject(uint32_t classIndex, const std::vector<Value>& values, bool nested) {
    return AddObjectFrom(classIndex, values.begin(), values.end(), nested);
}

int32_t Builder::AddString(std::string text) {
    Object o = graph_.NewObject();
    o.kind = Object::Kind::String;
    o.id = NextId();
    o.text = std::move(text);
    graph_.objects.push_back(std::move(o));
    return graph_.objects.back().id;
}

int32_t Builder::AddPrimitiveArray(PrimitiveType element, const std::vector<Value>& values) {
    ArrayInfo a;
    a.record = ArrayRecord::SinglePrimitive;
    a.lengths = {int32_t(values.size())};
    a.element.type = BinaryType::Primitive;
    a.element.primitive = element;
    graph_.arrays.push_back(std::move(a));
    Object o = graph_.NewObject();
    o.kind = Object::Kind::Array;
    o.id = NextId();
    // The array's description was pushed just above, so it is the last entry; the object holds
    // only the elements.
    o.arrayIndex = uint32_t(graph_.arrays.size() - 1);
    o.values.assign(values.begin(), values.end());
    graph_.objects.push_back(std::move(o));
    return graph_.objects.back().id;
}

int32_t Builder::AddClassArray(TypeInfo element, const std::vector<Value>& values) {
    ArrayInfo a;
    a.record = ArrayRecord::Binary;
    a.shape = BinaryArrayType::Single;
    a.lengths = {int32_t(values.size())};
    a.element = std::move(element);
    graph_.arrays.push_back(std::move(a));
    Object o = graph_.NewObject();
    o.kind = Object::Kind::Array;
    o.id = NextId();
    o.arrayIndex = uint32_t(graph_.arrays.size() - 1);
    o.values.assign(values.begin(), values.end());
    graph_.objects.push_back(std::move(o));
    return graph_.objects.back().id;
}

Graph Builder::Take() {
    // Must precede the move, so that the returned graph can already answer Find.
    graph_.Reindex();
    Graph g = std::move(graph_);
    // A moved-from graph has no dependable contents, so a fresh one replaces it before the builder
    // is used again.
    graph_ = Graph{};
    lastId_ = 0;
    return g;
}

}  // namespace eng::nrbf
