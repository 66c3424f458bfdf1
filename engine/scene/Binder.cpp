/*
 * Carries a component's fields between JSON and memory, in a direction fixed by the constructor.
 * Reading takes each key from the input, marks it used and turns path strings into objects;
 * writing makes the same calls store values and turn objects back into paths. Bad input is added
 * to a list of errors and binding goes on, so one pass can report several.
 */
#include "engine/scene/Binder.h"

#include "engine/scene/World.h"

namespace eng {

namespace {
// Roots of a scene that is being loaded and is not yet in the world.
thread_local const std::vector<std::unique_ptr<Object>>* tPendingRoots = nullptr;
}  // namespace

// Only the address is kept, and per thread. The list must outlive its use here, until another call
// replaces it or passes null.
void SetPendingRootsForBinding(const std::vector<std::unique_ptr<Object>>* roots) { tPendingRoots = roots; }

Binder::Binder(const nlohmann::json& fields, Object* self, Object* root, std::string where)
    : mode_(Mode::Read), in_(&fields), self_(self), root_(root), where_(std::move(where)) {}

Binder::Binder(nlohmann::json& out, Object* self, Object* root)
    : mode_(Mode::Write), out_(&out), self_(self), root_(root) {
    // Anything but an object is replaced, so that fields can be stored by key; an existing object
    // keeps its entries.
    if (!out_->is_object()) *out_ = nlohmann::json::object();
}

const nlohmann::json* Binder::Take(const char* key) {
    if (!in_ || !in_->is_object()) return nullptr;
    auto it = in_->find(key);
    if (it == in_->end()) return nullptr;
    // Marked even if the value later proves bad, so a field with an error is not also listed as
    // unused.
    used_.insert(key);
    return &*it;
}

void Binder::Fail(const char* key, const std::string& what) {
    errors_.push_back(Where() + ": field '" + key + "': " + what);
}

std::vector<std::string> Binder::UnusedKeys() const {
    std::vector<std::string> out;
    if (!in_ || !in_->is_object()) return out;
    for (auto& [k, v] : in_->items())
        if (k != "type" && !used_.count(k)) out.push_back(k);
    return out;
}

// Expects the path without its leading slash: "A/B/C" splits into root "A" and rest "B/C".
static Object* FindAbsolute(std::string_view path) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // The first pending root with the right name settles the lookup; if the rest is not found
    // under it, the current world is not asked.
    if (tPendingRoots)
        for (auto& r : *tPendingRoots)
            if (r->name() == first) return r->FindPath(rest);
    if (World* w = World::Current()) return w->Find(path);
    return nullptr;
}

Object* Binder::Resolve(const char* key, const nlohmann::json& j) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) {
        Fail(key, "expected an object path");
        return nullptr;
    }
    const std::string& path = j.get_ref<const std::string&>();
    Object* found = nullptr;
    if (path.empty()) return nullptr;
    // Only the exact dot forms start from the component's own object. A name such as ".hidden" is
    // looked up from the root.
    if (path == "^") found = root_;
    else if (path[0] == '/') found = FindAbsolute(std::string_view(path).substr(1));
    else if (path == "." || path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0 || path == "..")
        found = self_ ? self_->FindPath(path) : nullptr;
    else found = root_ ? root_->FindPath(path) : nullptr;
    if (!found) Fail(key, "no object at path '" + path + "'");
    return found;
}

nlohmann::json Binder::PathOf(const Object* target) const {
    if (!target) return nullptr;
    // The root needs its own mark, because its relative path would be empty and Resolve reads an
    // empty path as no object.
    if (target == root_) return "^";
    std::string rel;
    // Names are put in front while climbing: for B inside A inside the root, rel goes from "B" to
    // "A/B". A target outside the root gets an absolute path.
    for (const Object* o = target; o; o = o->parent()) {
        if (o == root_) return rel;
        rel = rel.empty() ? o->name() : o->name() + "/" + rel;
    }
    return "/" + target->Path();
}

void Binder::ref(const char* key, Object*& field) {
    if (mode_ == Mode::Write) {
        (*out_)[key] = PathOf(field);
        return;
    }
    const nlohmann::json* j = Take(key);
    // A missing key keeps the field's present value, whereas an explicit null clears it.
    if (!j) return;
    field = Resolve(key, *j);
}

void Binder::refs(const char* key, std::vector<Object*>& field) {
    if (mode_ == Mode::Write) {
        auto arr = nlohmann::json::array();
        for (auto* o : field) arr.push_back(PathOf(o));
        (*out_)[key] = arr;
        return;
    }
    const nlohmann::json* j = Take(key);
    if (!j) return;
    if (!j->is_array()) return Fail(key, "expected a list of object paths");
    field.clear();
    // A path that fails still adds a null, so positions match the authored list.
    for (auto& item : *j) field.push_back(Resolve(key, item));
}

void Binder::prefab(const char* key, Template& field) {
    if (mode_ == Mode::Write) {
        // The object wins if both are set, and "@" tells its path from a layout name; the root
        // itself is written "@^".
        if (field.object) (*out_)[key] = "@" + PathOf(field.object).get<std::string>();
        else if (!field.layout.empty()) (*out_)[key] = field.layout;
        else (*out_)[key] = nullptr;
        return;
    }
    const nlohmann::json* j = Take(key);
    if (!j || j->is_null()) return;
    if (!j->is_string()) return Fail(key, "expected a template name or @object path");
    const std::string& s = j->get_ref<const std::string&>();
    // Setting one kind clears the other, so a field read here never names both a layout and an
    // object.
    if (!s.empty() && s[0] == '@') {
        field.layout.clear();
        field.object = Resolve(key, nlohmann::json(s.substr(1)));
    } else {
        field.layout = s;
        field.object = nullptr;
    }
}

}  // namespace eng
