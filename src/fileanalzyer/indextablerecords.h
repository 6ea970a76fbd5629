// The records of an index, kept in little room.
//
// Most of a frame record is the same for every frame of a stream: its kind, codec, size, rate, sound format
// and the extensions. That part, a description, is kept once, and a record keeps only what changes from frame
// to frame, in 36 bytes:
//
//     frame offset  frameData  frameBody  data length  body length  time stamp  number  date  description
//
// The frame offset, the two pointers and the date (as milliseconds) are kept as distances from values that
// the description holds; a frame whose distances do not fit 32 bits starts a description of its own. The
// description also holds the other pointers, each as its distance from frameData when it points into the
// frame, and the body offset as its distance from the frame offset when the lengths do not tell it. A frame
// that fits none of this still gets a description of its own: every record is given back as it came, field
// by field, the stale pointers included.
#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "fileanalzyer/indextableslots.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro {

// Grows by blocks of a fixed size, so that growing moves nothing and never needs twice the room.
template <typename T, size_t kBlockSize>
class CBlockArray {
public:
    size_t Size() const { return m_size; }
    const T& operator[](size_t n) const { return m_blocks[n / kBlockSize][n % kBlockSize]; }

    // Room for one more; a failed allocation throws and changes nothing.
    void ReserveOneMore()
    {
        if (m_size == m_blocks.size() * kBlockSize) {
            auto block = std::make_unique_for_overwrite<T[]>(kBlockSize);
            m_blocks.push_back(std::move(block));
        }
    }

    // After ReserveOneMore. Byte by byte, padding included.
    void PushBack(const T& value) noexcept
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(&m_blocks[m_size / kBlockSize][m_size % kBlockSize], &value, sizeof(T));
        ++m_size;
    }

    void Clear() noexcept
    {
        std::vector<std::unique_ptr<T[]>>().swap(m_blocks);
        m_size = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
    size_t m_size = 0;
};

class CIndexRecords {
public:
    CIndexRecords();

    // Keeps a record; a failed allocation throws and changes nothing.
    void Append(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame);
    void Clear() noexcept;

    size_t Size() const { return m_records.Size(); }
    FILE_INDEX_INFO At(size_t n) const;
    int64_t FrameOffsetAt(size_t n) const;
    int32_t DataLengthAt(size_t n) const { return m_records[n].dataLength; }

    // The TZ_FRAME_FILTER bit that the record matches; 0 when it matches only TZ_FILTER_ALL.
    int32_t FilterBitAt(size_t n) const { return m_descriptions[m_records[n].description].filterBit; }

    // That of a frame before it is kept.
    static int32_t FilterBitOf(const TZ_FRAME_INFO& frame);

private:
    // The pointers into a frame's extensions and to codec data: null, into the frame (a distance from
    // frameData), or elsewhere (an address).
    enum Pointer : uint8_t { kSignature, kExtB0, kExtB1, kCodecExtra, kPointers };
    enum PointerForm : uint8_t { kNull, kFromData, kAddress };

    // What the records of a description share. Compared byte by byte, so it is zeroed before it is filled.
    struct Shape {
        // Without pointers, lengths, time stamp and number, and without the date when the record has it.
        TZ_FRAME_INFO frame;
        std::array<uintptr_t, kPointers> pointers;
        std::array<PointerForm, kPointers> pointerForms;
        bool hasData;
        bool hasBody;
        bool dateInRecord;
        bool bodyOffsetFromLengths;  // the header in the file is the one before the body in frameData
        int64_t bodyFromFrameOffset;
    };

    // What a record's distances are measured from.
    struct Bases {
        int64_t frameOffset;
        uintptr_t data;
        uintptr_t body;
        int64_t date;  // milliseconds
    };

    struct Description {
        Shape shape;
        Bases bases;
        uint64_t hash;
        uint32_t older;  // of the same shape, with other bases
        int32_t filterBit;
    };

    struct Record {
        int32_t frameOffset;
        int32_t data;
        int32_t body;
        int32_t dataLength;
        int32_t bodyLength;
        int32_t timeStamp;
        int32_t sequence;
        int32_t date;
        uint32_t description;
    };

    struct Parts {
        Shape shape;
        Bases values;  // what the bases would be for this frame alone
        Record record;
    };

    static void Split(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame, Parts& parts);
    uint64_t HashOf(const Shape& shape) const;
    // A description of that shape whose bases leave the record's distances within 32 bits; kNone else.
    uint32_t FindDescription(const Parts& parts, uint64_t hash, uint32_t& newest) const;
    // The same among the descriptions used last, without a hash.
    uint32_t FindRecent(const Parts& parts) const;
    static bool Measure(const Bases& bases, const Bases& values, Record& record);

    static constexpr size_t kRecordBlock = 4096;
    static constexpr size_t kDescriptionBlock = 64;

    CBlockArray<Record, kRecordBlock> m_records;
    CBlockArray<Description, kDescriptionBlock> m_descriptions;
    CHashSlots m_shapes;  // the newest description of each shape
    // Video and sound take turns, and a picture type comes again soon.
    std::array<uint32_t, 4> m_recent = {CHashSlots::kNone, CHashSlots::kNone, CHashSlots::kNone,
                                        CHashSlots::kNone};
    uint64_t m_seed;
};

}  // namespace Korvane::Tessaro
