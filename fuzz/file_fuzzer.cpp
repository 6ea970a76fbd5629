// Indexes a file held in memory with the analyzer of the format that its first byte names (0: detect), whole
// or a slice of it, then reads every indexed frame again and aborts when it differs from the pass. Every byte
// that a record claims is copied, so that the address sanitizer sees any record that describes bytes which
// are not there; the re-read is where offsets taken from the file come back to be trusted.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <vector>

#include "fileanalzyer/fileanalyzer.h"
#include "fileanalzyer/io/filereader.h"
#include "fuzzexport.h"
#include "fuzzinput.h"
#include "kvavfixup.h"
#include "streamanalzyer/streamtypedetector.h"

using namespace Korvane::Tessaro;

namespace {

// The fuzzer's input as a read-only file: every copy reads the same bytes with a position of its own.
class CMemoryFile final : public IFileManipulate {
public:
    explicit CMemoryFile(ByteSpan bytes) : m_bytes(bytes) {}

    bool Open(const char*, FileMode mode) override { return m_open = mode == FileMode::kRead; }
    bool Close() override { return !(m_open = false); }
    bool IsOpen() const override { return m_open; }
    int64_t Write(const void*, int64_t) override { return 0; }

    int64_t Read(void* buffer, int64_t length) override
    {
        if (!m_open || length < 0) {
            return 0;
        }
        const auto count = std::min<uint64_t>(static_cast<uint64_t>(length), m_bytes.size() - m_position);
        std::memcpy(buffer, m_bytes.data() + m_position, count);
        m_position += count;
        return static_cast<int64_t>(count);
    }

    int64_t GetLength() override { return m_open ? static_cast<int64_t>(m_bytes.size()) : -1; }

    bool Seek(int64_t offset, SeekOrigin origin) override
    {
        const int64_t base = origin == SeekOrigin::kBegin     ? 0
                             : origin == SeekOrigin::kCurrent ? static_cast<int64_t>(m_position)
                                                              : static_cast<int64_t>(m_bytes.size());
        if (!m_open || offset < -base || offset > static_cast<int64_t>(m_bytes.size()) - base) {
            return false;
        }
        m_position = static_cast<uint64_t>(base + offset);
        return true;
    }

    const char* GetFileName() const override { return "memory"; }
    FilePtr OpenAgain() const override { return std::make_shared<CMemoryFile>(m_bytes); }

private:
    ByteSpan m_bytes;
    uint64_t m_position = 0;
    bool m_open = true;
};

// Keeps what the file parser keeps: the frames that can be read again.
class CIndexSink final : public IIndexCallBack {
public:
    int32_t OnIndex(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame) override
    {
        Test::Frame copy = Fuzz::Export(frame, &position);
        if (IsIndexable(frame)) {
            index.push_back({position, frame, std::move(copy)});
        }
        return 0;
    }
    void OnFileInfo(const MEDIA_FILE_INFO& fileInfo) override
    {
        KeyValueMap map;
        (void)FrameToKeyValues(nullptr, nullptr, &fileInfo, map);
    }

    // The entries that a re-read by frame offset is given, as the file parser's index chooses them: the first
    // at each offset, unless it has no bytes and a later one shares its offset.
    std::vector<size_t> Served() const
    {
        std::map<int64_t, size_t> served;
        for (size_t n = 0; n < index.size(); ++n) {
            const auto [found, added] = served.try_emplace(index[n].position.frameOffset, n);
            if (!added && index[found->second].record.frameDataLen == 0) {
                found->second = n;
            }
        }
        std::vector<size_t> entries;
        for (const auto& [offset, n] : served) {
            entries.push_back(n);
        }
        return entries;
    }

    // The record as it was given, whose pointers the re-read measures offsets by, and a copy of its bytes.
    struct Entry {
        FRAME_POS_INFO position;
        TZ_FRAME_INFO record;
        Test::Frame frame;
    };
    std::vector<Entry> index;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < Fuzz::kFileHeaderSize) {
        return 0;
    }
    const ByteSpan bytes(data + Fuzz::kFileHeaderSize, size - Fuzz::kFileHeaderSize);
    const auto file = std::make_shared<CMemoryFile>(bytes);
    const uint8_t forced = Fuzz::StreamTypeOf(data[0]);
    int32_t streamType = forced;
    if (streamType == TZ_STREAM_UNKNOWN && DetectFileFormat(file, streamType) != TZ_SUCCESS) {
        return 0;
    }
    const auto analyzer = CStreamTypeDetector::CreateFileAnalyzer(streamType);
    if (!analyzer) {
        return 0;
    }
    const uint8_t pass = data[1];
    if (pass & Fuzz::kKeyBit) {
        analyzer->SetEncryptKey(TZ_ENCRYPT_AES, Fuzz::kKey);
    } else {
        analyzer->SetEncryptKey(TZ_ENCRYPT_NONE, {});
    }
    CIndexSink sink;
    if ((pass & Fuzz::kSliceBits) == 0) {
        (void)analyzer->ParseFile(file, sink);
    } else {
        const int64_t start = (pass & Fuzz::kSliceStartBits) * Fuzz::kSliceStartUnit;
        const int64_t length =
            ((pass & Fuzz::kSliceBits) >> Fuzz::kSliceLengthShift) * Fuzz::kSliceLengthUnit;
        (void)analyzer->ParseFileSegment(file, sink, start, length == 0 ? INT64_MAX : length);
    }
    for (const size_t n : sink.Served()) {
        const auto& [position, record, stored] = sink.index[n];
        TZ_FRAME_INFO frame = record;
        if (analyzer->GetFrameByIndex(position, frame) != TZ_SUCCESS) {
            continue;
        }
        // A KVPS record describes a pack, whose re-read gives the payloads alone.
        if (const Test::Frame again = Fuzz::Export(frame, &position);
            streamType != TZ_STREAM_KVPS && !(again == stored)) {
            std::cerr << "frame at " << position.frameOffset << " differs when read again:\n  " << stored
                      << "\n  " << again << '\n';
            std::abort();
        }
    }
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    return Fuzz::MutateKeepingKvavFrames(data, size, maxSize, seed);
}
