/*
 * Drives the library through its C interface in three ways. Parse feeds blocks and drains the
 * frames after each one, Detect feeds blocks until a format is named, and IndexedFile waits for
 * the index pass of a file that reports through a callback. Parse and the callback share Take,
 * which decides what counts as a video frame.
 */
#include "ours.h"

#include <stdexcept>

namespace Korvane::Tessaro::Bench {
namespace {

void Check(int32_t result, const char* what)
{
    if (result != TZ_SUCCESS) {
        const char* text = "";
        TZ_ErrorToString(result, &text);
        throw std::runtime_error(std::string("library: ") + what + ": " + text);
    }
}

// Video records without a body, such as those of a decoder configuration or the end of a sequence, are no
// pictures.
void Take(const TZ_FRAME_INFO& frame, size_t& count, VideoFrames* frames)
{
    if (frame.frameType != TZ_FRAME_VIDEO || frame.frameBodyLen <= 0) {
        return;
    }
    ++count;
    if (frames) {
        frames->push_back(MakeVideoFrame({frame.frameBody, static_cast<size_t>(frame.frameBodyLen)},
                                         frame.frameSubType == TZ_SUBTYPE_I));
    }
}

}  // namespace

size_t Parse(std::span<const uint8_t> bytes, size_t blockSize, const StreamSettings& settings,
             VideoFrames* frames)
{
    const int32_t handle = TZ_CreateTessaroEx(settings.streamType, 0);
    if (handle == 0) {
        throw std::runtime_error("library: no stream handle");
    }
    size_t count = 0;
    // The handle is a plain integer that no destructor releases, so it is destroyed here before
    // the exception goes on.
    try {
        if (!settings.aesKey.empty()) {
            Check(TZ_StreamEncryptKey(handle, TZ_ENCRYPT_AES, settings.aesKey.data(),
                                      static_cast<uint32_t>(settings.aesKey.size())),
                  "key");
        }
        TZ_FRAME_INFO frame;
        for (size_t offset = 0; offset < bytes.size(); offset += blockSize) {
            // The last block may be shorter: 3000 bytes in blocks of 1400 go in as 1400, 1400 and
            // 200.
            const auto size = static_cast<uint32_t>(std::min(blockSize, bytes.size() - offset));
            Check(TZ_ParseData(handle, bytes.data() + offset, size), "parse");
            while (TZ_GetOneFrame(handle, &frame) == TZ_SUCCESS) {
                Take(frame, count, frames);
            }
        }
        // The flush can release frames that were still waiting for more data, so the queue is
        // drained once more.
        Check(TZ_FlushBuffer(handle), "flush");
        while (TZ_GetOneFrame(handle, &frame) == TZ_SUCCESS) {
            Take(frame, count, frames);
        }
    } catch (...) {
        TZ_Destroy(handle);
        throw;
    }
    TZ_Destroy(handle);
    return count;
}

size_t Detect(std::span<const uint8_t> bytes, size_t blockSize, int32_t expected)
{
    const int32_t handle = TZ_CreateTessaro(0);
    if (handle == 0) {
        throw std::runtime_error("library: no stream handle");
    }
    size_t offset = 0;
    int32_t named = TZ_STREAM_UNKNOWN;
    while (named == TZ_STREAM_UNKNOWN && offset < bytes.size()) {
        const auto size = static_cast<uint32_t>(std::min(blockSize, bytes.size() - offset));
        TZ_ParseData(handle, bytes.data() + offset, size);
        // Counts whole blocks: a format named during the third block of 65536 bytes gives 196608.
        offset += size;
        TZ_GetStreamType(handle, &named);
    }
    TZ_Destroy(handle);
    if (named != expected) {
        throw std::runtime_error("library: named " + std::to_string(named) + ", not " +
                                 std::to_string(expected));
    }
    return offset;
}

IndexedFile::IndexedFile(const std::string& path, int32_t streamType, VideoFrames* frames) : m_frames(frames)
{
    {
        // Held from before the handle is created until the wait releases it, so the callback's
        // final call cannot read m_handle before it is assigned. That call locks the same mutex
        // and therefore has to come on another thread.
        std::unique_lock lock(m_mutex);
        m_handle = TZ_CreateFileParserEx(streamType, path.c_str(), OnIndex, this);
        if (m_handle == 0) {
            throw std::runtime_error("library: no file handle for " + path);
        }
        m_ended.wait(lock, [this] { return m_done; });
    }
    // The destructor does not run when a constructor throws, so the handle is destroyed here,
    // after the lock is released.
    if (m_result != TZ_SUCCESS) {
        TZ_Destroy(m_handle);
        Check(m_result, "index pass");
    }
}

IndexedFile::~IndexedFile()
{
    TZ_Destroy(m_handle);
}

int32_t IndexedFile::OnIndex(void*, TZ_FRAME_INFO* frame, FRAME_POS_INFO*, int32_t, void* user)
{
    IndexedFile& file = *static_cast<IndexedFile*>(user);
    // A null frame marks the end of the pass. The frame calls before it take no lock: the
    // constructor's thread reads the count only after it has seen m_done under the mutex.
    if (frame) {
        Take(*frame, file.m_count, file.m_frames);
        return 0;
    }
    const std::lock_guard lock(file.m_mutex);
    file.m_result = TZ_GetLastError(file.m_handle);
    file.m_done = true;
    file.m_ended.notify_one();
    return 0;
}

}  // namespace Korvane::Tessaro::Bench
