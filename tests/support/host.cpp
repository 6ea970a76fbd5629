/*
 * Drives the library through its C interface and turns what it hands out into objects that own
 * their bytes, so results can be kept and compared after the library's buffers are gone.
 * StreamHost pushes blocks in and drains the finished frames after each one, with Flush fetching
 * the rest. FileHost starts an indexing pass and blocks in its constructor until OnIndex reports
 * the end; a mutex guards what that callback records. ParseIvs gathers callback deliveries during
 * one call. Input that must stay untouched is compared with the caller's bytes after the library
 * has seen it.
 */
#include "support/host.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace Korvane::Tessaro::Test {
namespace {

// Copies the bytes and clears the caller's pointer in one step. A null pointer gives no bytes,
// whatever length is stated.
template <typename Byte>
Bytes TakeBytes(const Byte*& pointer, size_t length)
{
    const Byte* const bytes = std::exchange(pointer, nullptr);
    return bytes ? Bytes(bytes, bytes + length) : Bytes();
}

}  // namespace

Frame::Frame(const TZ_FRAME_INFO& record)
{
    // Field by field around the pointers, since 8-byte ones leave padding that need not be equal.
    std::memset(&info, 0, sizeof(info));
    // Copies the bytes from begin up to, not including, end, at the same offsets in both records.
    // That is why the ranges below add the size of their last field.
    const auto copy = [&](size_t begin, size_t end) {
        std::memcpy(reinterpret_cast<char*>(&info) + begin, reinterpret_cast<const char*>(&record) + begin,
                    end - begin);
    };
    copy(0, offsetof(TZ_FRAME_INFO, frameBody));
    info.frameBodyLen = record.frameBodyLen;
    copy(offsetof(TZ_FRAME_INFO, frameDataLen), offsetof(TZ_FRAME_INFO, signatureEncryptAlgorithm) + 1);
    copy(offsetof(TZ_FRAME_INFO, rotationAngle), offsetof(TZ_FRAME_INFO, extB0Value) + sizeof(uint16_t));
    info.audioExtRate = record.audioExtRate;
    copy(offsetof(TZ_FRAME_INFO, codecExtraLen), offsetof(TZ_FRAME_INFO, reserved3));
    info.extB2SeqOffset = record.extB2SeqOffset;

    // The lengths are signed: cast to size_t, -1 would become a huge count, so this must come
    // before the copies.
    if (record.frameDataLen < 0 || record.frameBodyLen < 0) {
        throw std::logic_error("a record has a negative length");
    }
    // TakeBytes nulls the pointers it is given, so it works on a copy; those in info are still
    // null from the memset.
    TZ_FRAME_INFO source = record;
    data = TakeBytes(source.frameData, static_cast<size_t>(source.frameDataLen));
    body = TakeBytes(source.frameBody, static_cast<size_t>(source.frameBodyLen));
    signature = TakeBytes(source.signatureEncDecData, source.signatureEncDecLen);
    extB0 = TakeBytes(source.extB0Data, source.extB0DataLen);
    extB1 = TakeBytes(source.extB1Text, source.extB1TextLen);
    codecExtra = TakeBytes(source.codecExtraData, source.codecExtraLen);
}

// The record can be compared as raw memory because the constructor zeroed its gaps and left its
// pointers null. Two frames with the same content are therefore equal even if the library kept
// them at different addresses.
bool Frame::operator==(const Frame& other) const
{
    return std::memcmp(&info, &other.info, sizeof(info)) == 0 && data == other.data && body == other.body &&
           signature == other.signature && extB0 == other.extB0 && extB1 == other.extB1 &&
           codecExtra == other.codecExtra;
}

// The two lengths are those the record stated, which differ from the copied sizes when a pointer
// was null.
std::ostream& operator<<(std::ostream& stream, const Frame& frame)
{
    const TZ_FRAME_INFO& info = frame.info;
    return stream << "{type " << info.frameType << '/' << info.frameSubType << " codec " << info.encodeType
                  << " status " << info.valid << " seq " << info.frameSeq << " time " << info.timeStamp << ' '
                  << info.width << 'x' << info.height << '@' << info.frameRate << " data "
                  << info.frameDataLen << " body " << info.frameBodyLen << '}';
}

Frames GoodFrames(const Frames& frames, int32_t frameType)
{
    Frames good;
    std::ranges::copy_if(frames, std::back_inserter(good), [frameType](const Frame& frame) {
        return frame.info.frameType == frameType && frame.info.valid == TZ_STATUS_OK && !frame.body.empty();
    });
    return good;
}

// Gives one value per frame, damaged ones included, so value n belongs to frames[n].
Numbers Column(const Frames& frames, int32_t TZ_FRAME_INFO::*field)
{
    Numbers values;
    for (const Frame& frame : frames) {
        values.push_back(frame.info.*field);
    }
    return values;
}

Bytes JoinBodies(const Frames& frames)
{
    ByteWriter joined;
    for (const Frame& frame : frames) {
        joined.Add(frame.body);
    }
    return joined.Take();
}

StreamHost::StreamHost(int32_t streamType) : m_handle(TZ_CreateTessaroEx(streamType, 0)) {}

// Cuts the input into blocks: 10 bytes with a blockSize of 4 go in as 4, 4 and 2. blockSize must
// be at least 1, or the span would never shrink. Feeding goes on after an error, and empty input
// makes no call. Failure starts afresh here, while the peak runs on over the life of the handle.
Frames StreamHost::Feed(std::span<const uint8_t> bytes, size_t blockSize)
{
    Frames frames;
    m_failure = TZ_SUCCESS;
    while (!bytes.empty()) {
        const size_t size = std::min(blockSize, bytes.size());
        const Bytes block(bytes.data(), bytes.data() + size);
        const int32_t result = TZ_ParseData(m_handle, block.data(), static_cast<uint32_t>(size));
        if (m_failure == TZ_SUCCESS && result != TZ_ERR_NOT_RECOGNISED) {
            m_failure = result;
        }
        // Frames are copied out while the block they came from still exists.
        Drain(frames);
        if (std::memcmp(block.data(), bytes.data(), size) != 0) {
            throw std::logic_error("the library wrote to its input");
        }
        // Measured after draining, so it counts what the library holds over to the next block.
        m_peakRemain = std::max(m_peakRemain, RemainSize());
        bytes = bytes.subspan(size);
    }
    return frames;
}

Frames StreamHost::Flush()
{
    Frames frames;
    TZ_FlushBuffer(m_handle);
    Drain(frames);
    return frames;
}

// Appends until the library answers with anything but success. The one record is reused, so Frame
// has to copy it before the next call.
void StreamHost::Drain(Frames& frames)
{
    for (TZ_FRAME_INFO record; TZ_GetOneFrame(m_handle, &record) == TZ_SUCCESS;) {
        frames.emplace_back(record);
    }
}

// The result code is ignored: if the call fails without writing, the answer is 0.
int32_t StreamHost::StreamType() const
{
    int32_t streamType = 0;
    TZ_GetStreamType(m_handle, &streamType);
    return streamType;
}

size_t StreamHost::RemainSize() const
{
    uint8_t* data = nullptr;
    uint32_t length = 0;
    TZ_GetRemainData(m_handle, &data, &length);
    return length;
}

Frames ParseStream(int32_t streamType, std::span<const uint8_t> bytes, size_t blockSize)
{
    StreamHost host(streamType);
    Frames frames = host.Feed(bytes, blockSize);
    std::ranges::move(host.Flush(), std::back_inserter(frames));
    return frames;
}

// The callbacks wait for the lock, and so for the handle to be known.
FileHost::FileHost(const std::string& path, FileOptions options) : m_options(std::move(options))
{
    // OnIndex takes this same mutex, so it has to run on another thread than the constructor's.
    std::unique_lock lock(m_mutex);
    // A slice takes precedence over streamType, which is then not passed on. Nor is OnFileInfo, so
    // fileInfo stays empty.
    const auto& slice = m_options.slice;
    m_handle = slice ? TZ_CreateSliceParser(path.c_str(), OnIndex, this, slice->first, slice->second)
                     : TZ_CreateFileParserEx1(m_options.streamType, path.c_str(), OnIndex, OnFileInfo, this);
    // Waiting releases the mutex and lets OnIndex in. A zero handle ends the wait at once, since
    // no pass was started; m_done covers spurious wake-ups.
    m_ended.wait(lock, [this] { return m_done || m_handle == 0; });
}

// A null frame marks the end of the pass. That call adds to progress too, so progress has one
// entry more than frames after a full pass, while frames and positions stay in step.
int32_t FileHost::OnIndex(void*, TZ_FRAME_INFO* frame, FRAME_POS_INFO* position, int32_t percent, void* user)
{
    FileHost& host = *static_cast<FileHost*>(user);
    const std::lock_guard lock(host.m_mutex);
    host.progress.push_back(percent);
    if (!frame) {
        host.result = TZ_GetLastError(host.m_handle);
        host.m_done = true;
        host.m_ended.notify_one();
        return 0;
    }
    host.frames.emplace_back(*frame);
    host.positions.push_back(*position);
    // The hook runs with the mutex held. It may call Reread, which takes no lock.
    return host.m_options.onFrame ? host.m_options.onFrame(host, host.frames.size() - 1) : 0;
}

int32_t FileHost::OnFileInfo(void*, MEDIA_FILE_INFO* info, void* user)
{
    static_cast<FileHost*>(user)->fileInfo = *info;
    return 0;
}

// An n that was not indexed throws from at(). The position is copied because the library takes it
// by non-const pointer.
std::optional<Frame> FileHost::Reread(size_t n, int32_t* rereadResult) const
{
    FRAME_POS_INFO position = positions.at(n);
    TZ_FRAME_INFO record;
    const int32_t code = TZ_GetFrameByIndex(m_handle, &position, &record);
    if (rereadResult) {
        *rereadResult = code;
    }
    // The record is uninitialised until the call succeeds, so a Frame is built from it in that
    // case alone.
    return code == TZ_SUCCESS ? std::optional(Frame(record)) : std::nullopt;
}

Frames FileHost::RereadAll() const
{
    Frames again;
    for (size_t n = 0; n < frames.size(); ++n) {
        again.push_back(Reread(n).value());
    }
    return again;
}

namespace {

// Null records are noted as such, with the stated byteCount kept but nothing read.
int32_t TZ_CALL OnIvsRecords(int32_t recordType, void* records, int32_t byteCount, void* user)
{
    const auto* bytes = static_cast<const uint8_t*>(records);
    static_cast<IvsParse*>(user)->deliveries.push_back(
        {recordType, records == nullptr, byteCount, records ? Bytes(bytes, bytes + byteCount) : Bytes()});
    return 0;
}

}  // namespace

IvsParse ParseIvs(std::span<const uint8_t> data, int32_t parseType)
{
    const auto copy = std::make_unique<uint8_t[]>(data.size());
    std::copy(data.begin(), data.end(), copy.get());
    // The callback writes into this local through its user pointer, so deliveries have to arrive
    // before TZ_ParseIVS returns.
    IvsParse parse;
    parse.result =
        TZ_ParseIVS(copy.get(), static_cast<uint32_t>(data.size()), parseType, OnIvsRecords, &parse);
    if (!std::equal(data.begin(), data.end(), copy.get())) {
        throw std::logic_error("TZ_ParseIVS wrote to its input");
    }
    return parse;
}

}  // namespace Korvane::Tessaro::Test
