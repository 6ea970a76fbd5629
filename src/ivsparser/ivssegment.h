// Segment blocks of analytics metadata: a run of segments, each decoded into an array of its own.
//
//     segment:   u8 type (0xA0, 0xB0)  u8  u16 length (the step to the next segment)  body...
//     0xA0 body: u8 object count  u8 object length  2 bytes  objects of 24 bytes from byte 8
//                object: u8  u8  2 bytes  4 x u16  3 x u32
//     0xB0 body: u8 common byte  u8 object count  20 bytes common data  6 bytes  objects from byte 32
//                object: u8 type (0xB1 vehicle, 0xB2 plate)  u8  u16 length (this head included)  u32  u32
//                        4 x u16  u8  u8  2 bytes  attribute blocks up to the object's end
//
// A 0xA0 segment's length must equal object count x object length, while its objects begin at byte 8, so they
// reach 8 bytes beyond that length: its reads are bounded by the end of the data, and the next segment begins
// after its last object. Every other segment is as long as its length says.
#pragma once

#include "ivsparser/ivssink.h"

namespace Korvane::Tessaro {

// Every segment in order; 0 when all parsed (also when there is none), else the failing segment's result.
// The segments before a failure have been delivered.
Result ParseIVSTrackEx2(ByteSpan data, const IVSSink& sink);

// One segment each: `segment` runs from the segment's first byte to the end of the data.
Result ParseIVSTrackA0(ByteSpan segment, size_t segmentLength, const IVSSink& sink);
Result ParseIVSTrackB0(ByteSpan segment, size_t segmentLength, const IVSSink& sink);

}  // namespace Korvane::Tessaro
