/*
 * Drives the component interface to the stream parser and checks it against the handle functions,
 * hand-written frames and fixed numbers. A component takes blocks through put and gives frames
 * through get, which fills a key-value map and a data object. The outcome of put is also read from
 * Hestra's last error, which several tests preset to see whether a call changes it. The last tests
 * cover what surrounds the parser: factories found by name, reference counts, error texts and
 * vtable positions.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/components.h"
#include "support/files.h"
#include "support/host.h"
#include "support/writers/kvav.h"

namespace Korvane::Tessaro::Test {
namespace {

using Values = std::vector<int64_t>;

// The keys whose values a frame record states as they are.
KeyValueMap PlainKeys(const TZ_FRAME_INFO& record)
{
    KeyValueMap keys = {
        {"frameseq", record.frameSeq},
        {"framedatalen", record.frameDataLen},
        {"framebodylen", record.frameBodyLen},
        {"headerlen", record.frameBody - record.frameData},
    };
    if (record.frameType == TZ_FRAME_VIDEO) {
        keys.insert({{"width", record.width}, {"height", record.height}, {"rate", record.frameRate}});
    }
    if (record.frameType == TZ_FRAME_AUDIO) {
        keys.insert({{"samplespersec", record.samplesPerSec}, {"channels", record.channels}});
    }
    if (record.year != 0) {
        keys.insert({{"year", record.year}, {"second", record.second}, {"timestamp", record.timeStamp}});
    }
    return keys;
}

// Feeds the same blocks to a stream handle and to a stream component, which must hand out the same frames.
// Gives the number of frames.
size_t ExpectSameFrames(int32_t streamType, const char* streamTypeName, std::span<const uint8_t> bytes,
                        size_t blockSize)
{
    const int32_t handle = TZ_CreateTessaroEx(streamType, 0);
    const auto component = CreateTessaro(streamTypeName);
    size_t count = 0;
    for (size_t offset = 0; offset < bytes.size(); offset += blockSize) {
        // Each block is a buffer that dies with the iteration, so its frames are fetched before
        // the next one. The last block is cut to what remains: 2500 bytes in blocks of 1000 give
        // 1000, 1000 and 500.
        const Bytes block(bytes.begin() + offset, bytes.begin() + std::min(offset + blockSize, bytes.size()));
        const int32_t result = TZ_ParseData(handle, block.data(), static_cast<uint32_t>(block.size()));
        EXPECT_EQ(component->put(block.data(), static_cast<unsigned>(block.size())), result == TZ_SUCCESS);
        // The two interfaces number one failure differently: an unrecognised stream is 2 for the
        // component, while other codes must be equal. A failure does not stop the feeding, because
        // later blocks may settle the type.
        EXPECT_EQ(Hestra::getLastError(), result == TZ_ERR_NOT_RECOGNISED ? 2 : result);
        KeyValueMap info;
        Memory::TSharedPtr<ITessaroData> data;
        // The handle leads: for each frame it gives, the component must give one too, and once it
        // has none the component must have none either.
        for (TZ_FRAME_INFO record; TZ_GetOneFrame(handle, &record) == TZ_SUCCESS; ++count) {
            EXPECT_TRUE(component->get(info, data));
            EXPECT_EQ(BytesOf(data), Frame(record).data) << count;
            // Only the keys that the record states are looked up, since the map may still hold
            // keys from the frame before.
            for (const auto& [key, value] : PlainKeys(record)) {
                EXPECT_EQ(info[key], value) << key << " of frame " << count;
            }
        }
        EXPECT_FALSE(component->get(info, data));
    }
    TZ_Destroy(handle);
    return count;
}

TEST(StreamComponent, GivesTheFramesOfAStreamHandle)
{
    const Bytes kvav = WriteKvav(H264Clip()).bytes;
    const Bytes ts = ReadData("mpeg-2/h264.ts");
    for (const size_t blockSize : {kWhole, size_t{1000}}) {
        // The lower bounds keep the comparison from passing on no frames at all.
        EXPECT_GT(ExpectSameFrames(TZ_STREAM_UNKNOWN, "UNKNOWN", kvav, blockSize), 20u);
        EXPECT_GT(ExpectSameFrames(TZ_STREAM_KVAV, "KVSTD", kvav, blockSize), 20u);
        EXPECT_GT(ExpectSameFrames(TZ_STREAM_TS, "TS", ts, blockSize), 10u);
    }
}

TEST(StreamComponent, DescribesAFrameInTheComponentNumbering)
{
    const Clip clip = H264Clip();
    const auto component = CreateTessaro("KVAV");
    const Bytes stream = Join({KvavPicture(clip[0], 7).Write(), KvavPicture(clip[1], 8).Write()});
    ASSERT_TRUE(component->put(stream.data(), static_cast<unsigned>(stream.size())));

    // A value preset under a key that this video frame does not write must survive the get, which
    // is why 8000 is expected below.
    KeyValueMap info = {{"samplespersec", 8000}};
    Memory::TSharedPtr<ITessaroData> data;
    ASSERT_TRUE(component->get(info, data));
    EXPECT_EQ((Values{info["frametype"], info["framesubtype"], info["encodetype"], info["streamtype"],
                      info["valid"], info["width"], info["height"], info["samplespersec"]}),
              (Values{'V', 1, 2, 6, 0, 176, 144, 8000}));
    const char* body = data->getBuffer() + info["headerlen"];
    EXPECT_EQ(Bytes(body, body + info["framebodylen"]), clip[0].bytes);

    // The second frame replaces what it writes; nothing is left to fetch after it.
    ASSERT_TRUE(component->get(info, data));
    EXPECT_EQ((Values{info["frameseq"], info["framesubtype"]}), (Values{8, 2}));
    // -5 is a marker of the test's own: finding it after the failed get shows that running out of
    // frames does not touch the last error. The map keeps the last frame as well.
    Hestra::setLastError(-5);
    EXPECT_FALSE(component->get(info, data));
    EXPECT_EQ(Hestra::getLastError(), -5);
    EXPECT_EQ(info["frameseq"], 8);
}

TEST(StreamComponent, ExportsTheExtensionsOfAKvavFrame)
{
    const KvavFrame written = {
        .tags = FromHex("85 01 02 03"
                        "8B 02 0000"
                        "91 04 05 06 00000000"
                        "92 00 0701 0801 0000"
                        "94 03 01 00"
                        "96 04 02 00"
                        "99 02 01 4001 F000 00"
                        "  0100 0200 0300 0400 10000000 00000000  0500 0600 0700 0800 20000000 00000000"
                        "9A 02 6400 C800 2C01"
                        "9B 10 09 04 03 000000"
                        "9C 010203 0200 00 01 AABB"),
        .body = Filler(500),
    };
    const Bytes frame = written.Write();
    const auto component = CreateTessaro("KVAV");
    const Bytes stream = Join({frame, frame});
    ASSERT_TRUE(component->put(stream.data(), static_cast<unsigned>(stream.size())));
    KeyValueMap info;
    Memory::TSharedPtr<ITessaroData> data;
    ASSERT_TRUE(component->get(info, data));
    const std::pair<const char*, int64_t> expected[] = {
        {"svcalllevels", 3},
        {"svclevelorder", 1},
        {"tpcompanytype", 0x107},
        {"tpstreamheaderlen", 0x108},
        {"customchangetype", 1},
        {"custonchangevalue", 3},
        {"n_slice", 2},
        {"m_slice", 1},
        {"width", 320},
        {"height", 240},
        {"blockpos_left_1", 1},
        {"blockpos_bottom_2", 8},
        {"blockdata_offset_2", 32},
        {"fisheyecircle_y", 200},
        {"fishinstallstyle", 6},
        {"ratiowidth", 16},
        {"ratioheigth", 9},
        {"digtalsignaturesamplelen", 0x030201},
        {"digtalsignatureencdeclen", 2},
        {"digtalsignaturedigestalgorithm", 1},
        {"rotationangle", 2},
        {"streamtype", 0},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(info[key], value) << key;
    }
    // contains asks without adding the key, as indexing a map would. Block keys are numbered from
    // 1 and the frame has two blocks, hence no third.
    EXPECT_FALSE(info.contains("blockpos_left_3"));
    EXPECT_FALSE(info.contains("encrypttype"));
    EXPECT_FALSE(info.contains("fogthmode"));
}

TEST(StreamComponent, DetectsOrTakesTheTypeItWasCreatedFor)
{
    const Bytes kvav = WriteKvav(H264Clip()).bytes;
    int64_t type = -1;
    // A type name that is not known does not fail the creation: the component reports 0 and
    // detects the type from the data.
    const auto detecting = CreateTessaro("NOSUCHTYPE");
    EXPECT_TRUE(detecting->getParam("streamtype", type));
    EXPECT_EQ(type, 0);
    // 4095 bytes are too few to settle the type. The second put goes on at offset 4095 without
    // repeating them, and then the type is reported as 6.
    EXPECT_FALSE(detecting->put(kvav.data(), 4095));
    EXPECT_EQ(Hestra::getLastError(), 2);
    EXPECT_TRUE(detecting->put(kvav.data() + 4095, 4096));
    EXPECT_TRUE(detecting->getParam("streamtype", type));
    EXPECT_EQ(type, 6);

    const auto h264 = CreateTessaro("H264");
    EXPECT_TRUE(h264->getParam("streamtype", type));
    EXPECT_EQ(type, 22);

    // The preset -5 must give way: a null block sets 9, and a successful clearBuffer sets 0.
    Hestra::setLastError(-5);
    EXPECT_FALSE(h264->put(nullptr, 10));
    EXPECT_EQ(Hestra::getLastError(), 9);
    EXPECT_TRUE(h264->clearBuffer());
    EXPECT_EQ(Hestra::getLastError(), 0);
}

TEST(StreamComponent, DecryptsWithTheKeyFromTheNextBlockOn)
{
    const AesExample aes;
    const Bytes frame = KvavFrame{.tags = KvavEncryptionTag(0, 64), .body = aes.cipher}.Write();
    const auto component = CreateTessaro("KVAV");
    // Puts the same encrypted frame each time, so two calls differ only in the key set between
    // them. The encryption values are expected both times, even when the body comes out decrypted.
    const auto firstBody = [&] {
        KeyValueMap info;
        Memory::TSharedPtr<ITessaroData> data;
        EXPECT_TRUE(component->put(frame.data(), static_cast<unsigned>(frame.size())));
        EXPECT_TRUE(component->get(info, data));
        EXPECT_EQ(info["encrypttype"], TZ_ENCRYPT_AES);
        EXPECT_EQ(info["encryptlen"], 64);
        const Bytes bytes = BytesOf(data);
        const auto header = static_cast<ptrdiff_t>(info["headerlen"]);
        return Bytes(bytes.begin() + header, bytes.begin() + header + 64);
    };
    EXPECT_EQ(firstBody(), aes.cipher);

    // Three calls leave the last error alone: the DES key although it is accepted, and the two
    // null arguments although they are refused. The AES key then sets it to 0.
    Hestra::setLastError(-5);
    EXPECT_TRUE(component->setExtInfo("encryptkey_des", "12345678", 8));
    EXPECT_FALSE(component->setExtInfo("encryptkey_aes", nullptr, 16));
    EXPECT_FALSE(component->setExtInfo(nullptr, aes.key.data(), 16));
    EXPECT_EQ(Hestra::getLastError(), -5);
    EXPECT_TRUE(component->setExtInfo("encryptkey_aes", aes.key.data(), 16));
    EXPECT_EQ(Hestra::getLastError(), 0);
    EXPECT_EQ(firstBody(), aes.plain);
}

TEST(Components, AreFoundByNameAndFactoriesRegisterOnce)
{
    initTessaroComponentLibrary();
    initTessaroComponentLibrary();
    auto* streams = Component::findFactory<ITessaro::IFactory>("Tessaro");
    auto* files = Component::findFactory<IFileParser::IFactory>("FileParser");
    ASSERT_NE(streams, nullptr);
    ASSERT_NE(files, nullptr);
    EXPECT_STREQ(streams->getFactoryType(), "Local");
    EXPECT_STREQ(files->getFactoryType(), "Local");
    // The lookup takes the interface into account as well as the name, so a stream factory is not
    // handed out as a file factory.
    EXPECT_EQ(Component::findFactory<IFileParser::IFactory>("Tessaro"), nullptr);
    EXPECT_EQ(Component::findFactory("tessaro"), nullptr);
    EXPECT_EQ(Component::findFactory(nullptr), nullptr);

    // The name is taken: a second factory under it is refused, and cannot remove the first.
    struct Impostor : Component::IFactoryUnknown {
    } impostor;
    EXPECT_FALSE(impostor.registerFactory("Tessaro"));
    EXPECT_FALSE(impostor.unregisterFactory("Tessaro"));
    EXPECT_EQ(Component::findFactory("Tessaro"), streams);

    ITessaro* stream = streams->create("PS");
    const Component::CVersion version = stream->getVersion();
    EXPECT_EQ((std::tuple{version.name, version.majorVersion, version.minorVersion, version.revisionText}),
              (std::tuple{"Application", 1, 0, "$Rev: 23572 $"}));
    // create hands over one reference, so the count goes 2, 1, 0. The pointer must not be used
    // after the release that returns 0.
    EXPECT_EQ(stream->addRef(), 2);
    EXPECT_EQ(stream->release(), 1);
    EXPECT_EQ(stream->release(), 0);
}

TEST(Components, NameTheirErrorsAndRefuseTheReservedMethods)
{
    initTessaroComponentLibrary();
    // The texts are compared as bytes, and the 30 below is a byte count too. A code without a text
    // gives an empty string.
    EXPECT_EQ(Hestra::getErrorMessage(0), "\xb3\xc9\xb9\xa6");
    EXPECT_EQ(Hestra::getErrorMessage(9), "\xcf\xb5\xcd\xb3\xc4\xda\xb4\xe6\xb2\xbb\xd7\xe3");
    EXPECT_EQ(Hestra::getErrorMessage(5).size(), 30u);
    EXPECT_EQ(Hestra::getErrorMessage(10), "");

    const auto stream = CreateTessaro();
    const auto file = CreateFileParser();
    const std::function<bool()> reserved[] = {
        [&] { return stream->rev_func7(); },
        [&] { return stream->rev_func25(); },
        [&] { return file->rev_func24(); },
        [&] { return file->rev_func1(); },
    };
    for (const auto& call : reserved) {
        // Cleared before each call, so that the code found afterwards comes from that call and not
        // from the one before.
        Hestra::setLastError(0);
        EXPECT_FALSE(call());
        EXPECT_EQ(Hestra::getLastError(), Hestra::kErrorNotProvided);
    }
    EXPECT_EQ(Hestra::kErrorNotProvided, 0x10030010);
}

#if defined(__GNUC__) && !defined(_WIN32)
// Where a virtual method lies in its vtable, by the Itanium C++ ABI: a pointer to it holds one more than its
// byte offset. The destructor takes slots 0 and 1.
template <typename Method>
ptrdiff_t SlotOf(Method method)
{
    // Mirrors the two words of a member function pointer, which no cast can read; hence the size
    // check and the memcpy.
    struct {
        ptrdiff_t pointer;
        ptrdiff_t adjustment;
    } representation;
    static_assert(sizeof(method) == sizeof(representation));
    std::memcpy(&representation, &method, sizeof(representation));
    // Slot 2 with 8-byte pointers is stored as 17, and (17 - 1) / 8 gives 2 again.
    return (representation.pointer - 1) / static_cast<ptrdiff_t>(sizeof(void*));
}

TEST(Components, KeepTheirMethodsInTheirSlots)
{
    // The reserved methods count down: rev_func25 in slot 12 puts rev_func1 in slot 12 + 24 = 36.
    // A method that takes the place of rev_func25 leaves the rest where they are; one added
    // without giving up a reserved method moves those after it, and callers compiled against the
    // old layout would reach the wrong function.
    EXPECT_EQ(
        (Values{SlotOf(&ITessaro::destroy), SlotOf(&ITessaro::getVersion), SlotOf(&ITessaro::addRef),
                SlotOf(&ITessaro::release), SlotOf(&ITessaro::put), SlotOf(&ITessaro::get),
                SlotOf(&ITessaro::clearBuffer), SlotOf(&ITessaro::setParam), SlotOf(&ITessaro::getParam),
                SlotOf(&ITessaro::setExtInfo), SlotOf(&ITessaro::rev_func25), SlotOf(&ITessaro::rev_func1)}),
        (Values{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 36}));
    // One slot more is in use here, so the reserved methods start with rev_func24 in slot 13 and
    // still end in 36.
    EXPECT_EQ(
        (Values{SlotOf(&IFileParser::open), SlotOf(&IFileParser::close), SlotOf(&IFileParser::startParse),
                SlotOf(&IFileParser::getProcess), SlotOf(&IFileParser::getFrameDataByIndexInfo),
                SlotOf(&IFileParser::getFileInfo), SlotOf(&IFileParser::setExtInfo),
                SlotOf(&IFileParser::rev_func24), SlotOf(&IFileParser::rev_func1)}),
        (Values{6, 7, 8, 9, 10, 11, 12, 13, 36}));
    EXPECT_EQ((Values{SlotOf(&ITessaroData::getBuffer), SlotOf(&ITessaroData::getLen)}), (Values{2, 3}));
    EXPECT_EQ((Values{SlotOf(&ITessaro::IFactory::getFactoryType), SlotOf(&ITessaro::IFactory::create)}),
              (Values{2, 3}));
}
#endif

}  // namespace
}  // namespace Korvane::Tessaro::Test
