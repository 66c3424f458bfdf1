/*
 * Reads typed fields out of one JSON object and gathers every problem as a message with the file
 * and field name, instead of stopping at the first. Each typed read goes through Field, which
 * notes the key as used and reports it when missing, then checks the type and range before
 * storing. A scalar that fails leaves the caller's variable as it was. RejectUnknown compares the
 * object's keys with the used ones, so it has to run after all the reads.
 */
#include "core/DefinitionReader.h"

DefinitionReader::DefinitionReader(const nlohmann::json& value, std::string file)
    : DefinitionReader(value, std::move(file), {}, std::make_shared<std::vector<std::string>>()) {
    // Reported once here. Field then returns null silently for a value that is not an object, so
    // the list is not flooded with a "missing" for every field.
    if (!value_.is_object()) errors_->push_back(file_ + ": expected a JSON object, found " + Show(value_));
}

// The error list is shared with whoever passed it, so messages from readers with different
// prefixes can collect in one place.
DefinitionReader::DefinitionReader(const nlohmann::json& value, std::string file, std::string prefix,
                                   std::shared_ptr<std::vector<std::string>> errors)
    : value_(value), file_(std::move(file)), prefix_(std::move(prefix)), errors_(std::move(errors)) {}

void DefinitionReader::Fail(const std::string& field, const std::string& what) {
    errors_->push_back(file_ + ": field '" + field + "': " + what);
}

// With prefix "a" and key "b" this gives "a.b", and the indexed form gives "a.b[2]".
std::string DefinitionReader::Name(const char* key) const { return prefix_.empty() ? key : prefix_ + "." + key; }

std::string DefinitionReader::Name(const char* key, size_t index) const {
    return Name(key) + "[" + std::to_string(index) + "]";
}

std::string DefinitionReader::Show(const nlohmann::json& j) {
    std::string text = j.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

const nlohmann::json* DefinitionReader::Field(const char* key) {
    // Noted before the lookup and the type checks, so a key with a bad value is not reported a
    // second time as unknown.
    used_.insert(key);
    if (!value_.is_object()) return nullptr;
    auto it = value_.find(key);
    if (it == value_.end()) {
        Fail(Name(key), "missing");
        return nullptr;
    }
    // Points into value_, not to a copy. A null result has already been dealt with, so callers
    // just return.
    return &*it;
}

const nlohmann::json* DefinitionReader::List(const char* key) {
    const auto* j = Field(key);
    if (j && !j->is_array()) {
        Fail(Name(key), "expected a list, found " + Show(*j));
        return nullptr;
    }
    return j;
}

void DefinitionReader::Bool(const char* key, bool& out) {
    const auto* j = Field(key);
    if (!j) return;
    if (!j->is_boolean()) return Fail(Name(key), "expected true or false, found " + Show(*j));
    out = j->get<bool>();
}

static bool ReadFloat(const nlohmann::json& j, float min, float max, float& out) {
    if (!j.is_number()) return false;
    double v = j.get<double>();
    // Compared as double before narrowing, so 1e39 is refused even when max is the largest float.
    // Both bounds are included, and out is written only on success.
    if (!std::isfinite(v) || v < double(min) || v > double(max)) return false;
    out = float(v);
    return true;
}

static std::string FloatRange(float min, float max) {
    // A bound at the float type's own limit counts as no bound and is left out of the text: 0 to
    // the largest float reads "a number of at least 0.0".
    bool lowOpen = min <= -std::numeric_limits<float>::max(), highOpen = max >= std::numeric_limits<float>::max();
    if (lowOpen && highOpen) return "a number";
    if (highOpen) return "a number of at least " + nlohmann::json(min).dump();
    if (lowOpen) return "a number of at most " + nlohmann::json(max).dump();
    return "a number from " + nlohmann::json(min).dump() + " to " + nlohmann::json(max).dump();
}

void DefinitionReader::Float(const char* key, float& out, float min, float max) {
    const auto* j = Field(key);
    if (j && !ReadFloat(*j, min, max, out)) Fail(Name(key), "expected " + FloatRange(min, max) + ", found " + Show(*j));
}

void DefinitionReader::FloatList(const char* key, std::vector<float>& out, float min, float max) {
    const auto* j = List(key);
    if (!j) return;
    // Cleared only once a list is known to be there, so a missing or mistyped field keeps the
    // caller's values.
    out.clear();
    for (size_t i = 0; i < j->size(); ++i) {
        float v = 0;
        if (!ReadFloat((*j)[i], min, max, v))
            Fail(Name(key, i), "expected " + FloatRange(min, max) + ", found " + Show((*j)[i]));
        // A bad element is stored as 0, since ReadFloat left v alone. Positions stay in step with
        // the JSON and the remaining elements are still checked.
        out.push_back(v);
    }
}

void DefinitionReader::String(const char* key, std::string& out) {
    const auto* j = Field(key);
    if (!j) return;
    // The type test must come first, because get<std::string>() throws on other types.
    if (!j->is_string() || j->get<std::string>().empty())
        return Fail(Name(key), "expected a text that is not empty, found " + Show(*j));
    out = j->get<std::string>();
}

static bool IsPictureName(const nlohmann::json& j) {
    if (!j.is_string()) return false;
    // Refuses leading or trailing slashes, "..", and backslashes, so "/ui/panel" and "ui/../panel"
    // both fail.
    const std::string& s = j.get_ref<const std::string&>();
    // A content path without extension: "games/icon_g1".
    return !s.empty() && s.front() != '/' && s.back() != '/' && s.find("..") == std::string::npos &&
           s.find('\\') == std::string::npos && !s.ends_with(".svg") && !s.ends_with(".png");
}

void DefinitionReader::Picture(const char* key, eng::Picture& out) {
    const auto* j = Field(key);
    if (!j) return;
    if (!IsPictureName(*j)) return Fail(Name(key), "expected a picture name like \"ui/panel\", found " + Show(*j));
    out.name = j->get<std::string>();
}

void DefinitionReader::PictureList(const char* key, std::vector<eng::Picture>& out) {
    const auto* j = List(key);
    if (!j) return;
    out.clear();
    for (size_t i = 0; i < j->size(); ++i) {
        // Unlike FloatList, a bad entry is left out: three entries with a bad second one give two
        // pictures. The index in the message is the one in the JSON.
        if (!IsPictureName((*j)[i]))
            Fail(Name(key, i), "expected a picture name like \"ui/panel\", found " + Show((*j)[i]));
        else out.push_back({(*j)[i].get<std::string>()});
    }
}

void DefinitionReader::RejectUnknown() {
    // Needed because key() throws on iterators over anything but an object.
    if (!value_.is_object()) return;
    for (auto it = value_.begin(); it != value_.end(); ++it)
        if (!used_.count(it.key())) Fail(Name(it.key().c_str()), "unknown field");
}
