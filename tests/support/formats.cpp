#include "support/formats.h"

#include <ostream>

#include "support/writers/hikprivate.h"
#include "support/writers/kvav.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr int32_t kBoth = TZ_PARSE_STREAM | TZ_PARSE_FILE;

std::vector<Format> AllFormats()
{
    return {
        {"Kvav", TZ_STREAM_KVAV, kBoth, [] { return WriteKvav(H264Clip()); }},
        {"HikPrivate", TZ_STREAM_HIK_PRIVATE, kBoth, [] { return WriteHikPrivate(H264Clip()); }},
    };
}

}  // namespace

std::vector<Format> FormatsOn(int32_t road)
{
    std::vector<Format> formats = AllFormats();
    std::erase_if(formats, [road](const Format& format) { return (format.roads & road) == 0; });
    return formats;
}

std::ostream& operator<<(std::ostream& stream, const Format& format)
{
    return stream << format.name;
}

}  // namespace Korvane::Tessaro::Test
