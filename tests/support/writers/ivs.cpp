/*
 * Writes analytics metadata in two families: track blocks, and segments of type 0xA0 or 0xB0.
 * Attribute writers fill a payload and let IvsAttribute put type and length before it; the results
 * go into an object's attributes, and the 0xB0 segment joins the objects. Lengths and counts that
 * are optional replace just the announced number, never the data written, so a test can make the
 * two disagree.
 */
#include "support/writers/ivs.h"

namespace Korvane::Tessaro::Test {
namespace {

// The sizes must match the fields written below: for the extension 2 + 4 + 6 + 2 + 10 + 4 = 28.
constexpr size_t kTrackExtensionSize = 28;
constexpr size_t kA0ObjectSize = 24;
constexpr size_t kB0HeadSize = 32;
constexpr size_t kB0ObjectHeadSize = 24;

template <typename Values>
ByteWriter& U16s(ByteWriter& writer, const Values& values)
{
    // Writes no count, so the reader has to know the number of values from the layout.
    for (const uint16_t value : values) {
        writer.U16LE(value);
    }
    return writer;
}

void WriteTrackObject(ByteWriter& writer, const IvsTrackObject& object)
{
    // The head takes 12 bytes. PointCount() may announce another number than the points that
    // follow, but the count of extension words is that of the vector.
    writer.U32LE(object.id).U8(object.state).U8(object.PointCount()).U8(object.headByte6);
    writer.U8(object.extensionWords.size()).Fill(2).U8(object.headByte10).U8(object.headByte11);
    for (const uint32_t word : object.extensionWords) {
        writer.U32LE(word);
    }
    for (const IvsPoint& point : object.points) {
        U16s(writer, point);
    }
}

void WriteTrackExtension(ByteWriter& writer, const IvsTrackExtension& extension)
{
    writer.U16LE(extension.length).U32LE(extension.objectId);
    U16s(writer, extension.values1To3).Add(extension.bytes);
    U16s(writer, extension.values4To8).U32LE(extension.value9);
    // The test keeps the unsigned subtraction from wrapping. A length of 40 adds 12 zeros; a
    // length of 20 is announced as such, yet 28 bytes are written.
    writer.Fill(extension.length > kTrackExtensionSize ? extension.length - kTrackExtensionSize : 0);
}

}  // namespace

Bytes IvsTrackBlock::Write() const
{
    ByteWriter writer;
    // The count is one byte, so 256 objects would be announced as 0 unless objectCount is set.
    writer.U16LE(version).U8(objectCount.value_or(static_cast<uint8_t>(objects.size()))).U8(commonByte);
    for (const IvsTrackObject& object : objects) {
        WriteTrackObject(writer, object);
    }
    for (const IvsTrackExtension& extension : extensions) {
        WriteTrackExtension(writer, extension);
    }
    return writer.Take();
}

Bytes IvsSegmentA0::Write() const
{
    ByteWriter writer;
    // The eight bytes of the segment's head are not counted: two objects of 24 give 48. With
    // objectLength 32 the length says 64, while the objects still take 48.
    writer.U8(0xA0).U8(0).U16LE(length.value_or(static_cast<uint16_t>(objects.size() * objectLength)));
    writer.U8(objects.size()).U8(objectLength).Fill(2);
    for (const IvsA0Object& object : objects) {
        const size_t start = writer.Size();
        writer.U8(object.byte0).U8(object.byte1).Fill(2);
        U16s(writer, object.values);
        for (const uint32_t word : object.words) {
            writer.U32LE(word);
        }
        writer.At(start + kA0ObjectSize);
    }
    return writer.Take();
}

Bytes IvsAttribute(uint8_t type, const Bytes& payload, std::optional<uint8_t> length)
{
    ByteWriter writer;
    // The 2 is for the type and length bytes. One byte holds the sum, so a payload above 253 bytes
    // wraps.
    writer.U8(type).U8(length.value_or(static_cast<uint8_t>(payload.size() + 2))).Add(payload);
    return writer.Take();
}

Bytes IvsVehicleColor::Write() const
{
    ByteWriter writer;
    writer.U8(colorVailed).U32LE(color).U8(carModel).U16LE(carlogo).U32LE(carSeries).Fill(2);
    return IvsAttribute(0x80, writer.Take());
}

Bytes IvsVehiclePosition::Write() const
{
    ByteWriter writer;
    U16s(writer, mainPosition);
    U16s(writer, coPosition).U8(safetyBelt).U8(sunVisor);
    return IvsAttribute(0x81, writer.Take());
}

Bytes IvsPlateText::Write() const
{
    ByteWriter writer;
    // With these two bytes and the two of the block, a text of 8 bytes gives a block length of 12.
    writer.U8(plateEncode).U8(text.size()).Add(text);
    return IvsAttribute(0x82, writer.Take());
}

Bytes IvsPlateColor::Write() const
{
    ByteWriter writer;
    writer.U8(colorVailed).U32LE(color);
    for (const char letter : strCompany) {
        writer.U8(static_cast<uint8_t>(letter));
    }
    writer.U16LE(plateType).Fill(3);
    return IvsAttribute(0x83, writer.Take());
}

Bytes IvsB0Object::Write() const
{
    ByteWriter writer;
    writer.U8(objectType)
        .U8(0)
        .U16LE(length.value_or(static_cast<uint16_t>(kB0ObjectHeadSize + attributes.size())));
    writer.U32LE(value1).U32LE(value2);
    U16s(writer, values).U8(byte20).U8(byte21).Fill(2).Add(attributes);
    return writer.Take();
}

Bytes IvsSegmentB0::Write() const
{
    ByteWriter body;
    for (const IvsB0Object& object : objects) {
        body.Add(object.Write());
    }
    // The objects are written first because the segment's length stands ahead of them.
    const Bytes objectBytes = body.Take();
    ByteWriter writer;
    writer.U8(0xB0).U8(0).U16LE(length.value_or(static_cast<uint16_t>(kB0HeadSize + objectBytes.size())));
    writer.U8(commonByte).U8(objectCount.value_or(static_cast<uint8_t>(objects.size()))).Add(commonData);
    // The fields end at byte 26; the rest of the head is padded so that the objects start at 32.
    writer.At(kB0HeadSize).Add(objectBytes);
    return writer.Take();
}

}  // namespace Korvane::Tessaro::Test
