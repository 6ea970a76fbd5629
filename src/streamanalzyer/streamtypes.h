// What is known of a TZ_STREAM_TYPE without a parser.
#pragma once

#include <cstdint>
#include <string_view>

namespace Korvane::Tessaro {

// Case matters. Any other name gives TZ_STREAM_UNKNOWN, which asks for detection.
int32_t StreamTypeFromName(std::string_view name);

// The TZ_PARSE_TYPE bits; 0 for an unknown code.
int32_t LookupParseType(int32_t streamType);

}  // namespace Korvane::Tessaro
