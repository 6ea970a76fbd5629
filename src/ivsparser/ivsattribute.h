// Attribute blocks of a vehicle or licence-plate object.
//
//     block: u8 type  u8 length (the whole block, these two bytes included)  payload
//     0x80 vehicle, 16 bytes:     u8 colour valid  u32 colour  u8 model  u16 logo  u32 series
//     0x81 vehicle, 20 bytes:     4 x u16 main position  4 x u16 co position  u8 safety belt  u8 sun visor
//     0x82 plate, 4 + n or more:  u8 encoding  u8 text length n  n bytes of text
//     0x83 plate, 16 bytes:       u8 colour valid  u32 colour  4 bytes company  u16 plate type
#pragma once

#include "base/frameinfo.h"

namespace Korvane::Tessaro {

// Stores the blocks of one object in its record, in order, until the end or the first block that is of the
// wrong kind for the object or of the wrong length: that one gives TZ_ERR_FILE_FORMAT, and what came before
// it stays stored.
Result ParseAttribute(uint8_t objectType, ByteSpan blocks, IVS_OBJECT_B0& record);

}  // namespace Korvane::Tessaro
