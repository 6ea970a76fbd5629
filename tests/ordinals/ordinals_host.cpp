// A Windows host that takes every function from the export table by its number, as hosts built against an
// import library by ordinal do, and by its name, through GetProcAddress and through the import library. It
// runs a stream and a file through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/files.h"
#include "support/modules.h"
#include "support/writers/kvav.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

// A 32-bit module exports the functions from 107 on under their __stdcall-decorated names.
constexpr bool kDecorates = sizeof(void*) == 4;

// One row of the table: the number, the plain name, the decorated name where a 32-bit build has
// one, and the address that this program itself was linked to. The rows are filled by position, so
// the order of the fields matters.
struct Export {
    unsigned ordinal;
    const char* name;
    const char* decorated;
    void* imported;  // as the import library had the loader find it, by name

    // Row 107 gives "_TZ_CreateFileParserEx1@20" in a 32-bit build and "TZ_CreateFileParserEx1" in
    // a 64-bit one. Row 1 has no decorated name and gives its plain name in both.
    const char* Exported() const { return kDecorates && decorated ? decorated : name; }
};

// A function pointer does not turn into void* by itself, and each export has its own signature,
// hence a template around the cast.
template <typename Function>
void* Address(Function function)
{
    return reinterpret_cast<void*>(function);
}

// The numbers are what a host linked by ordinal has stored, so they are written out here and not
// counted from the position in the list, which jumps from 19 to 107. The suffix of a decorated
// name is the size of the arguments in bytes: TZ_CreateFileParserEx1 takes five of four bytes
// each, hence @20.
const Export kExports[] = {
    {1, "TZ_CreateTessaro", nullptr, Address(&TZ_CreateTessaro)},
    {2, "TZ_ParseData", nullptr, Address(&TZ_ParseData)},
    {3, "TZ_GetOneFrame", nullptr, Address(&TZ_GetOneFrame)},
    {4, "TZ_GetRemainData", nullptr, Address(&TZ_GetRemainData)},
    {5, "TZ_ClearBuffer", nullptr, Address(&TZ_ClearBuffer)},
    {6, "TZ_CreateFileParser", nullptr, Address(&TZ_CreateFileParser)},
    {7, "TZ_GetProcess", nullptr, Address(&TZ_GetProcess)},
    {8, "TZ_GetOneIndex", nullptr, Address(&TZ_GetOneIndex)},
    {9, "TZ_GetIndexCount", nullptr, Address(&TZ_GetIndexCount)},
    {10, "TZ_GetAllIndex", nullptr, Address(&TZ_GetAllIndex)},
    {11, "TZ_GetFrameByIndex", nullptr, Address(&TZ_GetFrameByIndex)},
    {12, "TZ_Destroy", nullptr, Address(&TZ_Destroy)},
    {13, "TZ_GetLastError", nullptr, Address(&TZ_GetLastError)},
    {14, "TZ_ErrorToString", nullptr, Address(&TZ_ErrorToString)},
    {15, "TZ_LoadLibrary", nullptr, Address(&TZ_LoadLibrary)},
    {16, "TZ_ReleaseLibrary", nullptr, Address(&TZ_ReleaseLibrary)},
    {17, "TZ_ParseIVS", nullptr, Address(&TZ_ParseIVS)},
    {18, "TZ_StreamEncryptKey", nullptr, Address(&TZ_StreamEncryptKey)},
    {19, "TZ_FileEncryptKey", nullptr, Address(&TZ_FileEncryptKey)},
    {107, "TZ_CreateFileParserEx1", "_TZ_CreateFileParserEx1@20", Address(&TZ_CreateFileParserEx1)},
    {108, "TZ_CreateFileParserEx", "_TZ_CreateFileParserEx@16", Address(&TZ_CreateFileParserEx)},
    {109, "TZ_CreateSliceParser", "_TZ_CreateSliceParser@28", Address(&TZ_CreateSliceParser)},
    {110, "TZ_CreateTessaroEx", "_TZ_CreateTessaroEx@8", Address(&TZ_CreateTessaroEx)},
    {111, "TZ_FlushBuffer", "_TZ_FlushBuffer@4", Address(&TZ_FlushBuffer)},
    {112, "TZ_GetParam", "_TZ_GetParam@16", Address(&TZ_GetParam)},
    {113, "TZ_GetParseType", "_TZ_GetParseType@8", Address(&TZ_GetParseType)},
    {114, "TZ_GetStreamType", "_TZ_GetStreamType@8", Address(&TZ_GetStreamType)},
    {115, "TZ_SetParam", "_TZ_SetParam@16", Address(&TZ_SetParam)},
};

// Takes every queued frame through getOneFrame and holds its pictures to the sample's.
void ExpectThePicturesOf(const Sample& sample, decltype(&TZ_GetOneFrame) getOneFrame, int32_t handle)
{
    size_t pictures = 0;
    TZ_FRAME_INFO frame{};
    // Any result but success ends the loop, an error as well as an empty list. The count after the
    // loop tells whether it ended too early.
    while (getOneFrame(handle, &frame) == TZ_SUCCESS) {
        if (frame.frameType == TZ_FRAME_VIDEO) {
            // Guards the index below against a parser that gives more pictures than the sample
            // has. It leaves this helper alone; the calling test goes on.
            ASSERT_LT(pictures, sample.video.size());
            const Bytes& expected = sample.video[pictures++].bytes;
            // With both ends given, std::equal compares the lengths too, so a body that is cut
            // short or runs on fails.
            EXPECT_TRUE(std::equal(frame.frameBody, frame.frameBody + frame.frameBodyLen, expected.begin(),
                                   expected.end()));
        }
    }
    EXPECT_EQ(pictures, sample.video.size());
}

// Opens the library at run time for each test, as googletest builds a new fixture every time. The
// tests call the functions through At, which looks them up by number in m_library.
class ByOrdinal : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test looks up a number in a
    // null module.
    void SetUp() override { ASSERT_NE(m_library, nullptr) << LastModuleError(); }
    void TearDown() override
    {
        // googletest calls TearDown even when SetUp has failed, and then there is no module to
        // close.
        if (m_library) {
            CloseModule(m_library);
        }
    }

    // The function of that number, as the type of the function that the header declares.
    template <typename Function>
    Function At(unsigned ordinal) const
    {
        void* address = ModuleOrdinal(m_library, ordinal);
        if (!address) {
            // ASSERT_NE needs a function that returns void, so a missing number is thrown instead.
            // The test fails with that number in its message, and no null pointer is called.
            throw std::runtime_error("no export " + std::to_string(ordinal));
        }
        // Nothing checks that the type fits the number. The caller has to pair them as kExports
        // does, such as 3 with decltype(&TZ_GetOneFrame), or the call goes out with the wrong
        // arguments.
        return reinterpret_cast<Function>(address);
    }

    void* m_library = OpenModule(TESSARO_LIBRARY);
};

TEST_F(ByOrdinal, EachNumberLeadsToTheFunctionOfItsName)
{
    for (const Export& entry : kExports) {
        void* address = ModuleOrdinal(m_library, entry.ordinal);
        // Checked by itself, because a number and a name that are both missing would give two null
        // pointers and pass as equal below.
        EXPECT_NE(address, nullptr) << entry.name;
        EXPECT_EQ(address, ModuleSymbol(m_library, entry.Exported())) << entry.Exported();
        // This also needs m_library to be the very module that the loader mapped for the import
        // library; a second copy would lie at other addresses.
        EXPECT_EQ(address, entry.imported) << entry.name;
    }
}

// Each function answers as only it does, so a number that led to another would show.
TEST_F(ByOrdinal, RunAStream)
{
    const auto errorToString = At<decltype(&TZ_ErrorToString)>(14);
    const char* text = nullptr;
    ASSERT_EQ(errorToString(TZ_ERR_LIST_EMPTY, &text), TZ_SUCCESS);
    EXPECT_STREQ(text, "list is empty");
    int32_t parseType = 0;
    ASSERT_EQ(At<decltype(&TZ_GetParseType)>(113)(TZ_STREAM_KVAV, &parseType), TZ_SUCCESS);
    EXPECT_EQ(parseType, 3);
    EXPECT_EQ(At<decltype(&TZ_LoadLibrary)>(15)(nullptr), TZ_SUCCESS);
    EXPECT_EQ(At<decltype(&TZ_ReleaseLibrary)>(16)(), TZ_SUCCESS);

    const Sample sample = WriteKvav(H264Clip());
    const auto getStreamType = At<decltype(&TZ_GetStreamType)>(114);
    const auto getOneFrame = At<decltype(&TZ_GetOneFrame)>(3);
    const auto destroy = At<decltype(&TZ_Destroy)>(12);
    const int32_t handle = At<decltype(&TZ_CreateTessaro)>(1)(0);
    ASSERT_NE(handle, 0);
    int32_t streamType = -1;
    EXPECT_EQ(getStreamType(handle, &streamType), TZ_SUCCESS);
    EXPECT_EQ(streamType, TZ_STREAM_UNKNOWN);
    const uint8_t key[16] = {};
    EXPECT_EQ(At<decltype(&TZ_StreamEncryptKey)>(18)(handle, TZ_ENCRYPT_AES, key, sizeof key), TZ_SUCCESS);
    // The length still says 16, so it is the null pointer that is refused.
    EXPECT_EQ(At<decltype(&TZ_StreamEncryptKey)>(18)(handle, TZ_ENCRYPT_AES, nullptr, 16), TZ_ERR_NULL_PARAM);

    ASSERT_EQ(At<decltype(&TZ_ParseData)>(2)(handle, sample.bytes.data(),
                                             static_cast<uint32_t>(sample.bytes.size())),
              TZ_SUCCESS);
    EXPECT_EQ(getStreamType(handle, &streamType), TZ_SUCCESS);
    // The handle was created without a type and answered unknown before; the type now comes from
    // the data.
    EXPECT_EQ(streamType, TZ_STREAM_KVAV);
    // Flushed before the frames are taken, so that a last picture that the parser may still hold
    // back is counted too.
    EXPECT_EQ(At<decltype(&TZ_FlushBuffer)>(111)(handle), TZ_SUCCESS);
    ExpectThePicturesOf(sample, getOneFrame, handle);
    TZ_FRAME_INFO frame{};
    uint8_t* remain = nullptr;
    uint32_t remainLength = 1;
    EXPECT_EQ(At<decltype(&TZ_GetRemainData)>(4)(handle, &remain, &remainLength), TZ_SUCCESS);
    EXPECT_EQ(At<decltype(&TZ_ClearBuffer)>(5)(handle), TZ_SUCCESS);
    EXPECT_EQ(getOneFrame(handle, &frame), TZ_ERR_LIST_EMPTY);

    uint32_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(At<decltype(&TZ_SetParam)>(115)(handle, TZ_PARAM_RTP, block, sizeof block), TZ_SUCCESS);
    // Goes in as the room in the block, 32 bytes for eight values of four, and comes back as the
    // size of the answer.
    uint32_t size = sizeof block;
    EXPECT_EQ(At<decltype(&TZ_GetParam)>(112)(handle, TZ_PARAM_RTP, block, &size), TZ_SUCCESS);
    EXPECT_EQ(size, sizeof block);
    // This value went in as 2, so the 0 shows that the block is not simply the array as it was
    // passed.
    EXPECT_EQ(block[1], 0u);
    EXPECT_EQ(At<decltype(&TZ_GetLastError)>(13)(handle), TZ_SUCCESS);
    EXPECT_EQ(destroy(handle), TZ_SUCCESS);
    // No handle is created between the two calls, so the number cannot have been given out again
    // and has to be refused.
    EXPECT_EQ(destroy(handle), TZ_ERR_INVALID_HANDLE);

    const int32_t fixed = At<decltype(&TZ_CreateTessaroEx)>(110)(TZ_STREAM_PS, 0);
    EXPECT_EQ(getStreamType(fixed, &streamType), TZ_SUCCESS);
    // A type fixed at creation is reported before any data arrives, unlike that of the first
    // handle.
    EXPECT_EQ(streamType, TZ_STREAM_PS);
    EXPECT_EQ(destroy(fixed), TZ_SUCCESS);

    // Takes no handle, so it can be called after both are destroyed.
    EXPECT_EQ(At<decltype(&TZ_ParseIVS)>(17)(nullptr, 0, 0, nullptr, nullptr), TZ_ERR_NULL_PARAM);
}

// A host linked against the import library, which on 32-bit Windows takes TZ_CreateTessaroEx under its
// decorated name.
TEST(ByName, RunAStream)
{
    const Sample sample = WriteKvav(H264Clip());
    // Fixes the type at creation, so this run does not depend on detection.
    const int32_t handle = TZ_CreateTessaroEx(TZ_STREAM_KVAV, 0);
    ASSERT_NE(handle, 0);
    ASSERT_EQ(TZ_ParseData(handle, sample.bytes.data(), static_cast<uint32_t>(sample.bytes.size())),
              TZ_SUCCESS);
    ASSERT_EQ(TZ_FlushBuffer(handle), TZ_SUCCESS);
    ExpectThePicturesOf(sample, &TZ_GetOneFrame, handle);
    EXPECT_EQ(TZ_Destroy(handle), TZ_SUCCESS);
}

TEST_F(ByOrdinal, RunAFile)
{
    const Sample sample = WriteKvav(H264Clip());
    const TempFile file(sample.bytes);
    const auto destroy = At<decltype(&TZ_Destroy)>(12);
    const auto getProcess = At<decltype(&TZ_GetProcess)>(7);
    // The creator returns while the file is still being parsed, so the tests poll the progress. An
    // error ends the loop as well, with a percentage below 100 that the caller's check then
    // reports.
    const auto waitForTheEnd = [&](int32_t handle) {
        uint32_t percent = 0;
        while (getProcess(handle, &percent) == TZ_SUCCESS && percent < 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return percent;
    };

    const int32_t handle = At<decltype(&TZ_CreateFileParser)>(6)(file.Path().c_str(), nullptr, nullptr);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(waitForTheEnd(handle), 100u);
    int32_t count = 0;
    ASSERT_EQ(At<decltype(&TZ_GetIndexCount)>(9)(handle, TZ_FILTER_VIDEO_I, &count), TZ_SUCCESS);
    EXPECT_EQ(count, std::ranges::count(sample.video, int32_t{TZ_SUBTYPE_I}, &Picture::subType));
    ASSERT_EQ(At<decltype(&TZ_GetIndexCount)>(9)(handle, TZ_FILTER_ALL, &count), TZ_SUCCESS);
    EXPECT_EQ(count, std::ssize(sample.video) + std::ssize(sample.audio));

    FRAME_POS_INFO position{};
    TZ_FRAME_INFO frame{};
    ASSERT_EQ(At<decltype(&TZ_GetOneIndex)>(8)(handle, 0, &position, &frame), TZ_SUCCESS);
    std::vector<FRAME_POS_INFO> positions(count);
    std::vector<TZ_FRAME_INFO> frames(count);
    int32_t copied = 0;
    ASSERT_EQ(At<decltype(&TZ_GetAllIndex)>(10)(handle, TZ_FILTER_ALL, positions.data(), frames.data(), count,
                                                &copied),
              TZ_SUCCESS);
    EXPECT_EQ(copied, count);
    EXPECT_EQ(positions[0].frameOffset, position.frameOffset);
    TZ_FRAME_INFO reread{};
    // Reads the frame again from the file by the position that the index gave. Entry 0 is the
    // sample's first picture, so the bytes can be held to it.
    ASSERT_EQ(At<decltype(&TZ_GetFrameByIndex)>(11)(handle, &position, &reread), TZ_SUCCESS);
    const Bytes& picture = sample.video.front().bytes;
    EXPECT_TRUE(
        std::equal(reread.frameBody, reread.frameBody + reread.frameBodyLen, picture.begin(), picture.end()));
    const uint8_t key[16] = {};
    EXPECT_EQ(At<decltype(&TZ_FileEncryptKey)>(19)(handle, TZ_ENCRYPT_AES, key, sizeof key), TZ_SUCCESS);
    EXPECT_EQ(destroy(handle), TZ_SUCCESS);

    // The other creators, each with what only it takes.
    const char* path = file.Path().c_str();
    const int32_t typed = At<decltype(&TZ_CreateFileParserEx)>(108)(TZ_STREAM_KVAV, path, nullptr, nullptr);
    const int32_t withInfo =
        At<decltype(&TZ_CreateFileParserEx1)>(107)(TZ_STREAM_KVAV, path, nullptr, nullptr, nullptr);
    // The slice ends where the second frame begins, so it holds just the first one, and the index
    // count below must be 1.
    const int32_t slice =
        At<decltype(&TZ_CreateSliceParser)>(109)(path, nullptr, nullptr, 0, positions[1].frameOffset);
    // All three were created before the first wait, so they may be reading the same file at once.
    for (const int32_t created : {typed, withInfo, slice}) {
        ASSERT_NE(created, 0);
        EXPECT_EQ(waitForTheEnd(created), 100u);
    }
    ASSERT_EQ(At<decltype(&TZ_GetIndexCount)>(9)(slice, TZ_FILTER_ALL, &count), TZ_SUCCESS);
    EXPECT_EQ(count, 1);
    for (const int32_t created : {typed, withInfo, slice}) {
        EXPECT_EQ(destroy(created), TZ_SUCCESS);
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
