#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Data.h"

namespace SaveFile {

// The record as JSON: keys are the field names in the record's order; lists are arrays of objects;
// missionType is its integer, lastloginTime its tick count; a member the record lacks is null.
nlohmann::ordered_json ToJson(const Data& d);

// The reverse. Every key must be present (null where a member may be missing) and no others;
// numbers must fit their fields. On failure returns null and says why in `error`.
std::shared_ptr<Data> FromJson(const nlohmann::json& j, std::string& error);

}  // namespace SaveFile
