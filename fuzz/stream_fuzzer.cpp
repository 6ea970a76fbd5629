// Feeds a stream to a stream handle in blocks and copies every byte that its records claim, so that the
// address sanitizer sees any record that describes bytes which are not there.
#include "fuzzinput.h"
#include "support/host.h"

using namespace Korvane::Tessaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < Fuzz::kHeaderSize) {
        return 0;
    }
    Test::StreamHost host(data[0]);
    const size_t blockSize = data[1] == 0 ? Test::kWhole : data[1] * Fuzz::kBlockUnit;
    host.Feed({data + Fuzz::kHeaderSize, size - Fuzz::kHeaderSize}, blockSize);
    host.Flush();
    return 0;
}
