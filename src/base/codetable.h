// Constant tables that translate one numbering into another.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace Korvane::Tessaro {

struct CodePair {
    int64_t from;  // wide enough for signed codes and for four-character codes
    int32_t to;
};

constexpr std::optional<int32_t> FindCode(std::span<const CodePair> table, int64_t from)
{
    for (const CodePair& pair : table) {
        if (pair.from == from) {
            return pair.to;
        }
    }
    return std::nullopt;
}

constexpr int32_t MapCode(std::span<const CodePair> table, int64_t from, int32_t fallback = 0)
{
    return FindCode(table, from).value_or(fallback);
}

}  // namespace Korvane::Tessaro
