// Internal: the JSON text of a value, for the outside services' logs. Kept apart from Diagnostics.h so
// that only the files building JSON see the JSON library.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace shackle::outside_detail {

// The JSON text of a value; invalid UTF-8 in strings is replaced rather than throwing.
std::string DumpJson(const nlohmann::json& value);

}  // namespace shackle::outside_detail
