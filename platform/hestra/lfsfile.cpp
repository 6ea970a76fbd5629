#include "hestra/lfsfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace Korvane::Hestra {
namespace {

static_assert(sizeof(off_t) == sizeof(int64_t), "build with _FILE_OFFSET_BITS=64");

#if defined(_WIN32)

int64_t pread(int descriptor, void* bytes, unsigned size, int64_t offset)
{
    return lseek(descriptor, offset, SEEK_SET) < 0 ? -1 : ::read(descriptor, bytes, size);
}

int64_t pwrite(int descriptor, const void* bytes, unsigned size, int64_t offset)
{
    return lseek(descriptor, offset, SEEK_SET) < 0 ? -1 : ::write(descriptor, bytes, size);
}

// The C library's open would not share the file with a recorder that may rename or delete it.
int openShared(const char* path, int access, bool create)
{
    const DWORD rights = (access != O_WRONLY ? GENERIC_READ : 0) | (access != O_RDONLY ? GENERIC_WRITE : 0);
    const HANDLE file =
        CreateFileA(path, rights, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    // Files and disks; a pipe or a console would block a read, or never end.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), access | O_BINARY | O_NOINHERIT);
    if (descriptor < 0) {
        CloseHandle(file);
    }
    return descriptor;
}

#else

// Without a writer, a FIFO would block its open; it is not kept, so it need not block.
int openShared(const char* path, int access, bool create)
{
    constexpr int kPermissions = 0666;
    const int descriptor =
        ::open(path, access | (create ? O_CREAT | O_TRUNC : 0) | O_CLOEXEC | O_NONBLOCK, kPermissions);
    if (descriptor >= 0) {
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    }
    return descriptor;
}

#endif

// A regular file or a disk. A directory has no bytes, and a FIFO, a terminal or a device such as /dev/zero
// would block a read or never come to an end.
bool holdsStorage(int descriptor)
{
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
        return false;
    }
#if defined(_WIN32)
    return !S_ISDIR(status.st_mode);  // openShared has kept only files and disks
#else
    return S_ISREG(status.st_mode) || S_ISBLK(status.st_mode);
#endif
}

constexpr int64_t kMaxTransfer = 1 << 30;

// Repeats a read or write until all bytes are moved or it can move no more.
template <typename Byte, typename Operation>
int64_t transfer(int descriptor, int64_t& position, Byte* bytes, int64_t count, Operation operation)
{
    int64_t done = 0;
    while (done < count) {
        const int64_t moved = operation(
            descriptor, bytes + done, static_cast<unsigned>(std::min(count - done, kMaxTransfer)), position);
        if (moved > 0) {
            done += moved;
            position += moved;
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
    m_position = 0;
    const int access = flags & kReadWrite ? O_RDWR : flags & kWrite ? O_WRONLY : O_RDONLY;
    m_descriptor = openShared(path, access, flags & kCreate);
    if (isOpen() && !holdsStorage(m_descriptor)) {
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
    return transfer(m_descriptor, m_position, static_cast<char*>(buffer), count, pread);
}

int64_t CLfsFile::write(const void* data, int64_t count)
{
    return transfer(m_descriptor, m_position, static_cast<const char*>(data), count, pwrite);
}

bool CLfsFile::seek(int64_t offset, Origin origin)
{
    const int64_t base = origin == Origin::kBegin ? 0 : origin == Origin::kCurrent ? m_position : getLength();
    if (!isOpen() || offset < -base || offset > INT64_MAX - base) {
        return false;
    }
    m_position = base + offset;
    return true;
}

// Seeking, unlike fstat, also measures a disk that is opened as a device.
int64_t CLfsFile::getLength()
{
    return std::max<int64_t>(lseek(m_descriptor, 0, SEEK_END), 0);
}

}  // namespace Korvane::Hestra
