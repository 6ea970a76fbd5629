// The library as a host drives it, through the C interface.
#pragma once

#include <condition_variable>
#include <mutex>
#include <span>
#include <string>

#include "frames.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Bench {

struct StreamSettings {
    int32_t streamType;
    std::span<const uint8_t> aesKey;  // none when the stream is not encrypted
};

// Feeds the bytes in blocks to a new stream handle and takes every frame; `frames`, when given, receives the
// video frames. Returns the number of video frames, or throws when a call fails.
size_t Parse(std::span<const uint8_t> bytes, size_t blockSize, const StreamSettings& settings,
             VideoFrames* frames = nullptr);

// Feeds the bytes in blocks to a handle that detects the format, until it names one. Returns the bytes fed,
// or throws when the format named is not `expected` or none is.
size_t Detect(std::span<const uint8_t> bytes, size_t blockSize, int32_t expected);

// A file handle whose index pass is over: the constructor returns when it ends, and throws when it failed.
class IndexedFile {
public:
    IndexedFile(const std::string& path, int32_t streamType, VideoFrames* frames = nullptr);
    IndexedFile(const IndexedFile&) = delete;
    IndexedFile& operator=(const IndexedFile&) = delete;
    ~IndexedFile();

    int32_t Handle() const { return m_handle; }

    // The video frames that the pass reported.
    size_t VideoCount() const { return m_count; }

private:
    static int32_t TZ_CALL OnIndex(void*, TZ_FRAME_INFO* frame, FRAME_POS_INFO*, int32_t, void* user);

    int32_t m_handle = 0;
    size_t m_count = 0;
    VideoFrames* m_frames;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    int32_t m_result = 0;
};

// The index pass over a file; returns the number of video frames, or throws when the pass fails.
inline size_t Index(const std::string& path, int32_t streamType, VideoFrames* frames = nullptr)
{
    return IndexedFile(path, streamType, frames).VideoCount();
}

}  // namespace Korvane::Tessaro::Bench
