// The interface between a format's stream parser and whoever feeds it.
#pragma once

#include <string_view>

#include "base/frameinfo.h"
#include "base/logicdata.h"

namespace Korvane::Tessaro {

class IFrameCallBack {
public:
    virtual ~IFrameCallBack() = default;

    // The record lasts for the call; the bytes that it points to last until the parser's next ParseData.
    virtual void OnFrame(const TZ_FRAME_INFO& frame) = 0;
};

// Why the input kept for a parser was dropped.
enum class DropReason {
    kCleared,  // the host asked for it
    kFailed,   // there was too much of it, or memory ran out: a frame being assembled now has a hole
};

// Used by one thread at a time.
class IStreamAnalzyer {
public:
    virtual ~IStreamAnalzyer() = default;

    // Reports every frame that the buffer completes, and ends the buffer's call with Consume.
    virtual Result ParseData(CLogicData& data, IFrameCallBack& sink) = 0;

    virtual int32_t GetStreamType() const = 0;

    // A parser accepts the names that it does not know, and leaves their values alone.
    virtual bool GetParam(std::string_view /*name*/, int64_t& /*value*/) { return true; }
    virtual bool SetParam(std::string_view /*name*/, int64_t /*value*/) { return true; }

    // Reports what the parser still holds at the end of the stream. Frames reported before stay valid.
    virtual Result FlushData(CLogicData& /*data*/, IFrameCallBack& /*sink*/) { return TZ_SUCCESS; }

    virtual Result SetDecryptKey(int32_t /*keyType*/, ByteSpan /*key*/) { return TZ_SUCCESS; }

    // The next input will not continue the last. Must not allocate.
    virtual void OnInputDropped(DropReason /*reason*/) {}
};

}  // namespace Korvane::Tessaro
