#pragma once
// How a save record class is declared: its members, their stored kinds and their order, once.
// The struct's fields, the general and the direct codec, the stored class layout, equality,
// copying and the JSON view are all driven by that one list.
//
//   #define QUORREL_SAVE_THING(M) M(Int32, id, 0) M(OptInts, extras, std::nullopt, MayLack)
//   struct Thing { QUORREL_SAVE_RECORD(Thing, "Thing", QUORREL_SAVE_THING) };
//
// M(kind, name, starting value[, option]): the members in stored order. Options: MayLack (older
// layouts lack the member; read as the starting value) and ValueClass (an Enum's stored class).
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/nrbf/Nrbf.h"

// Nested records are shared objects: components keep pointers to the records they got from the
// save manager and change them in place, and the next save writes them.
template <class T> using RecordList = std::vector<std::shared_ptr<T>>;

namespace SaveFile::schema {

using eng::nrbf::PrimitiveType;

enum class Shape : uint8_t { Primitive, Ticks, Text, Ints, List, Ref, Enum };

// The member kinds. Type is the field's C++ type.
template <class T, PrimitiveType P> struct Primitive {
    using Type = T;
    static constexpr Shape shape = Shape::Primitive;
    static constexpr PrimitiveType primitive = P;
};
using UInt32 = Primitive<uint32_t, PrimitiveType::UInt32>;
using Int32 = Primitive<int32_t, PrimitiveType::Int32>;
using Boolean = Primitive<bool, PrimitiveType::Boolean>;
using Single = Primitive<float, PrimitiveType::Single>;
using Double = Primitive<double, PrimitiveType::Double>;
// A DateTime as its 100-ns ticks since 0001-01-01; the kind bits are not kept.
struct Ticks {
    using Type = int64_t;
    static constexpr Shape shape = Shape::Ticks;
};
// A String; a stored null reads as empty.
struct Text {
    using Type = std::string;
    static constexpr Shape shape = Shape::Text;
};
// An Int32 array; Ints reads a stored null as empty, OptInts keeps it as no value.
template <bool Nullable> struct IntsOf {
    using Type = std::conditional_t<Nullable, std::optional<std::vector<int32_t>>, std::vector<int32_t>>;
    static constexpr Shape shape = Shape::Ints;
};
using Ints = IntsOf<false>;
using OptInts = IntsOf<true>;
// A list of records of class T, stored as the platform's generic list; nulls as with the arrays.
template <class T, bool Nullable> struct ListOf {
    using Element = T;
    using Type = std::conditional_t<Nullable, std::optional<RecordList<T>>, RecordList<T>>;
    static constexpr Shape shape = Shape::List;
};
template <class T> using List = ListOf<T, false>;
template <class T> using OptList = ListOf<T, true>;
// A record of class T, or null.
template <class T> struct Ref {
    using Record = T;
    using Type = std::shared_ptr<T>;
    static constexpr Shape shape = Shape::Ref;
};
// An enumeration: a value type of its own class, written in place, with one Int32 member value__.
template <class E> struct Enum {
    using Type = E;
    static constexpr Shape shape = Shape::Enum;
};

struct MayLackOption {};
inline constexpr MayLackOption MayLack;
struct ValueClass {
    std::string_view name;
    int32_t last;  // the largest named value
    template <class E> constexpr ValueClass(std::string_view n, E l) : name(n), last(int32_t(l)) {}
};

// One member: its kind, the field, the stored name and options.
template <class K, auto Ptr> struct Field {
    using Kind = K;
    std::string_view name;
    bool mayLack = false;
    ValueClass value{std::string_view{}, 0};

    constexpr Field(std::string_view n) : name(n) {}
    constexpr Field(std::string_view n, MayLackOption) : name(n), mayLack(true) {}
    constexpr Field(std::string_view n, ValueClass v) : name(n), value(v) {}

    template <class R> static auto& Of(R& r) { return r.*Ptr; }
};

// The member list of T, made once at compile time.
template <class T> inline constexpr auto MembersOf = T::SaveMembers();
template <class T> inline constexpr size_t MemberCount = std::tuple_size_v<decltype(MembersOf<T>)>;

// Calls f(field) for each member of T in stored order.
template <class T, class F> constexpr void ForEach(F&& f) {
    std::apply([&](const auto&... m) { (f(m), ...); }, MembersOf<T>);
}
// The same, stopping at the first call that returns false; true when none did.
template <class T, class F> constexpr bool All(F&& f) {
    return std::apply([&](const auto&... m) { return (f(m) && ...); }, MembersOf<T>);
}

// Compares values, not object identity, and floating-point members bit for bit, so that a
// record equals itself whatever was stored.
template <class T> bool Same(const T& a, const T& b);

template <class R> bool SameRecord(const std::shared_ptr<R>& a, const std::shared_ptr<R>& b) {
    return a && b ? Same(*a, *b) : a == b;
}
template <class R> bool SameList(const RecordList<R>& a, const RecordList<R>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameRecord(a[i], b[i])) return false;
    return true;
}
template <class R> bool SameList(const std::optional<RecordList<R>>& a, const std::optional<RecordList<R>>& b) {
    return a.has_value() == b.has_value() && (!a || SameList(*a, *b));
}

template <class T> bool Same(const T& a, const T& b) {
    return All<T>([&](const auto& m) {
        using K = typename std::decay_t<decltype(m)>::Kind;
        const auto& x = m.Of(a);
        const auto& y = m.Of(b);
        if constexpr (std::is_same_v<K, Single>) return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y);
        else if constexpr (std::is_same_v<K, Double>) return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y);
        else if constexpr (K::shape == Shape::List) return SameList(x, y);
        else if constexpr (K::shape == Shape::Ref) return SameRecord(x, y);
        else return x == y;
    });
}

}  // namespace SaveFile::schema

#define QUORREL_SAVE_FIELD_(kind, name, init, ...) ::SaveFile::schema::kind::Type name = init;
#define QUORREL_SAVE_MEMBER_(kind, name, init, ...) \
    ::SaveFile::schema::Field<::SaveFile::schema::kind, &SaveSelf::name>{#name __VA_OPT__(, ::SaveFile::schema::__VA_ARGS__)},

// Declares the fields of a record class, its stored class name and its member list.
#define QUORREL_SAVE_RECORD(Self, className, MEMBERS)                                          \
    MEMBERS(QUORREL_SAVE_FIELD_)                                                               \
    using SaveSelf = Self;                                                                     \
    static constexpr std::string_view SaveClass = className;                                   \
    static constexpr auto SaveMembers() { return std::tuple{MEMBERS(QUORREL_SAVE_MEMBER_)}; } \
    bool operator==(const Self& o) const { return ::SaveFile::schema::Same(*this, o); }
