#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/resources/Picture.h"

// Reads one authored definition field by field. Every field is required: a missing one, a value of
// the wrong type or one outside its range is an error that names the file and the field, e.g.
//   content/data/Game/game_03.json: field 'button': expected an integer from 1 to 3, found "two"
// Nested readers (list entries) share the errors of the reader they came from.
class DefinitionReader {
public:
    DefinitionReader(const nlohmann::json& value, std::string file);

    bool ok() const { return errors_->empty(); }
    const std::vector<std::string>& errors() const { return *errors_; }
    const std::string& file() const { return file_; }
    void Fail(const std::string& field, const std::string& what);

    template <class Int> void Integer(const char* key, Int& out,
                                      int64_t min = int64_t(std::numeric_limits<Int>::min()),
                                      int64_t max = int64_t(std::numeric_limits<Int>::max())) {
        static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
        if (const auto* j = Field(key)) ReadInteger(*j, Name(key), out, min, max);
    }
    void Bool(const char* key, bool& out);
    void Float(const char* key, float& out, float min = -std::numeric_limits<float>::max(),
               float max = std::numeric_limits<float>::max());
    void String(const char* key, std::string& out);  // not empty
    void Picture(const char* key, eng::Picture& out);  // a picture name, not empty

    template <class Int> void IntegerList(const char* key, std::vector<Int>& out,
                                          int64_t min = int64_t(std::numeric_limits<Int>::min()),
                                          int64_t max = int64_t(std::numeric_limits<Int>::max())) {
        const auto* j = List(key);
        if (!j) return;
        out.clear();
        for (size_t i = 0; i < j->size(); ++i) {
            Int v{};
            ReadInteger((*j)[i], Name(key, i), v, min, max);
            out.push_back(v);
        }
    }
    void FloatList(const char* key, std::vector<float>& out, float min = -std::numeric_limits<float>::max(),
                   float max = std::numeric_limits<float>::max());
    void PictureList(const char* key, std::vector<eng::Picture>& out);
    // A list of objects: each entry is read by `each` with a reader of its own.
    template <class F> void ObjectList(const char* key, F&& each) {
        const auto* j = List(key);
        if (!j) return;
        for (size_t i = 0; i < j->size(); ++i) {
            const auto& item = (*j)[i];
            if (!item.is_object()) {
                Fail(Name(key, i), "expected an object, found " + Show(item));
                continue;
            }
            DefinitionReader nested(item, file_, Name(key, i), errors_);
            each(nested, i);
            nested.RejectUnknown();
        }
    }

    // Fields present in the definition that no one asked for (most likely a misspelt name).
    void RejectUnknown();

    // The field's name as errors give it ("requireItems[1].amount").
    std::string Name(const char* key) const;
    std::string Name(const char* key, size_t index) const;

private:
    DefinitionReader(const nlohmann::json& value, std::string file, std::string prefix,
                     std::shared_ptr<std::vector<std::string>> errors);
    const nlohmann::json* Field(const char* key);
    const nlohmann::json* List(const char* key);
    static std::string Show(const nlohmann::json& j);
    template <class Int> void ReadInteger(const nlohmann::json& j, const std::string& name, Int& out, int64_t min,
                                          int64_t max) {
        std::string range = "an integer from " + std::to_string(min) + " to " + std::to_string(max);
        bool integral = j.is_number_integer() ||
                        (j.is_number_float() && std::isfinite(j.get<double>()) &&
                         j.get<double>() == std::floor(j.get<double>()) && std::fabs(j.get<double>()) < 9e15);
        if (!integral) return Fail(name, "expected " + range + ", found " + Show(j));
        int64_t v;
        if (j.is_number_unsigned()) {
            uint64_t u = j.get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<int64_t>::max())) return Fail(name, "expected " + range + ", found " + Show(j));
            v = int64_t(u);
        } else if (j.is_number_integer()) {
            v = j.get<int64_t>();
        } else {
            v = int64_t(j.get<double>());
        }
        if (v < min || v > max) return Fail(name, "expected " + range + ", found " + Show(j));
        out = Int(v);
    }

    const nlohmann::json& value_;
    std::string file_;
    std::string prefix_;
    std::shared_ptr<std::vector<std::string>> errors_;
    std::set<std::string> used_;
};

// Definitions whose ids must be unique: a checked definition joins out.items, a faulty one adds its
// errors, and an id seen before is an error that names both files.
class UniqueDefinitions {
public:
    template <class List, class T>
    void Keep(List& out, const DefinitionReader& r, const char* idField, const std::string& id, std::shared_ptr<T>&& item) {
        if (!r.ok()) {
            out.errors.insert(out.errors.end(), r.errors().begin(), r.errors().end());
            return;
        }
        auto [it, fresh] = seen_.emplace(id, r.file());
        if (!fresh) {
            out.errors.push_back(r.file() + ": field '" + idField + "': " + id + " is already the id of " + it->second);
            return;
        }
        out.items.push_back(std::move(item));
    }

private:
    std::map<std::string, std::string> seen_;  // id -> file
};
