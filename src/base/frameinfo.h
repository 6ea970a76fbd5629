// What all layers need to fill and read a frame record.
#pragma once

#include "base/bytes.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro {

// A TZ_RESULT code.
using Result = int32_t;

inline constexpr size_t kMaxFrameSize = TZ_MAX_FRAME_SIZE;

// The rate of video that does not state one.
inline constexpr int32_t kDefaultFrameRate = 25;

inline ByteSpan DataOf(const TZ_FRAME_INFO& frame)
{
    return frame.frameData ? ByteSpan(frame.frameData, static_cast<size_t>(frame.frameDataLen)) : ByteSpan();
}

inline ByteSpan BodyOf(const TZ_FRAME_INFO& frame)
{
    return frame.frameBody ? ByteSpan(frame.frameBody, static_cast<size_t>(frame.frameBodyLen)) : ByteSpan();
}

inline void SetData(TZ_FRAME_INFO& frame, ByteSpan data)
{
    frame.frameData = data.data();
    frame.frameDataLen = static_cast<int32_t>(data.size());
}

inline void SetBody(TZ_FRAME_INFO& frame, ByteSpan body)
{
    frame.frameBody = body.data();
    frame.frameBodyLen = static_cast<int32_t>(body.size());
}

// A frame whose body is all that follows its header.
inline void SetBytes(TZ_FRAME_INFO& frame, ByteSpan data, size_t headerSize = 0)
{
    SetData(frame, data);
    SetBody(frame, Slice(data, headerSize));
}

// Where `pointer` lay among the frame's bytes, its end included; kNotFound when elsewhere. Only addresses are
// compared, so this also serves an index record, whose bytes are gone.
inline size_t OffsetInFrame(const TZ_FRAME_INFO& frame, const void* pointer)
{
    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(frame.frameData);
    return pointer && offset <= static_cast<uintptr_t>(frame.frameDataLen) ? offset : kNotFound;
}

// Points the record at `copy`, which holds the same bytes as its data. What lay elsewhere becomes null.
void RelocateFrame(TZ_FRAME_INFO& frame, ByteSpan copy);

// Makes every pointer of the record null.
void ClearPointers(TZ_FRAME_INFO& frame);

inline bool IsVideoIFrame(const TZ_FRAME_INFO& frame)
{
    return frame.frameType == TZ_FRAME_VIDEO && frame.frameSubType == TZ_SUBTYPE_I;
}

}  // namespace Korvane::Tessaro
