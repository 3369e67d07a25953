// The save's JSON text as a document: the document type (numbers held as long double) and the
// parse that builds it. Owned by save_json_parse.cpp; used by ApplyJson (save_json_read.cpp),
// which judges every member of the document against its field.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qr::save_detail {

// Numbers are held as long double while parsing, so that a number far past the float range (even
// past the double range, 1e999) is one member the reader ignores rather than a parse error that
// would cost the whole save.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, long double>;

// The text as a document, or nothing when it is not valid JSON. A number with a fraction or an
// exponent is read straight to float, and only what the reader can use is kept (members that
// name no field are left out, values that cannot be of their field's type are kept as null).
[[nodiscard]] std::optional<Json> ParseFloatExact(std::string_view text);

}  // namespace qr::save_detail
