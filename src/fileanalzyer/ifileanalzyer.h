// The interface between a format's file analyzer and the file parser that runs it.
#pragma once

#include <stop_token>

#include "base/frameinfo.h"
#include "fileanalzyer/io/filemanipulate.h"

namespace Korvane::Tessaro {

// Called on the worker, which then holds no lock that a re-read needs: the host may re-read from inside.
class IIndexCallBack {
public:
    virtual ~IIndexCallBack() = default;

    // The records and the frame's bytes last for the call. The result is the host's.
    virtual int32_t OnIndex(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame) = 0;
    virtual void OnFileInfo(const MEDIA_FILE_INFO& info) = 0;
};

// One object serves one pass, which runs on the worker. The other operations come from host threads, also
// during the pass; GetFrameByIndex and SetEncryptKey come one at a time. Any may throw std::bad_alloc.
class IFileAnalzyer {
public:
    virtual ~IFileAnalzyer() = default;

    virtual Result ParseFile(const FilePtr& file, IIndexCallBack& sink) = 0;
    virtual Result ParseFileSegment(const FilePtr& file, IIndexCallBack& sink, int64_t start,
                                    int64_t length) = 0;

    // In percent.
    virtual uint32_t GetProcess() const = 0;

    // Takes the two records of an indexed frame as they were reported, and points the frame at a fresh copy
    // of its bytes, valid until the next call. No stale pointer may be left in it on success.
    virtual Result GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame) = 0;

    // Asks the pass to end early.
    virtual void Stop() = 0;

    // Before the pass: it also ends early once `closing` is set. The pass looks, rather than being told by a
    // stop callback: where the C++ library has no futex to build on (MinGW's), removing a callback that
    // another thread is running can wait for ever.
    virtual void StopWhen(std::stop_token closing) = 0;

    // Called once before the pass, and again whenever the host gives another key.
    virtual void SetEncryptKey(int32_t /*keyType*/, ByteSpan /*key*/) {}
};

}  // namespace Korvane::Tessaro
