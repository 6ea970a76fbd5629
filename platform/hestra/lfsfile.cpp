#include "hestra/lfsfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace Korvane::Hestra {
namespace {

static_assert(sizeof(off_t) == sizeof(int64_t), "build with _FILE_OFFSET_BITS=64");

#if defined(_WIN32)
constexpr int kSystemFlags = O_BINARY | O_NOINHERIT;
#else
constexpr int kSystemFlags = O_CLOEXEC;
#endif

constexpr int kPermissions = 0666;
constexpr int64_t kMaxTransfer = 1 << 30;

// Repeats a read or write until all bytes are moved or it can move no more.
template <typename Byte, typename Operation>
int64_t transfer(Byte* bytes, int64_t count, Operation operation)
{
    int64_t done = 0;
    while (done < count) {
        const int64_t moved =
            operation(bytes + done, static_cast<unsigned>(std::min(count - done, kMaxTransfer)));
        if (moved > 0) {
            done += moved;
        } else if (moved == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}

}  // namespace

bool CLfsFile::open(const char* path, uint32_t flags)
{
    close();
    const int access = flags & kReadWrite ? O_RDWR : flags & kWrite ? O_WRONLY : O_RDONLY;
    m_descriptor =
        ::open(path, access | (flags & kCreate ? O_CREAT | O_TRUNC : 0) | kSystemFlags, kPermissions);
    struct stat status;
    if (isOpen() && fstat(m_descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        close();
    }
    return isOpen();
}

void CLfsFile::close()
{
    if (isOpen()) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

int64_t CLfsFile::read(void* buffer, int64_t count)
{
    return transfer(static_cast<char*>(buffer), count,
                    [this](char* bytes, unsigned size) { return ::read(m_descriptor, bytes, size); });
}

int64_t CLfsFile::write(const void* data, int64_t count)
{
    return transfer(static_cast<const char*>(data), count,
                    [this](const char* bytes, unsigned size) { return ::write(m_descriptor, bytes, size); });
}

bool CLfsFile::seek(int64_t offset, Origin origin)
{
    const int whence = origin == Origin::kBegin ? SEEK_SET : origin == Origin::kCurrent ? SEEK_CUR : SEEK_END;
    return lseek(m_descriptor, offset, whence) >= 0;
}

// Seeking, unlike fstat, also measures a disk that is opened as a device.
int64_t CLfsFile::getLength()
{
    const off_t position = lseek(m_descriptor, 0, SEEK_CUR);
    const off_t length = lseek(m_descriptor, 0, SEEK_END);
    lseek(m_descriptor, position, SEEK_SET);
    return std::max<int64_t>(length, 0);
}

}  // namespace Korvane::Hestra
