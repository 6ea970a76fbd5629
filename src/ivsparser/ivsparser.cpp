#include "ivsparser/ivsparser.h"

#include "hestra/logging.h"
#include "ivsparser/ivssegment.h"
#include "ivsparser/ivstrack.h"

namespace Korvane::Tessaro {

Result ParseIVS(const uint8_t* data, uint32_t length, int32_t parseType, TZ_IVSCallBack callback, void* user)
{
    if (!data || length == 0 || !callback) {
        TZ_LOG_ERROR("[TZ_ParseIVS] input param is invailed, %p, %d! \n", static_cast<const void*>(data),
                     static_cast<int>(length));
        return TZ_ERR_NULL_PARAM;
    }
    const ByteSpan block(data, length);
    const IVSSink sink{callback, user};
    switch (parseType) {
        case TZ_IVS_PARSE_TRACK: return ParseIVSTrack(block, sink);
        case TZ_IVS_PARSE_TRACK_EX: return ParseIVSTrackEx(block, sink);
        case TZ_IVS_PARSE_SEGMENTS: return ParseIVSTrackEx2(block, sink);
        default:
            TZ_LOG_ERROR("[TZ_ParseIVS] ivs parse type is invailed, %d! \n", static_cast<int>(parseType));
            return TZ_ERR_IVS_PARSE_TYPE;
    }
}

}  // namespace Korvane::Tessaro
