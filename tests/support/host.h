// The library as a host sees it, through the C interface.
#pragma once

#include <condition_variable>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>

#include "support/bytewriter.h"
#include "support/files.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {

// A record with a copy of every byte that it points to, so a sanitizer sees any that is not there. The
// record's own pointers are null.
struct Frame {
    Frame() = default;
    explicit Frame(const TZ_FRAME_INFO& record);

    bool operator==(const Frame& other) const;

    TZ_FRAME_INFO info{};
    Bytes data;
    Bytes body;
    Bytes signature;
    Bytes extB0;
    Bytes extB1;
    Bytes codecExtra;
};

using Frames = std::vector<Frame>;

std::ostream& operator<<(std::ostream& stream, const Frame& frame);

// The frames of one type that are whole and have a body.
Frames GoodFrames(const Frames& frames, int32_t frameType);

// One field of each record: Column(frames, &TZ_FRAME_INFO::valid).
Numbers Column(const Frames& frames, int32_t TZ_FRAME_INFO::*field);

Bytes JoinBodies(const Frames& frames);

inline constexpr size_t kWhole = SIZE_MAX;

class StreamHost {
public:
    explicit StreamHost(int32_t streamType = TZ_STREAM_UNKNOWN);
    StreamHost(const StreamHost&) = delete;
    StreamHost& operator=(const StreamHost&) = delete;
    ~StreamHost() { TZ_Destroy(m_handle); }

    // Each block is an allocation of its own that is gone after its call. Throws when the library wrote to
    // it.
    Frames Feed(std::span<const uint8_t> bytes, size_t blockSize = kWhole);
    Frames Flush();

    int32_t Handle() const { return m_handle; }
    int32_t StreamType() const;
    size_t RemainSize() const;

    // The first result of the last Feed that was neither success nor "not recognised yet"; else 0.
    int32_t Failure() const { return m_failure; }

    // The most that any call has kept.
    size_t PeakRemainSize() const { return m_peakRemain; }

private:
    void Drain(Frames& frames);

    int32_t m_handle;
    int32_t m_failure = TZ_SUCCESS;
    size_t m_peakRemain = 0;
};

// Feed and Flush on a new handle.
Frames ParseStream(int32_t streamType, std::span<const uint8_t> bytes, size_t blockSize = kWhole);

struct FileOptions {
    int32_t streamType = TZ_STREAM_UNKNOWN;
    std::optional<std::pair<int64_t, int64_t>> slice;  // begin and length

    // Runs inside the callback after frame n was recorded, and gives the callback's result.
    std::function<int32_t(class FileHost& host, size_t n)> onFrame;
};

// Indexes a file; the constructor returns when the pass is over.
class FileHost {
public:
    explicit FileHost(const std::string& path, FileOptions options = {});
    FileHost(const FileHost&) = delete;
    FileHost& operator=(const FileHost&) = delete;
    ~FileHost() { TZ_Destroy(m_handle); }

    // 0 when the creator failed.
    int32_t Handle() const { return m_handle; }

    // Frame n again; nothing when that fails, with the code in `result`.
    std::optional<Frame> Reread(size_t n, int32_t* result = nullptr) const;

    // Every frame again, in index order; each re-read must succeed.
    Frames RereadAll() const;

    // What the callbacks were given.
    Frames frames;
    std::vector<FRAME_POS_INFO> positions;
    std::vector<int32_t> progress;
    std::optional<MEDIA_FILE_INFO> fileInfo;

    // The last error, as the final callback saw it.
    int32_t result = TZ_SUCCESS;

private:
    static int32_t TZ_CALL OnIndex(void*, TZ_FRAME_INFO* frame, FRAME_POS_INFO* position, int32_t percent,
                                   void* user);
    static int32_t TZ_CALL OnFileInfo(void*, MEDIA_FILE_INFO* info, void* user);

    FileOptions m_options;
    int32_t m_handle = 0;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
};

// Bytes written to a file of their own, and the pass over it; the file lasts as long as the object.
struct IndexedBytes {
    IndexedBytes(const Bytes& bytes, FileOptions options) : file(bytes), host(file.Path(), std::move(options))
    {
    }

    Numbers Field(int32_t TZ_FRAME_INFO::*field) const { return Column(host.frames, field); }

    TempFile file;
    FileHost host;
};

// What one TZ_IVSCallBack was given: a copy of the records.
struct IvsDelivery {
    int32_t recordType = 0;
    bool isNull = false;
    int32_t byteCount = 0;
    Bytes bytes;  // byteCount of them, none when the records are null

    bool operator==(const IvsDelivery& other) const = default;

    template <typename Record>
    std::vector<Record> Records() const
    {
        std::vector<Record> records(bytes.size() / sizeof(Record));
        std::memcpy(records.data(), bytes.data(), records.size() * sizeof(Record));
        return records;
    }
};

struct IvsParse {
    int32_t result = 0;
    std::vector<IvsDelivery> deliveries;
};

// TZ_ParseIVS over a copy of the data in an allocation of its own size, so that a sanitizer sees any read
// beyond it. Checks that the callback runs before the return and that the data stays as it was.
IvsParse ParseIvs(std::span<const uint8_t> data, int32_t parseType);

}  // namespace Korvane::Tessaro::Test
