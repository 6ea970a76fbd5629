// Decodes a block of analytics metadata and copies every record that it hands out. A delivery must be a
// whole number of records of the type that it names, and a null one must have no bytes.
#include <cstdlib>

#include "fuzzinput.h"
#include "support/host.h"
#include "tessaro/ivs.h"

using namespace Korvane::Tessaro;

namespace {

size_t RecordSize(int32_t recordType)
{
    switch (recordType) {
        case TZ_IVS_RECORD_OBJECT: return sizeof(IVS_OBJECT);
        case TZ_IVS_RECORD_OBJECT_EX: return sizeof(IVS_OBJECT_EX);
        case TZ_IVS_RECORD_A0: return sizeof(IVS_OBJECT_A0);
        case TZ_IVS_RECORD_B0: return sizeof(IVS_OBJECT_B0);
        default: return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < Fuzz::kIvsHeaderSize) {
        return 0;
    }
    const auto parse =
        Test::ParseIvs({data + Fuzz::kIvsHeaderSize, size - Fuzz::kIvsHeaderSize}, data[0] % 4);
    for (const Test::IvsDelivery& delivery : parse.deliveries) {
        const size_t recordSize = RecordSize(delivery.recordType);
        const bool whole = delivery.isNull ? delivery.byteCount == 0
                                           : recordSize != 0 && delivery.byteCount > 0 &&
                                                 static_cast<size_t>(delivery.byteCount) % recordSize == 0;
        if (!whole || (parse.result != TZ_SUCCESS && parse.deliveries.size() == 1 && !delivery.isNull &&
                       data[0] % 4 != TZ_IVS_PARSE_SEGMENTS)) {
            std::abort();
        }
    }
    return 0;
}
