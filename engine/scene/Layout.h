#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace eng {

// Layouts are JSON under content/layouts/: a scene ("scenes/Menu 2") holds {"roots": [node...]},
// an object template ("templates/Tile") is one node. A node:
//   { "name": "Play", "active": true, "template": "templates/Button",
//     "rect": { "anchor": "bottom", "pivot": [0.5, 0], "pos": [0, 40], "size": [300, 96],
//               "scale": 1, "rotation": 0 },
//     "components": [ { "type": "Image", "picture": "ui/button_wide_green" } ],
//     "overrides": [ { "path": "Label", "type": "Text", "fields": { "text": "Play" } } ],
//     "children": [ ... ] }
// "anchor" presets: center top bottom left right top-left top-right bottom-left bottom-right
// stretch stretch-top stretch-middle stretch-bottom stretch-left stretch-center stretch-right;
// or give "anchorMin"/"anchorMax" directly.
namespace Layout {

struct Result {
    std::vector<std::unique_ptr<Object>> roots;
    std::vector<std::string> errors;
    explicit operator bool() const { return errors.empty(); }
};

// The content file of a layout: "menu/Toast" is layouts/menu/Toast.json; a name that ends in
// ".json" is a content-relative file of its own ("games/g1_stone_lift/template.json").
std::string FileOf(const std::string& name);
// The parsed layout file, cached; nullptr with a logged error when it is missing or malformed.
const nlohmann::json* Get(const std::string& name, std::string* error = nullptr);
void ClearCache();

// Builds detached trees from a layout and binds every component. Nothing is awoken.
Result Build(const std::string& name);
// Builds from a node already in memory (used to copy objects).
Result BuildNode(const nlohmann::json& node, const std::string& where);
// The node form of an object in the tree, with its components' authored fields.
nlohmann::json Serialize(const Object& o);

// Applies a "rect" entry to a layout rectangle.
bool ApplyRect(const nlohmann::json& rect, RectTransform& rt, std::string& error);

}  // namespace Layout
}  // namespace eng
