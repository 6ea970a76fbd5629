// Track blocks of analytics metadata: objects with the points of their track.
//
//     u16 version  u8 object count  u8 common byte  objects...  [version 2 of the extended layout:
//     extensions]
//
//     object:     u32 id  u8 state  u8 point count  u8 byte 6  u8 extension word count E  2 bytes
//                 u8 byte 10  u8 byte 11  E x u32 (skipped)  min(point count, 10) x (4 x u16)
//     extension:  u16 length (the step to the next)  u32 object id  3 x u16  2 x u8  5 x u16  u32
//
// Only the first ten points of an object are stored, and the next object follows the tenth.
#pragma once

#include "ivsparser/ivssink.h"

namespace Korvane::Tessaro {

// Version 1 into IVS_OBJECT records.
Result ParseIVSTrack(ByteSpan data, const IVSSink& sink);

// Versions 1 and 2 into IVS_OBJECT_EX records; version 2 adds extension blocks after the objects.
Result ParseIVSTrackEx(ByteSpan data, const IVSSink& sink);

}  // namespace Korvane::Tessaro
