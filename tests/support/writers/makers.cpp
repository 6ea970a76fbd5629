/*
 * Builds single frames and whole recordings for a range of simple container formats. The frame
 * functions lay out a header at fixed offsets and append the payload; most Write functions hand
 * them to WrapClip as callbacks, along with a file head, audio framing or tail where the format
 * has one. Where key pictures are told from others, the callback picks the kind or patches the
 * sync code afterwards. WriteH3c also cuts each picture into parts, and WriteIfvStream just puts a
 * prefix before a raw stream.
 */
#include "support/writers/makers.h"

#include <algorithm>

#include "support/writers/raw.h"
#include "support/writers/wrapping.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr uint32_t kTdwyVideoSync = 2;

bool IsKey(const Picture& picture)
{
    return picture.subType == TZ_SUBTYPE_I;
}

}  // namespace

Bytes DvrFrame(const Bytes& payload)
{
    return ByteWriter().U32BE(0x10000902).U32LE(payload.size()).At(16).Add(payload).Take();
}

Bytes HuangHeFrame(const Bytes& payload)
{
    ByteWriter frame;
    // The size counts from offset 12, right after the size field and the number: 44 header bytes
    // less 12 give the 32.
    frame.U32BE(0x10B).U32LE(payload.size() + 32).U32LE(kMakerNumber).At(36).U32LE(kMakerTime);
    return frame.At(44).Add(payload).Take();
}

Bytes LvffFrame(const Bytes& payload)
{
    // The size counts from offset 8, so the last 8 of the 16 header bytes are in it: 100 bytes of
    // payload give 108.
    return ByteWriter()
        .Text("00dc")
        .U32LE(payload.size() + 8)
        .U32LE(kMakerTime)
        .At(14)
        .U16LE(kMakerRate)
        .Add(payload)
        .Take();
}

Bytes SanliFrame(const Bytes& payload, uint8_t kind)
{
    return ByteWriter().U32BE(0x000D5354).U32LE(payload.size()).At(15).U8(kind).At(32).Add(payload).Take();
}

Bytes Pu8000Frame(const Bytes& payload, uint8_t kind)
{
    return ByteWriter()
        .U32LE(1)
        .U32LE(1)
        .At(16)
        .U32LE(payload.size())
        .At(21)
        .U8(kind)
        .At(24)
        .Add(payload)
        .Take();
}

Bytes TdwyFrame(const Bytes& payload)
{
    ByteWriter frame;
    frame.U32BE(kTdwyVideoSync).At(12).U32LE(kMakerNumber).U32LE(kMakerTime).U32LE(payload.size());
    return frame.At(32).Add(payload).Take();
}

Bytes TdwyAudioFrame(const Bytes& payload)
{
    // No length is stored, so a reader must know the payload size; WriteTdwy sets it to 320
    // through `audioSize`.
    return Join({FromHex("00 01 A0 00"), payload});
}

Bytes HengYiFileHeader()
{
    return ByteWriter().U32BE(0x1C6).At(10).U16LE(kMakerRate).U16LE(16000).At(19).Take();
}

Bytes HengYiFrame(const Bytes& payload, uint8_t kind)
{
    // The size counts from offset 18, just behind the field itself, and so takes in the 4 bytes
    // before the payload.
    return ByteWriter().U32BE(0x1C7).U8(kind).At(14).U32LE(payload.size() + 4).At(22).Add(payload).Take();
}

Bytes LangChiFrame(const Bytes& payload)
{
    ByteWriter frame;
    frame.U32BE(0x1B3).U32LE(kMakerTime).At(16).U16LE(kMakerNumber).At(20).U32LE(payload.size());
    return frame.At(28).Add(payload).Take();
}

Bytes LangChiExtendedFrame(const Picture& picture, std::string_view codecTag)
{
    ByteWriter extension;
    extension.Text("LAUNCHDIGITAL").At(20).Text(codecTag).At(28).U16LE(picture.width).U16LE(picture.height);
    const Bytes bytes = extension.At(60).Take();
    Bytes frame = LangChiFrame(picture.bytes);
    // The extension goes between the 28-byte header and the picture, which then starts at offset
    // 88. The size field was written before and still counts the picture alone.
    frame.insert(frame.begin() + 28, bytes.begin(), bytes.end());
    return frame;
}

Bytes MdvrxFrame(const Bytes& payload, bool isKey, std::string_view codecTag)
{
    // The header is 168 bytes for a key picture and 64 for others, and it holds no payload size.
    return ByteWriter().Text(isKey ? "00dc" : "01dc").Text(codecTag).At(isKey ? 168 : 64).Add(payload).Take();
}

Bytes ZwsjFrame(const Bytes& payload)
{
    // The size field is one byte and can't state more than 255.
    return ByteWriter().Text("JVS").U8(payload.size()).At(8).Add(payload).Take();
}

Bytes DaliH264Frame(const Bytes& payload, uint8_t kind, uint32_t seconds)
{
    return ByteWriter()
        .U32BE(0x55AAAA55)
        .At(13)
        .U8(kind)
        .At(16)
        .U32BE(seconds)
        .U32BE(payload.size())
        .Add(payload)
        .Take();
}

Bytes DaliMpeg4Frame(const Bytes& payload, uint8_t kind)
{
    // The 16-bit size ends the header at 16 bytes. DaliH264Frame has the same sync code and kind
    // offset, but a 32-bit size after the seconds.
    return ByteWriter().U32BE(0x55AAAA55).At(13).U8(kind).U16BE(payload.size()).Add(payload).Take();
}

Bytes H3cPart(std::span<const uint8_t> payload, uint8_t kind, bool isLast)
{
    ByteWriter part;
    part.U32BE(0x57130000).At(12).U8(isLast ? 0x80 : 0x7F).At(17).U8(kind).U16LE(payload.size());
    return part.At(24).Add(payload).Take();
}

Sample WriteDvr(const Clip& clip)
{
    return WrapClip(
        clip, {.video = [](const Picture& picture) {
            Bytes frame = DvrFrame(picture.bytes);
            // DvrFrame writes 0x10, the byte of a non-key picture; key pictures need 0x90. The
            // block behind each picture differs in its second byte to match.
            frame[0] = IsKey(picture) ? 0x90 : 0x10;
            return Join({frame, FromHex(IsKey(picture) ? "11 00 09 02" : "11 10 09 02"), Filler(40)});
        }});
}

Sample WriteHuangHe(const Clip& clip)
{
    return WrapClip(clip, {.head = FromText("HHDV"), .video = [](const Picture& picture) {
                               Bytes frame = HuangHeFrame(picture.bytes);
                               // The last byte of the start code tells key pictures (0x10B) from
                               // others (0x10E).
                               frame[3] = IsKey(picture) ? 0x0B : 0x0E;
                               return frame;
                           }});
}

Sample WriteLvff(const Clip& clip)
{
    return WrapClip(clip, {.head = FromText("LVFF....lvf "),
                           .video = [](const Picture& picture) { return LvffFrame(picture.bytes); }});
}

Sample WriteSanli(const Clip& clip)
{
    return WrapClip(clip, {.video = [](const Picture& picture) { return SanliFrame(picture.bytes); }});
}

Sample WritePu8000(const Clip& clip)
{
    return WrapClip(
        clip,
        {.video = [](const Picture& picture) { return Pu8000Frame(picture.bytes, IsKey(picture) ? 5 : 23); },
         .audio = [](const Bytes& payload) { return Pu8000Frame(payload, 0); }});
}

Sample WriteTdwy(const Clip& clip)
{
    const Bytes otherBlock = Join({FromHex("00 01 16 00"), Filler(44)});
    return WrapClip(clip, {.video = [](const Picture& picture) { return TdwyFrame(picture.bytes); },
                           .audio = TdwyAudioFrame,
                           .audioSize = 320,
                           .tail = otherBlock});
}

Sample WriteHengYi(const Clip& clip)
{
    return WrapClip(
        clip,
        {.head = HengYiFileHeader(),
         .video = [](const Picture& picture) { return HengYiFrame(picture.bytes, IsKey(picture) ? 1 : 2); },
         .audio = [](const Bytes& payload) { return HengYiFrame(payload, 8); }});
}

Sample WriteLangChi(const Clip& clip)
{
    return WrapClip(clip, {.video = [](const Picture& picture) {
                        return IsKey(picture) ? LangChiExtendedFrame(picture) : LangChiFrame(picture.bytes);
                    }});
}

Sample WriteZwsj(const Clip& clip)
{
    return WrapClip(clip, {.video = [](const Picture& picture) { return ZwsjFrame(picture.bytes); },
                           .tail = ZwsjFrame({})});
}

Sample WriteMdvrx(const Clip& clip)
{
    // Stands before each key picture and, as the tail, behind the last picture, where it ends a
    // frame that states no length.
    const Bytes block = Join({FromText("03wb"), Filler(80)});
    return WrapClip(
        clip,
        {.head = FromText("MDVRX"),
         .video =
             [&](const Picture& picture) {
                 return Join({IsKey(picture) ? block : Bytes(), MdvrxFrame(picture.bytes, IsKey(picture))});
             },
         .tail = block});
}

Sample WriteDaliMpeg4(const Clip& clip)
{
    return WrapClip(clip, {.head = FromText("DALIMP4"), .video = [](const Picture& picture) {
                               return DaliMpeg4Frame(picture.bytes, IsKey(picture) ? 0 : 1);
                           }});
}

Sample WriteDaliH264(const Clip& clip)
{
    return WrapClip(clip, {.video = [](const Picture& picture) { return DaliH264Frame(picture.bytes); }});
}

Sample WriteH3c(const Clip& clip)
{
    const auto inParts = [](const Picture& picture) {
        constexpr size_t kPartSize = 700;
        ByteWriter parts;
        for (std::span<const uint8_t> rest = picture.bytes; !rest.empty();) {
            const size_t size = std::min(kPartSize, rest.size());
            // Only the part that uses up the picture is marked last: 1500 bytes give parts of 700,
            // 700 and 100, and 1400 give two, the second marked.
            parts.Add(H3cPart(rest.first(size), 6, size == rest.size()));
            rest = rest.subspan(size);
        }
        return parts.Take();
    };
    return WrapClip(
        clip, {.video = inParts, .audio = [](const Bytes& payload) { return H3cPart(payload, 0, false); }});
}

Sample WriteIfvStream(const Clip& clip)
{
    Sample sample = WriteRawNal(clip);
    // The 16 bytes go before the finished stream; the expected pictures and sounds stay those of
    // WriteRawNal.
    sample.bytes = Join({FromHex("11 D2 D3 AB BA A9 CF 11 8E E6 00 C0 0C 20 53 65"), sample.bytes});
    return sample;
}

}  // namespace Korvane::Tessaro::Test
