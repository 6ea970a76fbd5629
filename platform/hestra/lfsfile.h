#pragma once

#include <cstdint>

namespace Korvane::Hestra {

// A local file with 64-bit offsets, unbuffered.
class CLfsFile {
public:
    // The flag word of open: one access mode, with any of the bits after them.
    static constexpr uint32_t kRead = 0x0;
    static constexpr uint32_t kWrite = 0x1;
    static constexpr uint32_t kReadWrite = 0x2;
    static constexpr uint32_t kShared = 0x80;    // others may use the file meanwhile, as they always may here
    static constexpr uint32_t kCreate = 0x1000;  // creates the file, or empties it

    enum class Origin { kBegin, kCurrent, kEnd };

    CLfsFile() = default;
    CLfsFile(const CLfsFile&) = delete;
    CLfsFile& operator=(const CLfsFile&) = delete;
    ~CLfsFile() { close(); }

    // Only a regular file or a disk opens: not a directory, a FIFO, a socket or a character device.
    bool open(const char* path, uint32_t flags);
    void close();
    bool isOpen() const { return m_descriptor >= 0; }

    // The bytes moved: fewer than asked for only at the end of the file or on failure.
    int64_t read(void* buffer, int64_t count);
    int64_t write(const void* data, int64_t count);

    bool seek(int64_t offset, Origin origin);
    int64_t getLength();

private:
    int m_descriptor = -1;
    int64_t m_position = 0;  // kept here, so that a seek costs no system call
};

}  // namespace Korvane::Hestra
