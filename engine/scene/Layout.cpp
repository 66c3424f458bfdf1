/*
 * Turns layout JSON into detached object trees, and live objects back into JSON. Build fetches the
 * parsed file through Get, and Builder::Node recurses over it, creating objects and queueing one
 * PendingBind per component. Overrides patch the queued fields, so BindAll may run only once the
 * whole tree stands. Most problems are gathered as strings while the rest is still built, so a
 * Result may hold both roots and errors. Serialize writes a node that BuildNode can read again,
 * which is how World copies objects.
 */
#include "engine/scene/Layout.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/resources/Pictures.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"

namespace eng {

void SetPendingRootsForBinding(const std::vector<std::unique_ptr<Object>>* roots);

namespace Layout {
namespace {

// std::map keeps its entries in place when others are inserted, so pointers handed out by Get
// survive later loads. Node relies on this, as it loads templates while still reading the
// including layout. ClearCache ends the life of those pointers, so it must not run during a build.
std::map<std::string, nlohmann::json>& Cache() {
    static std::map<std::string, nlohmann::json> cache;
    return cache;
}

// A component waiting to be bound. fields is a copy of the layout entry, so overrides can change
// it without touching the cached template, which other instances share.
struct PendingBind {
    Component* component;
    nlohmann::json fields;
    Object* root;
    std::string where;
};

struct Builder {
    std::vector<PendingBind> binds;
    std::vector<std::string> errors;
    int depth = 0;

    std::unique_ptr<Object> Node(const nlohmann::json& node, const std::string& where, Object* templateRoot);
};

struct AnchorPreset {
    const char* name;
    Vec2 min, max;
};
// y grows upward, so the top presets have y = 1. Where min and max are equal on an axis, the size
// there is sizeDelta alone; where they differ, it follows the parent: stretch-top spans x 0 to 1
// and stays on the upper edge.
constexpr AnchorPreset kPresets[] = {
    {"center", {0.5f, 0.5f}, {0.5f, 0.5f}},     {"top", {0.5f, 1}, {0.5f, 1}},
    {"bottom", {0.5f, 0}, {0.5f, 0}},           {"left", {0, 0.5f}, {0, 0.5f}},
    {"right", {1, 0.5f}, {1, 0.5f}},            {"top-left", {0, 1}, {0, 1}},
    {"top-right", {1, 1}, {1, 1}},              {"bottom-left", {0, 0}, {0, 0}},
    {"bottom-right", {1, 0}, {1, 0}},           {"stretch", {0, 0}, {1, 1}},
    {"stretch-top", {0, 1}, {1, 1}},            {"stretch-middle", {0, 0.5f}, {1, 0.5f}},
    {"stretch-bottom", {0, 0}, {1, 0}},         {"stretch-left", {0, 0}, {0, 1}},
    {"stretch-center", {0.5f, 0}, {0.5f, 1}},   {"stretch-right", {1, 0}, {1, 1}},
};

}  // namespace

// Fields that are not named keep their value, so an override can change the position alone. Keys
// come in sorted order, which puts anchor before anchorMax and anchorMin, and explicit values
// therefore win over a preset. On failure, fields handled before the bad one stay changed.
bool ApplyRect(const nlohmann::json& rect, RectTransform& rt, std::string& error) {
    if (!rect.is_object()) {
        error = "rect must be an object";
        return false;
    }
    try {
        for (auto& [k, v] : rect.items()) {
            if (k == "anchor") {
                bool found = false;
                for (auto& p : kPresets)
                    if (v == p.name) {
                        rt.anchorMin = p.min;
                        rt.anchorMax = p.max;
                        found = true;
                    }
                if (!found) {
                    error = "unknown anchor preset " + v.dump();
                    return false;
                }
            } else if (k == "anchorMin") rt.anchorMin = v.get<Vec2>();
            else if (k == "anchorMax") rt.anchorMax = v.get<Vec2>();
            else if (k == "pivot") rt.pivot = v.get<Vec2>();
            else if (k == "pos") rt.anchoredPosition = v.get<Vec2>();
            else if (k == "size") rt.sizeDelta = v.get<Vec2>();
            else if (k == "scale") rt.localScale = v.is_number() ? Vec2{v.get<float>(), v.get<float>()} : v.get<Vec2>();
            else if (k == "rotation") rt.localRotation = v.get<float>();
            else {
                error = "unknown rect field '" + k + "'";
                return false;
            }
        }
    } catch (const std::exception& e) {
        error = std::string("bad rect value: ") + e.what();
        return false;
    }
    return true;
}

// Takes the template or an empty object first, then the node's own fields, components, children,
// and overrides last. templateRoot is the root handed on to Binder, null when this node starts a
// tree of its own. Each null return comes before the node has queued a bind, so no PendingBind
// refers to a dropped object.
std::unique_ptr<Object> Builder::Node(const nlohmann::json& node, const std::string& where, Object* templateRoot) {
    if (++depth > 64) {
        errors.push_back(where + ": layouts nest deeper than 64 levels (a template that includes itself?)");
        // The guard below does not exist yet on this path, so the count is taken back by hand.
        --depth;
        return nullptr;
    }
    struct DepthGuard { int& d; ~DepthGuard() { --d; } } guard{depth};
    if (!node.is_object()) {
        errors.push_back(where + ": a node must be an object");
        return nullptr;
    }
    std::unique_ptr<Object> obj;
    std::string name = node.value("name", std::string());
    std::string here = where + ":" + (name.empty() ? "<unnamed>" : name);

    if (auto t = node.find("template"); t != node.end()) {
        if (!t->is_string()) {
            errors.push_back(here + ": template must be a layout name");
            return nullptr;
        }
        std::string err;
        const nlohmann::json* tj = Get(t->get<std::string>(), &err);
        if (!tj) {
            errors.push_back(here + ": " + err);
            return nullptr;
        }
        // Null makes the template's top object the root for its own components, so their binders
        // get the same kind of root wherever the template is used.
        obj = Node(*tj, FileOf(t->get<std::string>()), nullptr);
        if (!obj) return nullptr;
        if (!name.empty()) obj->SetName(name);
    } else {
        obj = std::make_unique<Object>(name);
    }
    Object* root = templateRoot ? templateRoot : obj.get();

    for (auto& [k, v] : node.items()) {
        if (k == "name" || k == "template" || k == "components" || k == "children" || k == "overrides") continue;
        // The tree has no world and nothing in it is awoken, so this only sets the flag and runs
        // no callback.
        if (k == "active") {
            if (!v.is_boolean()) errors.push_back(here + ": active must be true or false");
            else obj->SetActive(v.get<bool>());
        } else if (k == "rect") {
            std::string err;
            if (!ApplyRect(v, obj->rect(), err)) errors.push_back(here + ": " + err);
        } else if (k == "comment") {
        } else {
            errors.push_back(here + ": unknown node field '" + k + "'");
        }
    }

    if (auto cs = node.find("components"); cs != node.end()) {
        if (!cs->is_array()) errors.push_back(here + ": components must be a list");
        else
            for (auto& cj : *cs) {
                std::string type = cj.is_object() ? cj.value("type", std::string()) : std::string();
                auto comp = ComponentRegistry::Create(type);
                if (!comp) {
                    errors.push_back(here + ": unknown component type '" + type + "'");
                    continue;
                }
                Component* raw = obj->AddComponent(std::move(comp));
                binds.push_back({raw, cj, root, here + "/" + type});
            }
    }
    if (auto ch = node.find("children"); ch != node.end()) {
        if (!ch->is_array()) errors.push_back(here + ": children must be a list");
        else
            for (auto& cj : *ch) {
                auto child = Node(cj, where, root);
                if (child) obj->AdoptChild(std::move(child));
            }
    }
    // Runs after the children, so path can reach objects from the template as well as from this
    // node. The template's node was built first with its own overrides, so the including layout
    // has the last word.
    if (auto ov = node.find("overrides"); ov != node.end()) {
        if (!ov->is_array()) errors.push_back(here + ": overrides must be a list");
        else
            for (auto& oj : *ov) {
                std::string path = oj.value("path", std::string());
                std::string type = oj.value("type", std::string());
                Object* target = obj->FindPath(path);
                if (!target) {
                    errors.push_back(here + ": override path '" + path + "' not found");
                    continue;
                }
                bool applied = false;
                const nlohmann::json fields = oj.value("fields", nlohmann::json::object());
                // Only the first component of that type on the target is patched. Fields are
                // replaced one by one: an override of text alone keeps the other fields the
                // template gave.
                for (auto& pb : binds)
                    if (pb.component->object() == target && pb.component->typeName() == type) {
                        for (auto& [fk, fv] : fields.items()) pb.fields[fk] = fv;
                        applied = true;
                        break;
                    }
                if (!applied) errors.push_back(here + ": override: no " + type + " at '" + path + "'");
                if (auto r = oj.find("rect"); r != oj.end()) {
                    std::string err;
                    if (!ApplyRect(*r, target->rect(), err)) errors.push_back(here + ": " + err);
                }
                if (auto a = oj.find("active"); a != oj.end() && a->is_boolean()) target->SetActive(a->get<bool>());
            }
    }
    return obj;
}

// Unused keys are asked for after bind, when the component has made its requests, and each is
// reported as an unknown field.
static void BindAll(Builder& b, std::vector<std::string>& errors) {
    for (auto& pb : b.binds) {
        Binder binder(pb.fields, pb.component->object(), pb.root, pb.where);
        pb.component->bind(binder);
        for (auto& e : binder.errors()) errors.push_back(e);
        for (auto& k : binder.UnusedKeys()) errors.push_back(pb.where + ": unknown field '" + k + "'");
    }
}

std::string FileOf(const std::string& name) {
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) return name;
    return "layouts/" + name + ".json";
}

// A failed read is not cached, so a later call tries the file again. Preloading is requested on
// cache hits too.
const nlohmann::json* Get(const std::string& name, std::string* error) {
    auto& cache = Cache();
    auto it = cache.find(name);
    if (it == cache.end()) {
        auto r = Resources::ReadJson(FileOf(name));
        if (!r) {
            if (error) *error = r.error;
            Log::Error("{}", r.error);
            return nullptr;
        }
        it = cache.emplace(name, std::move(r.value)).first;
    }
    // Its pictures start decoding in the background while the objects are built.
    Pictures::PreloadLayout(name, it->second);
    return &it->second;
}

void ClearCache() { Cache().clear(); }

Result Build(const std::string& name) {
    Result res;
    std::string err;
    const nlohmann::json* j = Get(name, &err);
    if (!j) {
        res.errors.push_back(err);
        return res;
    }
    Builder b;
    std::string where = FileOf(name);
    if (j->is_object() && j->contains("roots")) {
        const auto& roots = (*j)["roots"];
        if (!roots.is_array()) res.errors.push_back(where + ": roots must be a list");
        else
            for (auto& node : roots)
                if (auto o = b.Node(node, where, nullptr)) res.roots.push_back(std::move(o));
    } else if (auto o = b.Node(*j, where, nullptr)) {
        res.roots.push_back(std::move(o));
    }
    // The list is local to this call, so the pointer is set just around binding and reset before
    // the result is returned.
    SetPendingRootsForBinding(&res.roots);
    BindAll(b, b.errors);
    SetPendingRootsForBinding(nullptr);
    res.errors.insert(res.errors.end(), b.errors.begin(), b.errors.end());
    return res;
}

Result BuildNode(const nlohmann::json& node, const std::string& where) {
    Result res;
    Builder b;
    if (auto o = b.Node(node, where, nullptr)) res.roots.push_back(std::move(o));
    SetPendingRootsForBinding(&res.roots);
    BindAll(b, b.errors);
    SetPendingRootsForBinding(nullptr);
    res.errors = std::move(b.errors);
    return res;
}

// Lets each component's bind fill fields through the Binder, so the same method serves both
// directions. The rect is written with anchorMin and anchorMax, never as a preset. Children
// already marked destroyed are left out, so a copy does not bring them back.
static nlohmann::json SerializeNode(const Object& o, Object* root) {
    nlohmann::json n = nlohmann::json::object();
    n["name"] = o.name();
    n["active"] = o.activeSelf();
    const auto& r = o.rect();
    n["rect"] = {{"anchorMin", r.anchorMin}, {"anchorMax", r.anchorMax}, {"pivot", r.pivot},
                 {"pos", r.anchoredPosition}, {"size", r.sizeDelta}, {"scale", r.localScale},
                 {"rotation", r.localRotation}};
    auto comps = nlohmann::json::array();
    for (auto& c : o.components()) {
        if (c->typeName().empty()) {
            Log::Warn("copy of {}: component without a registered type is left out", o.Path());
            continue;
        }
        nlohmann::json fields = nlohmann::json::object();
        Binder w(fields, const_cast<Object*>(&o), root);
        c->bind(w);
        fields["type"] = c->typeName();
        comps.push_back(std::move(fields));
    }
    n["components"] = std::move(comps);
    auto kids = nlohmann::json::array();
    for (auto& ch : o.children())
        if (!ch->destroyed()) kids.push_back(SerializeNode(*ch, root));
    n["children"] = std::move(kids);
    return n;
}

nlohmann::json Serialize(const Object& o) { return SerializeNode(o, const_cast<Object*>(&o)); }

}  // namespace Layout
}  // namespace eng
