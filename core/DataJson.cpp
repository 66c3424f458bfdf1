/*
 * Turns a save record into JSON and back by walking its declared member list, so neither direction
 * names a member. Both choose the conversion for a member at compile time from its kind, and
 * nested records recurse through the same code. The writer builds ordered objects and has no
 * failure path. The reader first checks an object's keys as a set, then reads members in stored
 * order and stops at the first bad value, whose path and reason travel back through one error
 * string. FromJson hands out a record only when the whole tree was read.
 */
#include "core/DataJson.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <fmt/format.h>
#include <limits>

using nlohmann::json;
using nlohmann::ordered_json;
using SaveFile::schema::Shape;

namespace SaveFile {

namespace {

template <class T> const T* Present(const T& v) { return &v; }
// Chosen over the plain overload for an optional, so a missing value and a present one both reach
// the writer as a pointer.
template <class T> const T* Present(const std::optional<T>& v) { return v ? &*v : nullptr; }

// Non-finite numbers have no JSON form; they come out as null.
ordered_json Real(double v) { return std::isfinite(v) ? ordered_json(v) : ordered_json(nullptr); }

template <class T> ordered_json Record(const T& r) {
    ordered_json j = ordered_json::object();
    schema::ForEach<T>([&](const auto& m) {
        using K = typename std::decay_t<decltype(m)>::Kind;
        const auto& v = m.Of(r);
        // Indexing creates the key before the value is known, so a member with no value still
        // appears, in stored order.
        ordered_json& out = j[std::string(m.name)];
        // Single and Double also have the Primitive shape, so they must be caught here before the
        // shape tests, or non-finite values would skip Real.
        if constexpr (std::is_floating_point_v<std::decay_t<decltype(v)>>) {
            out = Real(v);
        } else if constexpr (K::shape == Shape::Primitive || K::shape == Shape::Ticks || K::shape == Shape::Text) {
            out = v;
        } else if constexpr (K::shape == Shape::Ints) {
            const auto* a = Present(v);
            out = a ? ordered_json(*a) : ordered_json(nullptr);
        } else if constexpr (K::shape == Shape::List) {
            const auto* l = Present(v);
            if (!l) {
                out = nullptr;
                // Leaves only the lambda for this member; ForEach goes on to the next one.
                return;
            }
            out = ordered_json::array();
            for (const auto& e : *l) out.push_back(e ? Record(*e) : ordered_json(nullptr));
        } else if constexpr (K::shape == Shape::Ref) {
            out = v ? Record(*v) : ordered_json(nullptr);
        } else {
            out = int32_t(v);
        }
    });
    return j;
}

// Reads one record's keys, naming where a bad value sits.
class In {
public:
    std::string error;

    template <class T> bool Record(const json& j, const std::string& where, T& r) {
        // Built once for each record type T and reused by every later record of that type, such as
        // the elements of a list.
        static const auto keys = [] {
            std::array<std::string, schema::MemberCount<T>> k;
            size_t i = 0;
            schema::ForEach<T>([&](const auto& m) { k[i++] = std::string(m.name); });
            return k;
        }();
        // This must pass before any member is read: indexing a const json with a key it lacks is
        // undefined.
        if (!Object(j, where, keys)) return false;
        return schema::All<T>([&](const auto& m) {
            // The path grows with depth: member b of the third record in a top-level list a is
            // reported as "a[2].b".
            return Field(j[std::string(m.name)], where.empty() ? std::string(m.name) : fmt::format("{}.{}", where, m.name), m,
                         m.Of(r));
        });
    }

private:
    template <class Keys> bool Object(const json& j, const std::string& where, const Keys& keys) {
        if (!j.is_object()) return Fail(where, "an object", j);
        // Reports the first missing key in stored order. The object itself is not shown, as the
        // key's name says enough.
        for (const auto& k : keys)
            if (!j.contains(k)) return Fail(where, fmt::format("an object with the key \"{}\"", k), j, false);
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) {
                error = fmt::format("{}: unknown key \"{}\"", where.empty() ? "record" : where, it.key());
                return false;
            }
        return true;
    }

    template <class F, class V> bool Field(const json& j, const std::string& where, const F& m, V& out) {
        using K = typename F::Kind;
        // A bool is a Primitive too and would otherwise be read as a number, so it is tested
        // before the shapes.
        if constexpr (std::is_same_v<V, bool>) {
            return Bool(j, where, out);
        } else if constexpr (std::is_floating_point_v<V>) {
            double v = 0;
            // The limit is that of the field's own type, so 1e39 is refused for a float before the
            // narrowing below but accepted for a double.
            if (!Real(j, where, std::numeric_limits<V>::max(), v)) return false;
            out = V(v);
            return true;
        } else if constexpr (K::shape == Shape::Primitive) {
            return Num(j, where, out);
        } else if constexpr (K::shape == Shape::Ticks) {
            return Int(j, where, 0, eng::nrbf::MaxDateTimeTicks, out);
        } else if constexpr (K::shape == Shape::Text) {
            if (!j.is_string()) return Fail(where, "a string", j);
            out = j.get<std::string>();
            return true;
        } else if constexpr (K::shape == Shape::Ints) {
            return Ints(j, where, out);
        } else if constexpr (K::shape == Shape::List) {
            return List<typename K::Element>(j, where, out);
        } else if constexpr (K::shape == Shape::Ref) {
            // Null leaves the reference empty. Otherwise a new record is filled first and attached
            // only once all of it was read.
            out.reset();
            if (j.is_null()) return true;
            auto r = std::make_shared<typename K::Record>();
            if (!Record(j, where, *r)) return false;
            out = std::move(r);
            return true;
        } else {
            int64_t v = 0;
            // An enumeration takes 0 up to its largest named value: with a last value of 3, 3 is
            // read and 4 is refused.
            if (!Int(j, where, 0, m.value.last, v)) return false;
            out = V(v);
            return true;
        }
    }

    // Takes whole numbers in lo..hi, both ends included, also when written as a float: 3.0 reads
    // as 3, 3.5 is refused. hi must not be negative, since it is compared as unsigned below. out
    // may already be changed when this fails.
    bool Int(const json& j, const std::string& where, int64_t lo, int64_t hi, int64_t& out) {
        bool integral = j.is_number_integer() || (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>());
        std::string range = fmt::format("an integer from {} to {}", lo, hi);
        if (!integral) return Fail(where, range, j);
        // Unsigned values also count as integers, so they are tested first. Without this
        // 18446744073709551615 would turn into -1 and pass as a valid Int32.
        if (j.is_number_unsigned()) {
            uint64_t u = j.get<uint64_t>();
            if (u > uint64_t(hi)) return Fail(where, range, j);
            out = int64_t(u);
        } else if (j.is_number_integer()) {
            out = j.get<int64_t>();
        } else {
            double d = j.get<double>();
            // Checked while still a double, because converting a value such as 1e300 to int64_t is
            // undefined.
            if (d < double(lo) || d > double(hi)) return Fail(where, range, j);
            out = int64_t(d);
        }
        if (out < lo || out > hi) return Fail(where, range, j);
        return true;
    }
    // The range comes from T, which must fit in int64_t: for uint32_t it is 0 to 4294967295.
    template <class T> bool Num(const json& j, const std::string& where, T& out) {
        int64_t v;
        if (!Int(j, where, int64_t(std::numeric_limits<T>::min()), int64_t(std::numeric_limits<T>::max()), v)) return false;
        out = T(v);
        return true;
    }
    bool Real(const json& j, const std::string& where, double limit, double& out) {
        // Whole numbers are accepted as well, so 5 is as good as 5.0.
        if (!j.is_number() || std::fabs(j.get<double>()) > limit) return Fail(where, "a finite number that fits", j);
        out = j.get<double>();
        return true;
    }
    bool Bool(const json& j, const std::string& where, bool& out) {
        if (!j.is_boolean()) return Fail(where, "true or false", j);
        out = j.get<bool>();
        return true;
    }
    // An array member that may hold no value takes null too.
    template <class V> bool Nullable(const json&, V&) { return false; }
    // Preferred for optional members. Emptying the member first means null leaves it without a
    // value; for plain members the overload above lets null fall through to the array check, which
    // refuses it.
    template <class V> bool Nullable(const json& j, std::optional<V>& out) {
        out.reset();
        return j.is_null();
    }
    // Gives an empty container to append to, dropping any starting value the member had.
    template <class V> static V& Fill(V& v) {
        v.clear();
        return v;
    }
    // Makes a present but empty list, so that [] stays distinct from null.
    template <class V> static V& Fill(std::optional<V>& v) { return v.emplace(); }

    template <class V> bool Ints(const json& j, const std::string& where, V& out) {
        if (Nullable(j, out)) return true;
        if (!j.is_array()) return Fail(where, "an array of integers", j);
        auto& ints = Fill(out);
        for (size_t i = 0; i < j.size(); ++i) {
            int32_t v;
            if (!Num(j[i], fmt::format("{}[{}]", where, i), v)) return false;
            ints.push_back(v);
        }
        return true;
    }
    template <class T, class V> bool List(const json& j, const std::string& where, V& out) {
        // Only affects the wording of the error; Nullable decides whether null is taken.
        constexpr bool nullable = !std::is_same_v<V, RecordList<T>>;
        if (Nullable(j, out)) return true;
        if (!j.is_array()) return Fail(where, nullable ? "an array of records or null" : "an array of records", j);
        auto& list = Fill(out);
        for (size_t i = 0; i < j.size(); ++i) {
            auto r = std::make_shared<T>();
            // Elements must be objects, so a null inside the array fails here with its index in
            // the path.
            if (!Record(j[i], fmt::format("{}[{}]", where, i), *r)) return false;
            list.push_back(std::move(r));
        }
        return true;
    }

    // Always returns false so that callers can return it directly. An empty path means the top
    // record and is named "record". The found value is cut to 40 characters: 37 and three dots.
    bool Fail(const std::string& where, std::string_view expected, const json& found, bool show = true) {
        std::string shown = found.dump();
        if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
        error = show ? fmt::format("{}: expected {}, found {}", where.empty() ? "record" : where, expected, shown)
                     : fmt::format("{}: expected {}", where.empty() ? "record" : where, expected);
        return false;
    }
};

}  // namespace

ordered_json ToJson(const Data& d) { return Record(d); }

std::shared_ptr<Data> FromJson(const json& j, std::string& error) {
    In in;
    auto d = std::make_shared<Data>();
    // The empty path marks the top level, so member paths start without a dot. On failure the
    // partly filled record is dropped; on success error is left as it was.
    if (!in.Record(j, "", *d)) {
        error = in.error;
        return nullptr;
    }
    return d;
}

}  // namespace SaveFile
