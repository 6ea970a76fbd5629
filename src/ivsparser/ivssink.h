// Where the records of one TZ_ParseIVS call go, and the arrays that carry them.
#pragma once

#include <new>
#include <optional>
#include <vector>

#include "base/frameinfo.h"
#include "hestra/logging.h"

namespace Korvane::Tessaro {

// The host's callback and its value. Records reach it only once a whole block or segment has been read, so
// that a failure hands over nothing.
struct IVSSink {
    TZ_IVSCallBack callback;
    void* user;

    // The records as one array; null and 0 when there are none.
    template <typename Record>
    void Deliver(int32_t recordType, std::vector<Record>& records) const
    {
        callback(recordType, records.empty() ? nullptr : records.data(),
                 static_cast<int32_t>(records.size() * sizeof(Record)), user);
    }
};

// `count` zeroed records, or nothing after a line in the log that names the parse.
template <typename Record>
std::optional<std::vector<Record>> AllocateRecords(size_t count, const char* parse)
{
    try {
        return std::vector<Record>(count);
    } catch (const std::bad_alloc&) {
        TZ_LOG_ERROR("[%s] out of memory %d * %d\n", parse, static_cast<int>(count),
                     static_cast<int>(sizeof(Record)));
        return std::nullopt;
    }
}

}  // namespace Korvane::Tessaro
