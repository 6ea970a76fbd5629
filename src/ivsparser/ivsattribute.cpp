#include "ivsparser/ivsattribute.h"

#include <algorithm>

#include "base/bytereader.h"
#include "hestra/logging.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kBlockHeadSize = 2;

enum : uint8_t { kVehicleColor = 0x80, kVehiclePosition = 0x81, kPlateText = 0x82, kPlateColor = 0x83 };

constexpr size_t kVehicleColorSize = 16;
constexpr size_t kVehiclePositionSize = 20;
constexpr size_t kPlateColorSize = 16;

void ReadPosition(CByteReader& reader, uint16_t (&position)[4])
{
    for (uint16_t& value : position) {
        value = reader.U16LE();
    }
}

Result ParseAttribute80(ByteSpan block, IVS_OBJECT_B0& record)
{
    if (block.size() != kVehicleColorSize) {
        TZ_LOG_ERROR("[ParseAttribute80] Data is not enough! %d \n", static_cast<int>(block.size()));
        return TZ_ERR_FILE_FORMAT;
    }
    IVS_VEHICLE_ATTRIBUTE& vehicle = record.attribute.vehicle;
    CByteReader reader(block);
    reader.Skip(kBlockHeadSize);
    vehicle.colorVailed = reader.U8();
    vehicle.color = reader.U32LE();
    vehicle.carModel = reader.U8();
    vehicle.carlogo = reader.U16LE();
    vehicle.carSeries = reader.U32LE();
    record.attributeValid = 1;
    TZ_LOG_DEBUG("[ParseAttribute80] arrtibute80.colorVailed = %d! \n", vehicle.colorVailed);
    TZ_LOG_DEBUG("[ParseAttribute80] arrtibute80.color = %d! \n", static_cast<int>(vehicle.color));
    TZ_LOG_DEBUG("[ParseAttribute80] arrtibute80.carModel = %d! \n", vehicle.carModel);
    TZ_LOG_DEBUG("[ParseAttribute80] arrtibute80.carlogo = %d! \n", vehicle.carlogo);
    TZ_LOG_DEBUG("[ParseAttribute80] arrtibute80.carSeries = %d! \n", static_cast<int>(vehicle.carSeries));
    return TZ_SUCCESS;
}

Result ParseAttribute81(ByteSpan block, IVS_OBJECT_B0& record)
{
    if (block.size() != kVehiclePositionSize) {
        TZ_LOG_ERROR("[ParseAttribute81] Data is not enough! %d \n", static_cast<int>(block.size()));
        return TZ_ERR_FILE_FORMAT;
    }
    IVS_VEHICLE_ATTRIBUTE& vehicle = record.attribute.vehicle;
    CByteReader reader(block);
    reader.Skip(kBlockHeadSize);
    ReadPosition(reader, vehicle.mainPosition);
    ReadPosition(reader, vehicle.coPosition);
    vehicle.safetyBelt = reader.U8();
    vehicle.sunVisor = reader.U8();
    record.attributeValid = 1;
    const uint16_t(&main)[4] = vehicle.mainPosition;
    const uint16_t(&co)[4] = vehicle.coPosition;
    TZ_LOG_DEBUG("[ParseAttribute81] arrtibute81.mainPosition = [%d, %d] [%d, %d] \n", main[0], main[1],
                 main[2], main[3]);
    TZ_LOG_DEBUG("[ParseAttribute81] arrtibute81.coPosition; = [%d, %d] [%d, %d] \n", co[0], co[1], co[2],
                 co[3]);
    TZ_LOG_DEBUG("[ParseAttribute81] arrtibute81.safetyBelt = %d \n", vehicle.safetyBelt);
    TZ_LOG_DEBUG("[ParseAttribute81] arrtibute81.sunVisor = %d \n", vehicle.sunVisor);
    return TZ_SUCCESS;
}

// The text must lie inside its block.
Result ParseAttribute82(ByteSpan block, IVS_OBJECT_B0& record)
{
    CByteReader reader(block);
    reader.Skip(kBlockHeadSize);
    const uint8_t encoding = reader.U8();
    const uint8_t textLength = reader.U8();
    const ByteSpan text = reader.Bytes(textLength);
    if (!reader.Ok()) {
        TZ_LOG_ERROR("[ParseAttribute82] Data is not enough! %d \n", static_cast<int>(block.size()));
        return TZ_ERR_FILE_FORMAT;
    }
    IVS_PLATE_ATTRIBUTE& plate = record.attribute.plate;
    plate.plateEncode = encoding;
    plate.plateInfoLen = textLength;
    std::copy(text.begin(), text.end(), plate.plateInfo);
    record.attributeValid = 1;
    TZ_LOG_DEBUG("[ParseAttribute82] arrtibute82.plateEncode = %d \n", plate.plateEncode);
    TZ_LOG_DEBUG("[ParseAttribute82] arrtibute82.plateInfoLen = %d \n", plate.plateInfoLen);
    return TZ_SUCCESS;
}

Result ParseAttribute83(ByteSpan block, IVS_OBJECT_B0& record)
{
    if (block.size() != kPlateColorSize) {
        TZ_LOG_ERROR("[ParseAttribute83] Data is not enough! %d \n", static_cast<int>(block.size()));
        return TZ_ERR_FILE_FORMAT;
    }
    IVS_PLATE_ATTRIBUTE& plate = record.attribute.plate;
    CByteReader reader(block);
    reader.Skip(kBlockHeadSize);
    plate.colorVailed = reader.U8();
    plate.color = reader.U32LE();
    const ByteSpan company = reader.Bytes(sizeof(plate.strCompany));
    std::copy(company.begin(), company.end(), plate.strCompany);
    plate.plateType = reader.U16LE();
    record.plateColorValid = 1;
    TZ_LOG_DEBUG("[ParseAttribute83] arrtibute83.colorVailed = %d \n", plate.colorVailed);
    TZ_LOG_DEBUG("[ParseAttribute83] arrtibute83.color = %d \n", static_cast<int>(plate.color));
    // Four characters, which need not end in a zero.
    TZ_LOG_DEBUG("[ParseAttribute83] arrtibute83.strCompany = %.4s \n", plate.strCompany);
    TZ_LOG_DEBUG("[ParseAttribute83] arrtibute83.plateType = %d \n", plate.plateType);
    return TZ_SUCCESS;
}

using BlockParse = Result (*)(ByteSpan block, IVS_OBJECT_B0& record);

// The parse of a block type for an object type; null when the object has no such block.
BlockParse ParseOf(uint8_t objectType, uint8_t blockType)
{
    switch (objectType << 8 | blockType) {
        case TZ_IVS_OBJECT_VEHICLE << 8 | kVehicleColor: return ParseAttribute80;
        case TZ_IVS_OBJECT_VEHICLE << 8 | kVehiclePosition: return ParseAttribute81;
        case TZ_IVS_OBJECT_PLATE << 8 | kPlateText: return ParseAttribute82;
        case TZ_IVS_OBJECT_PLATE << 8 | kPlateColor: return ParseAttribute83;
        default: return nullptr;
    }
}

}  // namespace

Result ParseAttribute(uint8_t objectType, ByteSpan blocks, IVS_OBJECT_B0& record)
{
    CByteReader reader(blocks);
    while (!reader.AtEnd()) {
        if (objectType != TZ_IVS_OBJECT_VEHICLE && objectType != TZ_IVS_OBJECT_PLATE) {
            TZ_LOG_ERROR("[ParseAttribute] objType is invailed! %d \n", objectType);
            return TZ_ERR_FILE_FORMAT;
        }
        CByteReader head(reader.Rest());
        const uint8_t type = head.U8();
        const uint8_t length = head.U8();
        const BlockParse parse = ParseOf(objectType, type);
        if (!parse) {
            TZ_LOG_ERROR("[ParseAttribute] PropType is invailed! %d \n", type);
            return TZ_ERR_FILE_FORMAT;
        }
        const ByteSpan block = reader.Bytes(length);
        if (!reader.Ok()) {
            TZ_LOG_ERROR("[ParseAttribute] Data is not enough! %d \n", static_cast<int>(length));
            return TZ_ERR_FILE_FORMAT;
        }
        if (parse(block, record) != TZ_SUCCESS) {
            return TZ_ERR_FILE_FORMAT;
        }
    }
    return TZ_SUCCESS;
}

}  // namespace Korvane::Tessaro
