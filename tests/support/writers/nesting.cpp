#include "support/writers/nesting.h"

#include "support/writers/hikprivate.h"
#include "support/writers/hikps.h"
#include "support/writers/kvav.h"
#include "support/writers/liyuan.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr uint64_t kPtsPerPicture = 40 * 90;
constexpr size_t kHikGroupHeaderSize = 48;

}  // namespace

Bytes NestPicture(Picture& picture, uint32_t number, Nesting nesting)
{
    switch (nesting) {
        case Nesting::kHikPs: return HikPsPicture(picture, number * kPtsPerPicture);
        case Nesting::kHikPrivate: {
            Bytes group = HikPictureGroup(picture);
            picture.bytes.assign(group.begin() + kHikGroupHeaderSize, group.end());
            return group;
        }
        case Nesting::kKvav: return KvavPicture(picture, number).Write();
        case Nesting::kLiyuan: return LiyuanPicture(picture);
        default: return picture.bytes;
    }
}

}  // namespace Korvane::Tessaro::Test
