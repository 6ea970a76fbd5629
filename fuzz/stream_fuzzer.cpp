// Feeds a stream to a stream handle in blocks, and copies and exports every record that it hands out.
#include "fuzzexport.h"
#include "fuzzinput.h"
#include "kvavfixup.h"

using namespace Korvane::Tessaro;

namespace {

void Drain(int32_t handle)
{
    for (TZ_FRAME_INFO record; TZ_GetOneFrame(handle, &record) == TZ_SUCCESS;) {
        (void)Fuzz::Export(record);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < Fuzz::kHeaderSize) {
        return 0;
    }
    const int32_t handle = TZ_CreateTessaroEx(Fuzz::StreamTypeOf(data[0]), 0);
    if (handle == 0) {
        return 0;
    }
    if (data[2] & Fuzz::kStreamKeyBit) {
        (void)TZ_StreamEncryptKey(handle, TZ_ENCRYPT_AES, Fuzz::kKey, sizeof(Fuzz::kKey));
    }
    const size_t blockSize = data[1] == 0 ? SIZE_MAX : data[1] * Fuzz::kBlockUnit;
    for (ByteSpan rest(data + Fuzz::kHeaderSize, size - Fuzz::kHeaderSize); !rest.empty();) {
        // Each block is an allocation of its own, so that a read past its end is seen.
        const size_t length = std::min(blockSize, rest.size());
        const Test::Bytes block(rest.begin(), rest.begin() + static_cast<ptrdiff_t>(length));
        (void)TZ_ParseData(handle, block.data(), static_cast<uint32_t>(length));
        Drain(handle);
        uint8_t* remain = nullptr;
        uint32_t remainLength = 0;
        if (TZ_GetRemainData(handle, &remain, &remainLength) == TZ_SUCCESS && remain) {
            Fuzz::Touch({remain, remainLength});
        }
        rest = rest.subspan(length);
    }
    (void)TZ_FlushBuffer(handle);
    Drain(handle);
    TZ_Destroy(handle);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    return Fuzz::MutateKeepingKvavFrames(data, size, maxSize, seed);
}
