// The extension area of a KVAV frame: a run of tags, each beginning with its tag byte. Most are four or eight
// bytes long, a few state their length, and an unknown one counts as four bytes.
#pragma once

#include <optional>

#include "base/frameinfo.h"

namespace Korvane::Tessaro {

struct KVAVBodyChecksum {
    uint32_t value = 0;
    uint8_t method = 0;
};

// What the tags of a frame ask of the parser, beyond the fields that they fill.
struct CKVAVExtensionSet {
    std::optional<KVAVBodyChecksum> bodyChecksum;
    bool wholeBodyEncrypted = false;
    bool partEncrypted = false;
    bool scalable = false;
};

// Fills the record from the tags; its pointers will point into `area`. A tag that does not fit ends the walk.
CKVAVExtensionSet ParseExtension(ByteSpan area, TZ_FRAME_INFO& frame);

}  // namespace Korvane::Tessaro
