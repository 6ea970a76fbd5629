/*
 * Decodes the 24 fixed bytes in front of a frame, maps their kind and sub byte to a frame type and
 * sub-type, and tells whether they make a plausible header. ReadKVAVHeader judges nothing but the
 * checksum, so its callers decide what to accept. Nothing is kept between calls.
 */
#include "streamanalzyer/kvav/kvavheader.h"

#include "base/bytereader.h"
#include "base/codetable.h"
#include "streamanalzyer/kvav/checksum.h"

namespace Korvane::Tessaro {
namespace {

enum Kind : uint8_t {
    kUserData = 0x55,
    kUntyped = 0x80,
    kAudio = 0xF0,
    kAuxiliary = 0xF1,
    kStillPicture = 0xFB,
    kPFrame = 0xFC,
    kIFrame = 0xFD,
    kBFrame = 0xFE,
};

// User data is not listed, so IsValidKVAVHeader turns it down although ClassifyKVAVFrame knows the
// kind.
constexpr uint8_t kDetectableKinds[] = {kUntyped, kAudio,  kAuxiliary, kStillPicture,
                                        kPFrame,  kIFrame, kBFrame};
constexpr size_t kMaxDetectableLength = 10 * kMiB;

// Sub-types by sub byte.
constexpr CodePair kIVariants[] = {{1, TZ_SUBTYPE_I_VARIANT_1}, {2, TZ_SUBTYPE_I_VARIANT_2}};
constexpr CodePair kPVariants[] = {{1, TZ_SUBTYPE_P_VARIANT}};
constexpr CodePair kAuxiliarySubTypes[] = {{0, 15}, {5, 7},   {8, 13},  {9, 12}, {10, 10},
                                           {11, 9}, {12, 17}, {13, 14}, {14, 11}};
// Lies above the range of a byte, so a zero sub byte stays distinct from 1 to 255.
constexpr int32_t kUserDataSubTypeForZero = 256;

}  // namespace

KVAVHeader ReadKVAVHeader(ByteSpan bytes)
{
    CByteReader reader(bytes);
    KVAVHeader header;
    header.magic = reader.U32BE();
    header.kind = reader.U8();
    header.subByte = reader.U8();
    header.sequence = reader.Skip(2).U32LE();
    header.frameLength = reader.U32LE();
    header.packedDate = reader.U32LE();
    header.timeStamp = reader.U16LE();
    header.extensionLength = reader.U8();
    // The sum covers the first 23 bytes, modulo 256. Ok() is asked after the last read, so it
    // answers for all of them.
    header.checksumHolds = reader.U8() == Sum8(Slice(bytes, 0, kKVAVHeaderSize - 1)) && reader.Ok();
    return header;
}

void ClassifyKVAVFrame(const KVAVHeader& header, TZ_FRAME_INFO& frame)
{
    const auto set = [&frame](int32_t type, int32_t subType) {
        frame.frameType = type;
        frame.frameSubType = subType;
    };
    switch (header.kind) {
        // A sub byte outside the table falls back to the plain sub-type: 1 gives the first
        // variant, 3 gives TZ_SUBTYPE_I.
        case kIFrame: return set(TZ_FRAME_VIDEO, MapCode(kIVariants, header.subByte, TZ_SUBTYPE_I));
        case kPFrame: return set(TZ_FRAME_VIDEO, MapCode(kPVariants, header.subByte, TZ_SUBTYPE_P));
        case kBFrame: return set(TZ_FRAME_VIDEO, TZ_SUBTYPE_B);
        case kStillPicture: return set(TZ_FRAME_VIDEO, TZ_SUBTYPE_STILL);
        case kAudio: return set(TZ_FRAME_AUDIO, 0);
        case kAuxiliary: return set(TZ_FRAME_DATA, MapCode(kAuxiliarySubTypes, header.subByte));
        case kUserData:
            return set(TZ_FRAME_DATA, header.subByte != 0 ? header.subByte : kUserDataSubTypeForZero);
        // kUntyped ends here too, so a header can pass detection and still get no type.
        default: return set(TZ_FRAME_NONE, 0);
    }
}

bool IsValidKVAVHeader(ByteSpan bytes)
{
    const KVAVHeader header = ReadKVAVHeader(bytes);
    return header.checksumHolds && header.frameLength <= kMaxDetectableLength &&
           std::ranges::count(kDetectableKinds, header.kind) > 0;
}

}  // namespace Korvane::Tessaro
