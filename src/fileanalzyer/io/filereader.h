#pragma once

#include "base/dynamicbuffer.h"
#include "fileanalzyer/io/filemanipulate.h"

namespace Korvane::Tessaro {

// Reads a file by offsets. Any offset and count may be asked for, however hostile.
class CFileReader {
public:
    explicit CFileReader(FilePtr file);

    bool IsOpen() const { return m_file->IsOpen(); }

    // As it was when the reader was made; 0 when it could not be told.
    int64_t Length() const { return m_length; }

    // Whether the range lies inside the file: the test to make before allocating for it.
    bool Contains(int64_t offset, uint64_t count) const
    {
        return offset >= 0 && offset <= m_length && count <= static_cast<uint64_t>(m_length - offset);
    }

    // Straight into the buffer; returns the bytes read. Only the first `needed` bytes have to come: a read
    // that brings fewer of them than the file holds has failed, one that ends short after them has not.
    size_t ReadSome(int64_t offset, MutableByteSpan buffer, size_t needed = SIZE_MAX);

    // False unless the buffer was filled.
    bool Read(int64_t offset, MutableByteSpan buffer) { return ReadSome(offset, buffer) == buffer.size(); }

    // Fills the first `count` bytes of the buffer, as Read does, but copies from the window of View the bytes
    // that it holds already, so that a frame whose head was seen with its header is read once and straight to
    // its place. What the read brings into the rest of the buffer is kept in the window for the Views that
    // follow: the headers after a frame come with it. False unless the `count` bytes were filled.
    bool Load(int64_t offset, MutableByteSpan buffer, size_t count);

    // As much of the range as the file has, valid until the next View. It reads ahead, so that walking small
    // headers and frames in file order costs few reads.
    ByteSpan View(int64_t offset, size_t count);

    // Whether bytes inside the file's length were ever asked for in vain.
    bool Failed() const { return m_failed; }

private:
    static constexpr int64_t kUnknownPosition = -1;

    FilePtr m_file;
    int64_t m_length;
    int64_t m_position = kUnknownPosition;
    bool m_failed = false;

    CDynamicBuffer m_window;
    int64_t m_windowOffset = 0;
};

}  // namespace Korvane::Tessaro
