// The set-up of the component interfaces.
#include <array>
#include <utility>

#include "component/fileparserimpl.h"
#include "component/keyvalues.h"
#include "component/localfactory.h"
#include "component/tessaroimpl.h"

namespace {

using namespace Korvane;
using namespace Korvane::Tessaro;

// The texts of the component error codes, in code page 936; kComponentNothingToFetch has none.
constexpr std::array<std::pair<int, const char*>, 10> kErrorTexts = {{
    {kComponentSuccess, "\xb3\xc9\xb9\xa6"},                        // success
    {kComponentInvalidHandle, "\xce\xde\xd0\xa7\xbe\xe4\xb1\xfa"},  // invalid handle
    // stream type not supported for parsing
    {kComponentStreamTypeUnsupported,
     "\xc2\xeb\xc1\xf7\xc0\xe0\xd0\xcd\xb2\xbb\xd6\xa7\xb3\xd6\xbd\xe2\xce\xf6"},
    {kComponentThreadError, "\xc4\xda\xb2\xbf\xcf\xdf\xb3\xcc\xb3\xf6\xb4\xed"},  // internal thread error
    {kComponentParameterError, "\xb2\xce\xca\xfd\xd3\xd0\xce\xf3"},               // parameter error
    // file open error, the file may be opened exclusively elsewhere
    {kComponentFileOpenError,
     "\xce\xc4\xbc\xfe\xb4\xf2\xbf\xaa\xb3\xf6\xb4\xed\xa3\xac\xbf\xc9\xc4\xdc\xd2\xd1\xb1\xbb\xbb\xa5\xb3"
     "\xe2"
     "\xb4\xf2\xbf\xaa"},
    {kComponentFileReadError, "\xce\xc4\xbc\xfe\xb6\xc1\xc8\xa1\xb3\xf6\xb4\xed"},  // file read error
    // stream format error, parsing cannot continue
    {kComponentStreamFormatError,
     "\xc2\xeb\xc1\xf7\xb8\xf1\xca\xbd\xd3\xd0\xce\xf3\xa3\xac\xce\xde\xb7\xa8\xbc\xcc\xd0\xf8\xbd\xe2\xce"
     "\xf6"},
    // internal buffer overflow
    {kComponentBufferOverflow, "\xc4\xda\xb2\xbf\xbb\xba\xb3\xe5\xd2\xe7\xb3\xf6"},
    {kComponentOutOfMemory, "\xcf\xb5\xcd\xb3\xc4\xda\xb4\xe6\xb2\xbb\xd7\xe3"},  // system out of memory
}};

}  // namespace

// The factories are static objects of this function, so they are built once, even when two threads come at
// once, and unregister themselves when the library is unloaded. The texts are registered on every call, so
// one that ran out of memory meanwhile leaves them to the next.
extern "C" void initTessaroComponentLibrary(void)
{
    try {
        static const Tessaro::CLocalFactory<Tessaro::ITessaro, Tessaro::CTessaroImpl> streamFactory(
            "Tessaro");
        static const Tessaro::CLocalFactory<Tessaro::IFileParser, Tessaro::CFileParserImpl> fileFactory(
            "FileParser");
        for (const auto& [code, text] : kErrorTexts) {
            Hestra::setErrorMessage(code, text);
        }
    } catch (const std::bad_alloc&) {
    }
}
