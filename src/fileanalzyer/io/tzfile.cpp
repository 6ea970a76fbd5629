#include "fileanalzyer/io/tzfile.h"

namespace Korvane::Tessaro {
namespace {

using Hestra::CLfsFile;

// By FileMode and by SeekOrigin.
constexpr uint32_t kOpenFlags[] = {CLfsFile::kRead, CLfsFile::kWrite, CLfsFile::kReadWrite,
                                   CLfsFile::kCreate | CLfsFile::kReadWrite,
                                   CLfsFile::kCreate | CLfsFile::kWrite};
constexpr CLfsFile::Origin kOrigins[] = {CLfsFile::Origin::kBegin, CLfsFile::Origin::kCurrent,
                                         CLfsFile::Origin::kEnd};

}  // namespace

bool CTZFile::Open(const char* path, FileMode mode)
{
    m_fileName = path;
    return m_localFile.open(path, CLfsFile::kShared | kOpenFlags[static_cast<size_t>(mode)]);
}

bool CTZFile::Close()
{
    const bool wasOpen = IsOpen();
    m_fileName.clear();
    m_localFile.close();
    return wasOpen;
}

bool CTZFile::Seek(int64_t offset, SeekOrigin origin)
{
    return m_localFile.seek(offset, kOrigins[static_cast<size_t>(origin)]);
}

}  // namespace Korvane::Tessaro
