#pragma once
#include <nlohmann/json.hpp>
#include <concepts>
#include <set>
#include <string_view>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Json.h"
#include "engine/resources/Picture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {

// An object template: a layout file ("templates/Tile") or an object of the scene to copy.
struct Template {
    std::string layout;
    Object* object = nullptr;
    bool empty() const { return layout.empty() && !object; }
};

// Reads a component's authored fields from its layout entry (and writes them back out when an
// object is copied). A component lists its fields once:
//   void bind(Binder& b) override { b.ref("stone", stone); b.value("taptarget", taptarget); }
// Object paths: "/A/B" from the scene's roots, "." "./x" "../x" from the component's own object,
// anything else from the root of the layout being loaded ("^" is that root itself).
class Binder {
public:
    enum class Mode { Read, Write };

    // Reading: fields come from `fields`; paths resolve against self and root.
    Binder(const nlohmann::json& fields, Object* self, Object* root, std::string where);
    // Writing: fields go to `out`; references are written relative to root when inside it.
    Binder(nlohmann::json& out, Object* self, Object* root);

    Mode mode() const { return mode_; }
    bool reading() const { return mode_ == Mode::Read; }
    bool has(const char* key) const { return in_ && in_->contains(key); }

    template <class T> void value(const char* key, T& field) {
        if (mode_ == Mode::Write) {
            if constexpr (std::is_enum_v<T>) (*out_)[key] = static_cast<std::underlying_type_t<T>>(field);
            else (*out_)[key] = field;
            return;
        }
        const nlohmann::json* j = Take(key);
        if (!j) return;
        try {
            if constexpr (std::is_enum_v<T>) {
                // Enumerations with a ParseEnum(text, T&) overload may be authored by name.
                if constexpr (requires(std::string_view t, T& v) { { ParseEnum(t, v) } -> std::same_as<bool>; }) {
                    if (j->is_string()) {
                        if (!ParseEnum(j->get_ref<const std::string&>(), field)) Fail(key, "unknown name " + j->dump());
                        return;
                    }
                }
                field = static_cast<T>(j->get<std::underlying_type_t<T>>());
            } else {
                field = j->get<T>();
            }
        } catch (const std::exception& e) {
            Fail(key, e.what());
        }
    }

    void ref(const char* key, Object*& field);
    template <class C> void ref(const char* key, C*& field) {
        static_assert(std::is_base_of_v<Component, C>);
        if (mode_ == Mode::Write) {
            (*out_)[key] = field ? PathOf(field->object()) : nlohmann::json(nullptr);
            return;
        }
        const nlohmann::json* j = Take(key);
        if (!j) return;
        field = ResolveComponent<C>(key, *j);
    }
    void refs(const char* key, std::vector<Object*>& field);
    template <class C> void refs(const char* key, std::vector<C*>& field) {
        if (mode_ == Mode::Write) {
            auto arr = nlohmann::json::array();
            for (auto* c : field) arr.push_back(c ? PathOf(c->object()) : nlohmann::json(nullptr));
            (*out_)[key] = arr;
            return;
        }
        const nlohmann::json* j = Take(key);
        if (!j) return;
        if (!j->is_array()) return Fail(key, "expected a list of object paths");
        field.clear();
        for (auto& item : *j) field.push_back(ResolveComponent<C>(key, item));
    }
    void prefab(const char* key, Template& field);

    // An error of the component as a whole (a collider without a body), naming the layout and
    // the object's whole path.
    void Error(const std::string& what) { errors_.push_back(Where() + ": " + what); }

    // Errors found while binding (unknown fields, bad values, missing objects), with where they are.
    const std::vector<std::string>& errors() const { return errors_; }
    // Fields present in the layout but never asked for.
    std::vector<std::string> UnusedKeys() const;

private:
    const nlohmann::json* Take(const char* key);
    void Fail(const char* key, const std::string& what);
    std::string Where() const { return where_ + " (object " + (self_ ? self_->Path() : std::string("?")) + ")"; }
    Object* Resolve(const char* key, const nlohmann::json& path);
    nlohmann::json PathOf(const Object* target) const;
    template <class C> C* ResolveComponent(const char* key, const nlohmann::json& path) {
        Object* o = Resolve(key, path);
        if (!o) return nullptr;
        C* c = o->GetComponent<C>();
        if (!c) Fail(key, "object " + o->Path() + " has no component of the expected type");
        return c;
    }

    Mode mode_;
    const nlohmann::json* in_ = nullptr;
    nlohmann::json* out_ = nullptr;
    Object* self_;
    Object* root_;
    std::string where_;
    std::set<std::string> used_;
    std::vector<std::string> errors_;
};

}  // namespace eng
