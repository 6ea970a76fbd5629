// Frames, index positions and file summaries as the components describe them: keys with 64-bit values, and
// the internal codes translated into the components' own numbering.
#pragma once

#include <string>

#include "component/tessarodata.h"

namespace Korvane::Tessaro {

// Writes the keys of each record that is not null into `map`; keys already there that these records do not
// have keep their values. Returns a view of the frame's bytes, or an empty one without a frame.
CTessaroDataImpl FrameToKeyValues(const TZ_FRAME_INFO* frame, const FRAME_POS_INFO* position,
                                  const MEDIA_FILE_INFO* fileInfo, KeyValueMap& map);

void AddFileInfoKeys(const MEDIA_FILE_INFO& fileInfo, KeyValueMap& map);

// "blockpos_left_" and 3 give "blockpos_left_3".
std::string MakeIndexedKey(const char* prefix, int n);

int64_t ToExternalFrameType(int32_t frameType);
int64_t ToExternalFrameSubType(int32_t frameSubType);
int64_t ToExternalEncodeType(int32_t frameType, int32_t encodeType);
int64_t ToExternalStreamType(int32_t streamType);
int64_t ToExternalValid(int32_t valid);
int64_t ToExternalDeinterlace(int32_t deinterlace);
int64_t ToExternalDigestAlgorithm(uint8_t algorithm);
int64_t ToExternalEncryptAlgorithm(uint8_t algorithm);

inline bool IsSuccess(Result result)
{
    return result == TZ_SUCCESS;
}

// The components' error codes, as getLastError gives them.
enum ComponentError : int {
    kComponentSuccess = 0,
    kComponentInvalidHandle = 1,
    kComponentStreamTypeUnsupported = 2,
    kComponentThreadError = 3,
    kComponentParameterError = 4,
    kComponentFileOpenError = 5,
    kComponentFileReadError = 6,
    kComponentStreamFormatError = 7,
    kComponentBufferOverflow = 8,
    kComponentOutOfMemory = 9,
    kComponentNothingToFetch = 10,
};

// The component error code of a TZ_RESULT; kComponentSuccess for a code that has none.
int ToExternalError(Result result);

}  // namespace Korvane::Tessaro
