// Attribute blocks of a vehicle or licence-plate object.
//
//     block: u8 type  u8 length (the whole block, these two bytes included)  payload
//     0x80 (16 bytes, vehicle): u8 colour valid  u32 colour  u8 model  u16 logo  u32 series
//     0x81 (20 bytes, vehicle): 4 x u16 driver position  4 x u16 co-driver position  u8 belt  u8 visor
//     0x82 (plate):             u8 encoding  u8 text length n  n bytes of text
//     0x83 (16 bytes, plate):   u8 colour valid  u32 colour  4 bytes company  u16 plate type
#pragma once

#include "base/frameinfo.h"

namespace Korvane::Tessaro {

// Stores the blocks of one object in its record, in order, until the end or the first block that is of the
// wrong kind for the object or of the wrong length: that one gives TZ_ERR_FILE_FORMAT, and what came before
// it stays stored.
Result ParseAttribute(uint8_t objectType, ByteSpan blocks, IVS_OBJECT_B0& record);

}  // namespace Korvane::Tessaro
