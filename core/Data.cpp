#include "core/Data.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <string_view>
#include <unordered_map>
#include <utility>

using eng::nrbf::BinaryType;
using eng::nrbf::ClassInfo;
using eng::nrbf::Error;
using eng::nrbf::Graph;
using eng::nrbf::Object;
using eng::nrbf::PrimitiveType;
using eng::nrbf::TypeInfo;
using eng::nrbf::Value;
using SaveFile::schema::Shape;

namespace SaveFile {

namespace {

template <class M> using KindOf = typename std::decay_t<M>::Kind;

// An array or list member's value when it has one (the optional kinds may hold none).
template <class T> T* Present(T& v) { return &v; }
template <class T> const T* Present(const T& v) { return &v; }
template <class T> T* Present(std::optional<T>& v) { return v ? &*v : nullptr; }
template <class T> const T* Present(const std::optional<T>& v) { return v ? &*v : nullptr; }
// An empty value to fill, and the value a stored null reads as.
template <class T> T& Fill(T& v) {
    v.clear();
    return v;
}
template <class T> T& Fill(std::optional<T>& v) { return v.emplace(); }
template <class T> void SetNull(T& v) { v.clear(); }
template <class T> void SetNull(std::optional<T>& v) { v.reset(); }

// Replaces every nested record of r with a copy of its own.
template <class T> void Unshare(T& r) {
    schema::ForEach<T>([&](const auto& m) {
        using K = KindOf<decltype(m)>;
        auto& v = m.Of(r);
        if constexpr (K::shape == Shape::List) {
            if (auto* l = Present(v))
                for (auto& e : *l)
                    if (e) {
                        e = std::make_shared<typename K::Element>(*e);
                        Unshare(*e);
                    }
        } else if constexpr (K::shape == Shape::Ref) {
            if (v) {
                v = std::make_shared<typename K::Record>(*v);
                Unshare(*v);
            }
        }
    });
}

}  // namespace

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
    Unshare(*c);
    return c;
}

namespace {

// The stored layout of the record classes, from their member lists: the class descriptions the
// general route builds and expects, and the same as byte strings for the direct route, which
// writes them and compares them byte for byte instead of building classes and looking members up.

static_assert(std::endian::native == std::endian::little);

// The root takes id 1 and the game's library, written just before it, id 2.
constexpr int32_t OurLibrary = 2;

const std::string ListPrefix = "System.Collections.Generic.List`1[[";

std::string ListTypeName(std::string_view element) {
    return fmt::format("{}{}, {}]]", ListPrefix, element, LibraryName);
}

template <class F> TypeInfo MemberType(const F& m, int32_t library) {
    using K = typename F::Kind;
    if constexpr (K::shape == Shape::Primitive) return TypeInfo::Prim(K::primitive);
    else if constexpr (K::shape == Shape::Ticks) return TypeInfo::Prim(PrimitiveType::DateTime);
    else if constexpr (K::shape == Shape::Text) return TypeInfo::Of(BinaryType::String);
    else if constexpr (K::shape == Shape::Ints) return TypeInfo::PrimArray(PrimitiveType::Int32);
    else if constexpr (K::shape == Shape::List) return TypeInfo::SystemClass(ListTypeName(K::Element::SaveClass));
    else if constexpr (K::shape == Shape::Ref) return TypeInfo::Class(std::string(K::Record::SaveClass), library);
    else return TypeInfo::Class(std::string(m.value.name), library);
}

template <class T> ClassInfo RecordClass(int32_t library) {
    ClassInfo c;
    c.name = std::string(T::SaveClass);
    c.libraryId = library;
    schema::ForEach<T>([&](const auto& m) {
        c.memberNames.emplace_back(m.name);
        c.memberTypes.push_back(MemberType(m, library));
    });
    return c;
}

// The platform's generic list of T: a system class.
template <class T> ClassInfo ListClass(int32_t library) {
    ClassInfo c;
    c.name = ListTypeName(T::SaveClass);
    c.system = true;
    c.memberNames = {"_items", "_size", "_version"};
    c.memberTypes = {TypeInfo::Class(fmt::format("{}[]", T::SaveClass), library), TypeInfo::Prim(PrimitiveType::Int32),
                     TypeInfo::Prim(PrimitiveType::Int32)};
    return c;
}

ClassInfo EnumClass(std::string_view name, int32_t library) {
    ClassInfo c;
    c.name = std::string(name);
    c.libraryId = library;
    c.memberNames = {"value__"};
    c.memberTypes = {TypeInfo::Prim(PrimitiveType::Int32)};
    return c;
}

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

// Record type bytes.
enum : uint8_t {
    RClassWithId = 1, RSystemClass = 4, RClass = 5, RString = 6, RBinaryArray = 7, RReference = 9, RNull = 10,
    REnd = 11, RNulls256 = 13, RNulls = 14, RPrimitiveArray = 15,
};

// Every stored class has a slot, for the codecs' tables of classes met so far.
constexpr uint32_t MaxClasses = 32;
uint32_t NewSlot() {
    static std::atomic<uint32_t> next{0};
    uint32_t slot = next++;
    if (slot >= MaxClasses) {
        std::fputs("save record: more stored classes than MaxClasses\n", stderr);
        std::abort();
    }
    return slot;
}

struct ClassLayout {
    uint32_t slot = NewSlot();
    uint8_t record = RClass;     // the type byte of its first record
    std::vector<uint8_t> meta;   // that record after its type byte and object id
    std::vector<uint8_t> items;  // lists: the element type that ends the header of their _items

    explicit ClassLayout(const ClassInfo& c) : record(c.system ? RSystemClass : RClass) {
        Sink s;
        s.Str(c.name);
        s.I32(int32_t(c.memberNames.size()));
        for (const auto& n : c.memberNames) s.Str(n);
        for (const TypeInfo& t : c.memberTypes) s.U8(uint8_t(t.type));
        for (const TypeInfo& t : c.memberTypes) {
            switch (t.type) {
            case BinaryType::Primitive: case BinaryType::PrimitiveArray: s.U8(uint8_t(t.primitive)); break;
            case BinaryType::SystemClass: s.Str(t.className); break;
            case BinaryType::Class: s.Str(t.className); s.I32(t.libraryId); break;
            default: break;
            }
        }
        if (!c.system) s.I32(c.libraryId);
        meta = std::move(s.b);
    }
};

template <class T> const ClassLayout& RecordLayout() {
    static const ClassLayout layout(RecordClass<T>(OurLibrary));
    return layout;
}

template <class T> const ClassLayout& ListLayout() {
    static const ClassLayout layout = [] {
        ClassLayout l(ListClass<T>(OurLibrary));
        Sink s;
        s.U8(uint8_t(BinaryType::Class));
        s.Str(T::SaveClass);
        s.I32(OurLibrary);
        l.items = std::move(s.b);
        return l;
    }();
    return layout;
}

// One stored class per enumeration type.
template <class E> const ClassLayout& EnumLayout(std::string_view name) {
    static const ClassLayout layout(EnumClass(name, OurLibrary));
    return layout;
}

const std::vector<uint8_t>& LibraryRecord() {
    static const std::vector<uint8_t> record = [] {
        Sink s;
        s.U8(12);
        s.I32(OurLibrary);
        s.Str(LibraryName);
        return std::move(s.b);
    }();
    return record;
}

// The metadata of T and of every class it can hold, each counted once per member that holds it.
template <class T> size_t MetaBound() {
    static const size_t n = [] {
        size_t s = RecordLayout<T>().meta.size();
        schema::ForEach<T>([&](const auto& m) {
            using K = KindOf<decltype(m)>;
            if constexpr (K::shape == Shape::List)
                s += ListLayout<typename K::Element>().meta.size() + MetaBound<typename K::Element>();
            else if constexpr (K::shape == Shape::Ref) s += MetaBound<typename K::Record>();
            else if constexpr (K::shape == Shape::Enum) s += EnumLayout<typename K::Type>(m.value.name).meta.size();
        });
        return s;
    }();
    return n;
}

// Capacity as the platform's list reaches it by appending: 0, then 4, doubling.
size_t Capacity(size_t count) {
    if (count == 0) return 0;
    size_t c = 4;
    while (c < count) c *= 2;
    return c;
}

// The stored size of a member written as a plain value; 0 for the others.
template <class K> constexpr size_t PlainSize() {
    if constexpr (K::shape == Shape::Primitive) return sizeof(typename K::Type);
    else if constexpr (K::shape == Shape::Ticks) return 8;
    else return 0;
}

// Per member of T: the bytes of the run of plain members it begins, 0 when it begins none. The
// direct codec makes sure of the room for a whole run at once.
template <class T> constexpr auto PlainRuns = [] {
    constexpr size_t n = schema::MemberCount<T>;
    std::array<size_t, n> size{}, run{};
    size_t i = 0;
    schema::ForEach<T>([&](const auto& m) { size[i++] = PlainSize<KindOf<decltype(m)>>(); });
    for (size_t k = n; k-- > 0;) run[k] = size[k] ? size[k] + (k + 1 < n ? run[k + 1] : 0) : 0;
    for (size_t k = 1; k < n; ++k)
        if (size[k - 1]) run[k] = 0;
    return run;
}();

// Calls f(member, index) for each member of T, stopping at the first false.
template <class T, class F> bool AllIndexed(F&& f) {
    return [&]<size_t... I>(std::index_sequence<I...>) {
        return (f(std::get<I>(schema::MembersOf<T>), std::integral_constant<size_t, I>{}) && ...);
    }(std::make_index_sequence<schema::MemberCount<T>>{});
}

std::string TicksRange(std::string_view member) { return fmt::format("a {} between year 1 and year 9999", member); }
std::string Hole(std::string_view element, size_t i) { return fmt::format("a {} record at position {} of its list", element, i); }

template <class V> V As(const Value& v) {
    if constexpr (std::is_same_v<V, bool>) return v.AsBool();
    else if constexpr (std::is_same_v<V, int32_t>) return v.AsInt32();
    else if constexpr (std::is_same_v<V, uint32_t>) return v.AsUInt32();
    else if constexpr (std::is_same_v<V, float>) return v.AsSingle();
    else return v.AsDouble();
}
Value ValueOf(bool v) { return Value::Bool(v); }
Value ValueOf(int32_t v) { return Value::Int32(v); }
Value ValueOf(uint32_t v) { return Value::UInt32(v); }
Value ValueOf(float v) { return Value::Single(v); }
Value ValueOf(double v) { return Value::Double(v); }

// Maps the object graph onto the record by class and member names.
class Decoder {
public:
    explicit Decoder(const Graph& g, size_t inputSize) : g_(g), budget_(4 * inputSize + 65536) {}

    std::optional<Error> error;

    std::shared_ptr<Data> Root() {
        const Object* root = g_.Find(g_.rootId);
        if (!IsClass(root, Data::SaveClass)) {
            Fail(root ? root->offset : 0, fmt::format("a root object of class {}", Data::SaveClass));
            return nullptr;
        }
        return Record<Data>(*root);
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
    std::string Expected(const Object& o, std::string_view member, std::string_view what) const {
        return fmt::format("member {} of {} to be {}", member, ClassName(o), what);
    }

    bool IsClass(const Object* o, std::string_view name) const {
        return o && o->kind == Object::Kind::Class && ClassName(*o) == name;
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

    bool IsPrimitive(const Object& o, std::string_view name, const Value& v, PrimitiveType t) {
        if (v.Is(t)) return true;
        return Fail(o.offset, Expected(o, name, fmt::format("a {}", eng::nrbf::Name(t))));
    }

    // The object a reference member refers to; null for a stored null.
    bool Referent(const Object& o, std::string_view name, const Value& v, const Object*& out) {
        out = nullptr;
        if (v.IsNull()) return true;
        if (v.kind != Value::Kind::Reference) return Fail(o.offset, Expected(o, name, "a reference"));
        out = g_.Find(v.ref);
        return true;
    }

    template <class T> std::shared_ptr<T> Record(const Object& o) {
        auto r = std::make_shared<T>();
        if (!schema::All<T>([&](const auto& m) { return Field(o, m, m.Of(*r)); })) return nullptr;
        return r;
    }

    // A member an older layout may lack keeps its starting value when missing.
    template <class F, class V> bool Field(const Object& o, const F& m, V& out) {
        using K = typename F::Kind;
        bool missing = false;
        const Value* v = Member(o, m.name, m.mayLack ? &missing : nullptr);
        if (missing) return true;
        if (!v) return false;
        if constexpr (K::shape == Shape::Primitive) {
            if (!IsPrimitive(o, m.name, *v, K::primitive)) return false;
            out = As<V>(*v);
            return true;
        } else if constexpr (K::shape == Shape::Ticks) {
            if (!IsPrimitive(o, m.name, *v, PrimitiveType::DateTime)) return false;
            out = v->DateTimeTicks();
            return true;
        } else {
            const Object* r;
            if (!Referent(o, m.name, *v, r)) return false;
            if constexpr (K::shape == Shape::Text) return Text(o, m.name, r, out);
            else if constexpr (K::shape == Shape::Ints) return Ints(o, m.name, r, out);
            else if constexpr (K::shape == Shape::List) return List<typename K::Element>(o, m.name, r, out);
            else if constexpr (K::shape == Shape::Ref) {
                using R = typename K::Record;
                if (!r) return true;
                if (!IsClass(r, R::SaveClass)) return Fail(r->offset, Expected(o, m.name, fmt::format("a {}", R::SaveClass)));
                out = Record<R>(*r);
                return bool(out);
            } else {
                // A value type is never null: then the fault is in the record that holds it.
                if (!IsClass(r, m.value.name))
                    return Fail(r ? r->offset : o.offset, Expected(o, m.name, fmt::format("a {}", m.value.name)));
                const Value* value = Member(*r, "value__");
                if (!value || !IsPrimitive(*r, "value__", *value, PrimitiveType::Int32)) return false;
                out = V(value->AsInt32());
                return true;
            }
        }
    }

    bool Text(const Object& o, std::string_view name, const Object* s, std::string& out) {
        if (!s) {
            out.clear();
            return true;
        }
        if (s->kind != Object::Kind::String) return Fail(o.offset, Expected(o, name, "a String"));
        if (!Spend(s->text.size(), o)) return false;
        out = s->text;
        return true;
    }

    template <class V> bool Ints(const Object& o, std::string_view name, const Object* a, V& out) {
        if (!a) {
            SetNull(out);
            return true;
        }
        auto what = [&] { return Expected(o, name, "an array of Int32"); };
        if (a->kind != Object::Kind::Array) return Fail(o.offset, what());
        const auto& info = g_.ArrayOf(*a);
        if (info.element.type != BinaryType::Primitive || info.element.primitive != PrimitiveType::Int32 ||
            info.lengths.size() != 1 || (!info.lowerBounds.empty() && info.lowerBounds[0] != 0))
            return Fail(a->offset, what());
        if (!Spend(4 * a->values.size(), *a)) return false;
        auto& ints = Fill(out);
        ints.reserve(a->values.size());
        for (const Value& v : a->values) ints.push_back(v.AsInt32());
        return true;
    }

    template <class T, class V> bool List(const Object& o, std::string_view name, const Object* l, V& out) {
        if (!l) {
            SetNull(out);
            return true;
        }
        std::string_view element = T::SaveClass;
        auto what = [&] { return Expected(o, name, fmt::format("a list of {}", element)); };
        if (l->kind != Object::Kind::Class) return Fail(o.offset, what());
        const std::string& type = ClassName(*l);
        bool named = type.size() > ListPrefix.size() + element.size() + 2 && type.starts_with(ListPrefix) &&
                     type.compare(ListPrefix.size(), element.size(), element) == 0 &&
                     (type[ListPrefix.size() + element.size()] == ',' || type[ListPrefix.size() + element.size()] == ']') &&
                     type.ends_with("]]");
        if (!named) return Fail(l->offset, what());
        const Value* sizeValue = Member(*l, "_size");
        if (!sizeValue || !IsPrimitive(*l, "_size", *sizeValue, PrimitiveType::Int32)) return false;
        int32_t size = sizeValue->AsInt32();
        const Value* itemsValue = Member(*l, "_items");
        const Object* items;
        if (!itemsValue || !Referent(*l, "_items", *itemsValue, items)) return false;
        if (!items || items->kind != Object::Kind::Array || g_.ArrayOf(*items).lengths.size() != 1)
            return Fail(l->offset, fmt::format("the _items of {} to be an array", type));
        if (size < 0 || size_t(size) > items->values.size())
            return Fail(l->offset, fmt::format("a list _size of 0 to {}, found {}", items->values.size(), size));
        if (!Spend(16 * size_t(size), *l)) return false;
        auto& list = Fill(out);
        list.reserve(size_t(size));
        for (int32_t i = 0; i < size; ++i) {
            const Value& v = items->values[size_t(i)];
            const Object* e = v.kind == Value::Kind::Reference ? g_.Find(v.ref) : nullptr;
            if (!e || e->kind != Object::Kind::Class || ClassName(*e) != element)
                return Fail(items->offset, fmt::format("element {} of {} to be a {} record", i, name, element));
            auto r = Record<T>(*e);
            if (!r) return false;
            list.push_back(std::move(r));
        }
        return true;
    }
};

// Builds the object graph of a record with the classes and member order of the member lists.
class Encoder {
public:
    Encoder() : lib_(b_.AddLibrary(std::string(LibraryName))) {
        b_.Reserve(512);
        classes_.fill(NoClass);
    }

    std::optional<Error> error;

    Graph Build(const Data& d) {
        b_.SetRoot(Record(d).ref);
        return b_.Take();
    }

private:
    static constexpr uint32_t NoClass = UINT32_MAX;
    eng::nrbf::Builder b_;
    int32_t lib_;
    std::array<uint32_t, MaxClasses> classes_;  // by layout slot: the graph's class index
    // Text to its string object. Hashed: a tree's comparisons grew with the record.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int32_t, TextHash, std::equal_to<>> strings_;

    void Fail(std::string msg) {
        if (!error) error = Error{0, std::move(msg)};
    }

    // Each class is described once, the first time an object of it is added.
    template <class F> uint32_t Class(const ClassLayout& l, F describe) {
        uint32_t& c = classes_[l.slot];
        if (c == NoClass) c = b_.AddClass(describe());
        return c;
    }

    template <class T> Value Record(const T& r) {
        uint32_t c = Class(RecordLayout<T>(), [&] { return RecordClass<T>(lib_); });
        std::vector<Value> v;
        v.reserve(schema::MemberCount<T>);
        schema::ForEach<T>([&](const auto& m) { v.push_back(Field(m, m.Of(r))); });
        return Value::Ref(b_.AddObject(c, v));
    }

    template <class F, class V> Value Field(const F& m, const V& v) {
        using K = typename F::Kind;
        if constexpr (K::shape == Shape::Primitive) {
            return ValueOf(v);
        } else if constexpr (K::shape == Shape::Ticks) {
            if (v < 0 || v > eng::nrbf::MaxDateTimeTicks) Fail(TicksRange(m.name));
            return Value::DateTime(v);
        } else if constexpr (K::shape == Shape::Text) {
            auto it = strings_.find(v);
            if (it == strings_.end()) it = strings_.emplace(v, b_.AddString(v)).first;
            return Value::Ref(it->second);
        } else if constexpr (K::shape == Shape::Ints) {
            const auto* a = Present(v);
            if (!a) return Value::Null();
            std::vector<Value> values;
            values.reserve(a->size());
            for (int32_t x : *a) values.push_back(Value::Int32(x));
            return Value::Ref(b_.AddPrimitiveArray(PrimitiveType::Int32, values));
        } else if constexpr (K::shape == Shape::List) {
            const auto* l = Present(v);
            return l ? List(*l) : Value::Null();
        } else if constexpr (K::shape == Shape::Ref) {
            return v ? Record(*v) : Value::Null();
        } else {
            uint32_t c = Class(EnumLayout<V>(m.value.name), [&] { return EnumClass(m.value.name, lib_); });
            return Value::Ref(b_.AddObject(c, {Value::Int32(int32_t(v))}, true));
        }
    }

    template <class T> Value List(const RecordList<T>& list) {
        std::vector<Value> items(Capacity(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) {
                Fail(Hole(T::SaveClass, i));
                continue;
            }
            items[i] = Record(*list[i]);
        }
        uint32_t listClass = Class(ListLayout<T>(), [&] { return ListClass<T>(lib_); });
        int32_t array = b_.AddClassArray(TypeInfo::Class(std::string(T::SaveClass), lib_), items);
        // _version counts the appends that built the list.
        int32_t size = int32_t(list.size());
        return Value::Ref(b_.AddObject(listClass, {Value::Ref(array), Value::Int32(size), Value::Int32(size)}));
    }
};

// What the direct writer needs to know before it starts: the first value the format cannot hold
// (in the order the graph encoder meets them), the most bytes the stream can take, and how many
// objects and texts it holds.
struct Measure {
    std::optional<Error> error;
    size_t bytes = 0;
    size_t objects = 0;  // queued, i.e. written after the record that refers to them
    size_t texts = 0;

    static constexpr size_t Header = 9, TextMost = 10, RefSize = 5;

    void Fail(std::string msg) {
        if (!error) error = Error{0, std::move(msg)};
    }

    template <class T> void Record(const T& r) {
        bytes += Header;
        schema::ForEach<T>([&](const auto& m) {
            using K = KindOf<decltype(m)>;
            const auto& v = m.Of(r);
            if constexpr (K::shape == Shape::Primitive) {
                bytes += sizeof v;
            } else if constexpr (K::shape == Shape::Ticks) {
                bytes += 8;
                if (v < 0 || v > eng::nrbf::MaxDateTimeTicks) Fail(TicksRange(m.name));
            } else if constexpr (K::shape == Shape::Text) {
                bytes += TextMost + v.size();
                ++texts;
            } else if constexpr (K::shape == Shape::Ints) {
                bytes += RefSize;
                if (const auto* a = Present(v)) {
                    bytes += 10 + 4 * a->size();
                    ++objects;
                }
            } else if constexpr (K::shape == Shape::List) {
                using E = typename K::Element;
                bytes += RefSize;
                if (const auto* l = Present(v)) {
                    // The list, then its _items: header, element type, references and the null run.
                    bytes += Header + 13 + 14 + ListLayout<E>().items.size() + RefSize * l->size() + 5;
                    objects += 2 + l->size();
                    for (size_t i = 0; i < l->size(); ++i) {
                        if ((*l)[i]) Record(*(*l)[i]);
                        else Fail(Hole(E::SaveClass, i));
                    }
                }
            } else if constexpr (K::shape == Shape::Ref) {
                bytes += RefSize;
                if (v) {
                    ++objects;
                    Record(*v);
                }
            } else {
                bytes += Header + 4;
            }
        });
    }
};

// Writes the stream straight from the record: the objects in the order the graph writer would
// emit them (root, then referenced objects first come first written, text and enumerations in
// place), with ids handed out in the same order.
class StreamEncoder {
public:
    explicit StreamEncoder(const Data& d)
        : d_(d), work_(Work()), queue_(work_.queue), texts_(work_.texts) {
        queue_.clear();
    }

    eng::nrbf::Result<std::vector<uint8_t>> Run() {
        Measure m;
        m.Record(d_);
        if (m.error) return *m.error;
        const auto& library = LibraryRecord();
        // A played record is written into a buffer of its own and handed out as it is; a large
        // one into the kept buffer, whose growth alone clears it (every byte up to pos_ is
        // written before it is read), and copied out at its size.
        const size_t bound = 17 + library.size() + MetaBound<Data>() + m.bytes + 1;
        out_ = bound <= SmallStream ? &own_ : &work_.out;
        if (out_->size() < bound) out_->resize(bound);
        queue_.reserve(m.objects);
        texts_.Reserve(m.texts);

        U8(0);
        I32(1);
        I32(-1);
        I32(1);
        I32(0);
        Put(library);
        counter_ = OurLibrary;
        ClassHeader(RecordLayout<Data>(), 1);
        Members(d_);
        while (head_ < queue_.size()) {
            Queued q = queue_[head_++];
            (this->*q.write)(q);
        }
        Room(1);
        U8(REnd);
        if (out_ == &own_) {
            own_.resize(pos_);
            return std::move(own_);
        }
        std::vector<uint8_t> bytes(out_->begin(), out_->begin() + ptrdiff_t(pos_));
        work_.Trim();
        return bytes;
    }

private:
    struct Queued {
        void (StreamEncoder::*write)(const Queued&);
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
        size_t Bytes() const { return slots_.capacity() * sizeof(Slot); }
        void Release() { std::vector<Slot>().swap(slots_); }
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

    // The writer's buffers, kept by the thread from one save to the next: fresh ones for every
    // save cost page faults and clearing in proportion to the whole bound, which made a large
    // record's save slower per entry than a small one's.
    struct Buffers {
        std::vector<uint8_t> out;
        std::vector<Queued> queue;
        TextIds texts;
        // A record far larger than a played one does not keep its memory held.
        void Trim() {
            constexpr size_t Keep = size_t(8) << 20;
            if (out.capacity() + queue.capacity() * sizeof(Queued) + texts.Bytes() <= Keep) return;
            std::vector<uint8_t>().swap(out);
            std::vector<Queued>().swap(queue);
            texts.Release();
        }
    };
    static Buffers& Work() {
        thread_local Buffers buffers;
        return buffers;
    }

    static constexpr size_t SmallStream = size_t(64) << 10;

    const Data& d_;
    Buffers& work_;
    std::vector<uint8_t> own_;
    std::vector<uint8_t>* out_ = &own_;
    size_t pos_ = 0;
    int32_t counter_ = 0;
    int32_t meta_[MaxClasses] = {};  // by layout slot: the id of the first object of the class
    std::vector<Queued>& queue_;
    size_t head_ = 0;
    TextIds& texts_;

    void Room(size_t n) {
        if (out_->size() - pos_ < n) out_->resize(std::max(2 * out_->size(), pos_ + n));
    }
    // These write into room made beforehand.
    void U8(uint8_t v) { (*out_)[pos_++] = v; }
    template <class T> void Raw(T v) {
        std::memcpy(out_->data() + pos_, &v, sizeof v);
        pos_ += sizeof v;
    }
    void I32(int32_t v) { Raw(v); }
    void Put(const std::vector<uint8_t>& b) {
        // An empty vector may hand out no address at all, and memcpy takes none.
        if (!b.empty()) std::memcpy(out_->data() + pos_, b.data(), b.size());
        pos_ += b.size();
    }

    // The header of a class record: the metadata with the first object of a class, its id after.
    void ClassHeader(const ClassLayout& c, int32_t id) {
        Room(9 + c.meta.size());
        if (int32_t first = meta_[c.slot]) {
            U8(RClassWithId);
            I32(id);
            I32(first);
            return;
        }
        U8(c.record);
        I32(id);
        Put(c.meta);
        meta_[c.slot] = id;
    }

    // A member referring to an object written later: it gets the next id now.
    void Ref(void (StreamEncoder::*write)(const Queued&), const void* p) {
        int32_t id = ++counter_;
        queue_.push_back({write, id, p});
        U8(RReference);
        I32(id);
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
        std::memcpy(out_->data() + pos_, s.data(), s.size());
        pos_ += s.size();
    }

    template <class T> void Members(const T& r) {
        AllIndexed<T>([&](const auto& m, auto i) {
            Field<PlainRuns<T>[i]>(m, m.Of(r));
            return true;
        });
    }

    // `run`: the bytes of the plain members from here on when this one begins a run of them.
    template <size_t run, class F, class V> void Field(const F& m, const V& v) {
        using K = typename F::Kind;
        if constexpr (PlainSize<K>() != 0) {
            if constexpr (run != 0) Room(run);
            if constexpr (std::is_same_v<V, bool>) U8(v ? 1 : 0);
            else Raw(v);
        } else if constexpr (K::shape == Shape::Text) {
            Text(v);
        } else if constexpr (K::shape == Shape::Enum) {
            // A value type: written in place, with a negative id.
            ClassHeader(EnumLayout<V>(m.value.name), -(++counter_));
            Room(4);
            I32(int32_t(v));
        } else {
            Room(5);
            const void* target = nullptr;
            void (StreamEncoder::*write)(const Queued&) = nullptr;
            if constexpr (K::shape == Shape::Ints) {
                target = Present(v);
                write = &StreamEncoder::Ints;
            } else if constexpr (K::shape == Shape::List) {
                target = Present(v);
                write = &StreamEncoder::List<typename K::Element>;
            } else {
                target = v.get();
                write = &StreamEncoder::Record<typename K::Record>;
            }
            if (target) Ref(write, target);
            else U8(RNull);
        }
    }

    void Ints(const Queued& q) {
        const auto& v = *static_cast<const std::vector<int32_t>*>(q.p);
        Room(10 + 4 * v.size());
        U8(RPrimitiveArray);
        I32(q.id);
        I32(int32_t(v.size()));
        U8(uint8_t(PrimitiveType::Int32));
        if (!v.empty()) std::memcpy(out_->data() + pos_, v.data(), 4 * v.size());
        pos_ += 4 * v.size();
    }

    template <class T> void Record(const Queued& q) {
        ClassHeader(RecordLayout<T>(), q.id);
        Members(*static_cast<const T*>(q.p));
    }

    // A list: _items (queued), then _size and _version, which counts the appends that built it.
    template <class T> void List(const Queued& q) {
        int32_t size = int32_t(static_cast<const RecordList<T>*>(q.p)->size());
        ClassHeader(ListLayout<T>(), q.id);
        Room(13);
        Ref(&StreamEncoder::Items<T>, q.p);
        I32(size);
        I32(size);
    }

    // A list's _items: its records queued, then the spare room as nulls.
    template <class T> void Items(const Queued& q) {
        const auto& list = *static_cast<const RecordList<T>*>(q.p);
        size_t size = list.size(), cap = Capacity(size);
        const auto& type = ListLayout<T>().items;
        Room(14 + type.size() + 5 * size + 5);
        U8(RBinaryArray);
        I32(q.id);
        U8(uint8_t(eng::nrbf::BinaryArrayType::Single));
        I32(1);
        I32(int32_t(cap));
        Put(type);
        for (const auto& e : list) Ref(&StreamEncoder::Record<T>, e.get());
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
};

// Reads a stream laid out exactly as StreamEncoder writes it (the platform serializer writes the
// same), straight into the record. It accepts no more than the general route would: every
// check of the reader and the mapping that such a stream can meet is made here too. Anything
// else, it hands back (a null record) and the general route reads the stream and reports.
class StreamDecoder {
public:
    explicit StreamDecoder(std::span<const uint8_t> in)
        : p_(in.data()), end_(in.data() + in.size()), budget_(4 * in.size() + 65536), cells_(in.size() + 65536),
          maxId_(in.size() / 4 + 2) {}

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
    struct Pending {
        bool (StreamDecoder::*read)(const Pending&);
        int32_t id;
        int32_t size;  // _items: the list's _size
        void* target;
    };
    // Per id: not met, met, or a string (Text + its index in texts_).
    static constexpr uint32_t Taken = 1, TextId = 2;

    const uint8_t* p_;
    const uint8_t* end_;
    size_t budget_;  // the mapping's allowance for copied values, as the general route counts it
    size_t cells_;   // the reader's allowance for array cells
    size_t maxId_;
    std::vector<uint32_t> ids_[2];  // positive, negative
    std::vector<std::string_view> texts_;
    std::vector<Pending> queue_;
    size_t head_ = 0;
    int32_t meta_[MaxClasses] = {};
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
    bool ClassHeader(const ClassLayout& c, int32_t& id) {
        if (!Need(9)) return false;
        uint8_t rec = Take8();
        id = Take32();
        if (rec == RClassWithId) return meta_[c.slot] != 0 && Take32() == meta_[c.slot];
        if (rec != c.record || meta_[c.slot] != 0 || !Match(c.meta)) return false;
        meta_[c.slot] = id;
        return true;
    }
    // A queued object's record: its id must be the one referred to.
    bool QueuedHeader(const ClassLayout& c, const Pending& q) {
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
    void Queue(bool (StreamDecoder::*read)(const Pending&), int32_t id, void* target, int32_t size = 0) {
        queue_.push_back({read, id, size, target});
    }

    // A String member: in place, a reference to one met before, or null (read as empty).
    bool Text(std::string& out) {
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
            if (!s || *s < TextId) return false;
            t = texts_[*s - TextId];
        } else if (rec != RString || !Claim(id, TextId + uint32_t(texts_.size())) || !String(t)) {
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
        return ClassHeader(RecordLayout<Data>(), id) && id == rootId_ && Claim(id, Taken) && Members(d);
    }

    bool Body() {
        while (head_ < queue_.size()) {
            Pending q = queue_[head_++];
            if (!(this->*q.read)(q)) return false;
        }
        return true;
    }

    template <class T> bool Members(T& r) {
        return AllIndexed<T>([&](const auto& m, auto i) { return Field<PlainRuns<T>[i]>(m, m.Of(r)); });
    }

    // `run`: the bytes of the plain members from here on when this one begins a run of them.
    template <size_t run, class F, class V> bool Field(const F& m, V& v) {
        using K = typename F::Kind;
        if constexpr (run != 0) {
            if (!Need(run)) return false;
        }
        if constexpr (K::shape == Shape::Primitive) {
            if constexpr (std::is_same_v<V, bool>) {
                return TakeBool(v);
            } else {
                Take(v);
                return true;
            }
        } else if constexpr (K::shape == Shape::Ticks) {
            uint64_t when;
            Take(when);
            v = int64_t(when & 0x3FFFFFFFFFFFFFFFull);
            return v <= eng::nrbf::MaxDateTimeTicks;
        } else if constexpr (K::shape == Shape::Text) {
            return Text(v);
        } else if constexpr (K::shape == Shape::Enum) {
            int32_t id, value;
            if (!ClassHeader(EnumLayout<V>(m.value.name), id) || !Claim(id, Taken) || !Need(4)) return false;
            Take(value);
            v = V(value);
            return true;
        } else {
            int32_t id;
            switch (RefOrNull(id)) {
            case Slot::Null:
                if constexpr (K::shape == Shape::Ref) v = nullptr;
                else SetNull(v);
                return true;
            case Slot::Ref:
                if constexpr (K::shape == Shape::Ints) {
                    Queue(&StreamDecoder::Ints, id, &Fill(v));
                } else if constexpr (K::shape == Shape::List) {
                    Queue(&StreamDecoder::List<typename K::Element>, id, &Fill(v));
                } else {
                    v = std::make_shared<typename K::Record>();
                    Queue(&StreamDecoder::Record<typename K::Record>, id, v.get());
                }
                return true;
            default: return false;
            }
        }
    }

    bool Ints(const Pending& q) {
        if (!Need(10) || Take8() != RPrimitiveArray || Take32() != q.id) return false;
        int32_t n = Take32();
        if (n < 0 || Take8() != uint8_t(PrimitiveType::Int32) || size_t(n) > Left() / 4) return false;
        if (!Spend(cells_, size_t(n)) || !Spend(budget_, 4 * size_t(n))) return false;
        auto& v = *static_cast<std::vector<int32_t>*>(q.target);
        v.resize(size_t(n));
        if (n > 0) std::memcpy(v.data(), p_, 4 * size_t(n));
        p_ += 4 * size_t(n);
        return true;
    }

    template <class T> bool Record(const Pending& q) {
        return QueuedHeader(RecordLayout<T>(), q) && Members(*static_cast<T*>(q.target));
    }

    template <class T> bool List(const Pending& q) {
        if (!QueuedHeader(ListLayout<T>(), q) || !Need(13) || Take8() != RReference) return false;
        int32_t items = Take32(), size = Take32();
        Take32();  // _version
        // Each of the _size records takes a reference of five bytes in the _items to come.
        if (!Claim(items, Taken) || size < 0 || size_t(size) > Left() / 5) return false;
        Queue(&StreamDecoder::Items<T>, items, q.target, size);
        return true;
    }

    template <class T> bool Items(const Pending& q) {
        if (!Need(14) || Take8() != RBinaryArray || Take32() != q.id ||
            Take8() != uint8_t(eng::nrbf::BinaryArrayType::Single) || Take32() != 1)
            return false;
        int32_t len = Take32();
        if (len < q.size || !Match(ListLayout<T>().items) || !Spend(cells_, size_t(len)) ||
            !Spend(budget_, 16 * size_t(q.size)))
            return false;
        auto& list = *static_cast<RecordList<T>*>(q.target);
        list.reserve(size_t(q.size));
        for (int32_t i = 0; i < q.size; ++i) {
            if (!Need(5) || Take8() != RReference) return false;
            int32_t id = Take32();
            if (!Claim(id, Taken)) return false;
            auto r = std::make_shared<T>();
            Queue(&StreamDecoder::Record<T>, id, r.get());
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
