/*
 * Checks how CFileReader serves bytes from its window and from the file beneath it, and when it
 * counts a short read as a failure. CountingFile adds up the bytes it hands out, so a test can
 * tell a copy from the window from a new read, and it can claim a length it does not have. One
 * test fills the window with a View and measures the Load that follows; the other compares the
 * answer of a read with Failed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "fileanalzyer/io/filereader.h"
#include "support/bytewriter.h"

namespace Korvane::Tessaro::Test {
namespace {

// A file in memory that counts the bytes read from it, and may claim to be longer than it is.
class CountingFile final : public IFileManipulate {
public:
    // A negative claim means the true length. Size() can be called here because m_bytes is
    // declared before m_claimed and is already filled.
    explicit CountingFile(Bytes bytes, int64_t claimed = -1)
        : m_bytes(std::move(bytes)), m_claimed(claimed < 0 ? Size() : claimed)
    {
    }

    bool Open(const char*, FileMode) override { return true; }
    bool Close() override { return true; }
    bool IsOpen() const override { return true; }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Read(void* buffer, int64_t length) override
    {
        // Nothing past the true end is delivered, whatever GetLength claims: of 1000 bytes, a read
        // of 4000 at 900 returns 100.
        const int64_t count = std::clamp<int64_t>(Size() - m_position, 0, length);
        std::memcpy(buffer, m_bytes.data() + m_position, static_cast<size_t>(count));
        m_position += count;
        bytesRead += count;
        return count;
    }
    int64_t GetLength() override { return m_claimed; }
    bool Seek(int64_t offset, SeekOrigin) override
    {
        // The origin is not looked at, so offsets count from the start of the file.
        m_position = offset;
        return true;
    }
    const char* GetFileName() const override { return "counting"; }
    FilePtr OpenAgain() const override { return nullptr; }

    int64_t bytesRead = 0;

private:
    int64_t Size() const { return static_cast<int64_t>(m_bytes.size()); }

    Bytes m_bytes;
    int64_t m_claimed;
    int64_t m_position = 0;
};

TEST(FileReader, LoadTakesWhatTheWindowHoldsAndReadsTheRestOnce)
{
    const Bytes bytes = Filler(200 * kKiB);
    const auto expect = [&](ByteSpan got, int64_t offset, size_t count) {
        const ByteSpan wanted = Slice(bytes, static_cast<size_t>(offset), count);
        return Bytes(got.begin(), got.end()) == Bytes(wanted.begin(), wanted.end());
    };
    // A Load that starts inside the window must save at least one byte, hence 100 KiB - 1. With
    // room, up to 4096 bytes more may be read, but at 199 KiB of 200 KiB only 1024 are left.
    const struct {
        const char* what;
        int64_t viewed;  // a View of one byte here comes first
        int64_t offset;
        size_t count;
        size_t room;  // in the buffer after the count
        bool filled;
        int64_t mostRead;  // from the file by the Load
    } cases[] = {
        {"inside the window", 1000, 1100, 2000, 0, true, 0},
        {"inside the window, with room", 1000, 1100, 2000, 4096, true, 0},
        {"from inside the window past its end", 1000, 1100, 100 * kKiB, 0, true, 100 * kKiB - 1},
        {"before the window", 100 * kKiB, 1000, 2000, 0, true, 2000},
        {"behind the window", 0, 150 * kKiB, 2000, 0, true, 2000},
        {"behind the window, reading on", 0, 150 * kKiB, 2000, 4096, true, 2000 + 4096},
        {"at the start of the window, reading on", 5000, 5000, 150 * kKiB, 100, true, 150 * kKiB + 99},
        {"reading on to the end of the file", 1000, 199 * kKiB, 1000, 4096, true, 1024},
        {"past the end of the file", 1000, 199 * kKiB, 2 * kKiB, 0, false, 2 * kKiB},
    };
    for (const auto& c : cases) {
        const auto file = std::make_shared<CountingFile>(bytes);
        CFileReader reader(file);
        reader.View(c.viewed, 1);
        // Taken after the View, so that filling the window does not count against the Load.
        const int64_t before = file->bytesRead;
        Bytes loaded(c.count + c.room);
        EXPECT_EQ(reader.Load(c.offset, loaded, c.count), c.filled) << c.what;
        EXPECT_LE(file->bytesRead - before, c.mostRead) << c.what;
        // The failing case asks for 2 KiB at 199 KiB. The position behind it, 201 KiB, lies past
        // the end, and the unsigned subtraction below would wrap.
        if (!c.filled) {
            continue;
        }
        EXPECT_TRUE(expect(Slice(loaded, 0, c.count), c.offset, c.count)) << c.what;
        // What the read brought past the count is there for the next View, without another read.
        const int64_t after = c.offset + static_cast<int64_t>(c.count);
        const int64_t read = file->bytesRead;
        const ByteSpan next =
            reader.View(after, std::min<size_t>(c.room, bytes.size() - static_cast<size_t>(after)));
        EXPECT_TRUE(expect(next, after, next.size())) << c.what;
        // A Load served by the window alone read nothing on, so there the View may have to read.
        if (c.room > 0 && c.mostRead > 0) {
            EXPECT_EQ(file->bytesRead, read) << c.what;
        }
    }
}

// A file that ends before the length it stated: only bytes that were needed and did not come make a failure.
TEST(FileReader, FailsWhenTheBytesNeededDoNotCome)
{
    using Reading = std::function<bool(CFileReader&, MutableByteSpan)>;  // whether it got what it needed
    // Requests start at 900 of 1000 bytes, so 100 are there and the 101st is not. ReadSome and
    // Load are told how many they need and may fill less than the buffer; Read needs its whole
    // span.
    const struct {
        const char* what;
        Reading read;
        bool failed;
    } cases[] = {
        {"needed bytes that are there",
         [](CFileReader& r, MutableByteSpan b) { return r.ReadSome(900, b, 100) == 100; }, false},
        {"needed bytes that are not",
         [](CFileReader& r, MutableByteSpan b) { return r.ReadSome(900, b, 101) == 101; }, true},
        {"all the bytes", [](CFileReader& r, MutableByteSpan b) { return r.Read(900, b.first(100)); }, false},
        {"all the bytes, and one more",
         [](CFileReader& r, MutableByteSpan b) { return r.Read(900, b.first(101)); }, true},
        {"a load that reads on past the end",
         [](CFileReader& r, MutableByteSpan b) { return r.Load(900, b, 100); }, false},
        {"a load of bytes that are not there",
         [](CFileReader& r, MutableByteSpan b) { return r.Load(900, b, 200); }, true},
    };
    for (const auto& c : cases) {
        // The claim of 10000 lies beyond 900 + 4000, so the stated length gives no hint and the
        // shortage shows only in the short read. A new reader for each case keeps one failure out
        // of the next.
        CFileReader reader(std::make_shared<CountingFile>(Filler(1000), 10000));
        Bytes buffer(4000);
        EXPECT_EQ(c.read(reader, buffer), !c.failed) << c.what;
        EXPECT_EQ(reader.Failed(), c.failed) << c.what;
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
