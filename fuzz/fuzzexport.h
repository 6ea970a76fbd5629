// What every fuzzer does with a record: copies each byte that any of its pointers claims, so that the address
// sanitizer sees a record that describes bytes which are not there, and exports it as the components' keys
// and values do, which reads every field once more and the frame's bytes through the view they hand out.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "component/keyvalues.h"
#include "support/host.h"

namespace Korvane::Tessaro::Fuzz {

// Reads every byte, as a copy would, in a way that the compiler cannot leave out.
inline volatile uint8_t g_touched = 0;

inline void Touch(ByteSpan bytes)
{
    uint8_t sum = 0;
    for (const uint8_t byte : bytes) {
        sum = static_cast<uint8_t>(sum + byte);
    }
    g_touched = sum;
}

// Copies the record's bytes and returns the copy; aborts when the view that the components give of the
// frame's bytes is not the bytes that the record points to.
inline Test::Frame Export(const TZ_FRAME_INFO& record, const FRAME_POS_INFO* position = nullptr,
                          const MEDIA_FILE_INFO* fileInfo = nullptr)
{
    Test::Frame frame(record);
    KeyValueMap map;
    const CTessaroDataImpl view = FrameToKeyValues(&record, position, fileInfo, map);
    const auto* begin = reinterpret_cast<const uint8_t*>(view.getBuffer());
    if (begin ? Test::Bytes(begin, begin + view.getLen()) != frame.data : view.getLen() != 0) {
        std::abort();
    }
    return frame;
}

// The stream type of an input whose first byte is `choice`. TESSARO_FUZZ_TYPE may fix it, so that one
// campaign keeps to one format, or to a family of them, "22,23,25": the byte's own type when it is one of
// them, else the one that it picks.
inline uint8_t StreamTypeOf(uint8_t choice)
{
    static const std::vector<uint8_t> fixed = [] {
        std::vector<uint8_t> types;
        const char* value = std::getenv("TESSARO_FUZZ_TYPE");
        for (char* end = nullptr; value && *value; value = *end ? end + 1 : end) {
            types.push_back(static_cast<uint8_t>(std::strtol(value, &end, 10)));
        }
        return types;
    }();
    if (fixed.empty() || std::find(fixed.begin(), fixed.end(), choice) != fixed.end()) {
        return choice;
    }
    return fixed[choice % fixed.size()];
}

}  // namespace Korvane::Tessaro::Fuzz
