/*
 * Writes KVAV frames with chosen headers, tags and bodies, damages some of them, and compares the
 * records that the parser returns. A frame is a 24-byte header, its tags, the body and an 8-byte
 * trailer, and many expected lengths and offsets below follow from that. Good frames, damaged
 * stretches and gaps in the numbering all come back as records in stream order, told apart by
 * their status in the valid field. Tests that reuse one StreamHost rely on what it keeps between
 * feeds, such as the last key frame or the decryption key.
 */
#include "support/writers/kvav.h"

#include <gtest/gtest.h>

#include "support/host.h"

namespace Korvane::Tessaro::Test {
namespace {

using Ints = std::vector<int32_t>;

Frames Parse(const Bytes& bytes)
{
    return ParseStream(TZ_STREAM_KVAV, bytes);
}

// Taking element 0 with at() makes a test fail by exception if no record comes out.
Frame ParseOne(const KvavFrame& frame)
{
    return Parse(frame.Write()).at(0);
}

// Such a frame has 24 + 40 + 8 = 72 bytes, the length that the damage tests expect for it. The
// filling depends on the number, so neighbouring frames cannot be mistaken for each other.
Bytes Video(uint32_t sequence)
{
    return KvavFrame{.sequence = sequence, .body = Filler(40, sequence)}.Write();
}

TEST(Kvav, ReadsEveryExtensionTagAtAnyBlockSize)
{
    // Numbers in the tags are little-endian: 8007 is 0x0780, a width of 1920. This size from tag
    // 82 wins over the one from tag 80 ahead of it, whose 0x2C times 8 would be 352.
    const KvavFrame written = {
        .sequence = 10,
        .timeStamp = 65000,
        .tags = FromHex("80 01 2C 24"
                        "82 02 0000 8007 3804"
                        "81 00 08 19"
                        "8A 00 0C 00 3075 E903"
                        "84 000000"
                        "85 01 02 03"
                        "8B 02 0000"
                        "91 04 05 06 00000000"
                        "92 00 0701 0801 0000"
                        "93 09 0A 0B 0C 000000"
                        "94 03 01 00"
                        "A0 000000"
                        "96 04 02 00"
                        "99 01 01 4001 F000 00  0102030405060708090A0B0C0D0E0F10"
                        "9A 02 6400 C800 2C01"
                        "9B 10 09 04 03 000000"
                        "9C 010203 0200 00 01 AABB"
                        "B0 0B 3412 000000 03 C1C2C3"
                        "B1 06 636174 00"
                        "B2 04 0300"),
        .body = Noise(5000),
    };
    // The block table's offset counts from the start of the frame: 24 bytes of header, 72 of tags
    // ahead of tag 99 and 8 for the fixed part of that tag make 104.
    TZ_FRAME_INFO expected = {
        .frameType = TZ_FRAME_VIDEO,
        .encodeType = TZ_VIDEO_H265,
        .streamType = TZ_STREAM_SVC,
        .frameBodyLen = 5000,
        .frameDataLen = static_cast<int32_t>(written.Write().size()),
        .year = 2024,
        .month = 2,
        .day = 29,
        .hour = 13,
        .minute = 45,
        .second = 59,
        .timeStamp = 65000,
        .frameSeq = 10,
        .frameRate = 25,
        .width = 1920,
        .height = 1080,
        .mediaFlag = 1,
        .fogFlag = 1,
        .fogThMode = 9,
        .fogThIntension = 10,
        .fogAirLightMode = 11,
        .fogAirLightIntension = 12,
        .svcAllLevels = 3,
        .svcLevelOrder = 1,
        .tpCompanyType = 0x107,
        .tpStreamHeaderLen = 0x108,
        .maTotalChannels = 4,
        .maCurChannel = 2,
        .customChangeType = 1,
        .customChangeLen = 2,
        .customChangeValue = 3,
        .rateValue = 30000,
        .rateDenominator = 1001,
        .nSlice = 1,
        .mSlice = 1,
        .sliceWidth = 320,
        .sliceHeight = 240,
        .blockTableOffset = 104,
        .blockTableLen = 16,
        .fisheyeGain = 4,
        .fisheyeDenoiseLevel = 5,
        .fisheyeInstallStyle = 6,
        .fisheyeCorrectMode = 2,
        .fisheyeCircleX = 100,
        .fisheyeCircleY = 200,
        .fisheyeRadius = 300,
        .ratioWidth = 16,
        .ratioHeight = 9,
        .ratioEncodeWidth = 4,
        .ratioEncodeHeight = 3,
        .signatureSampleLen = 0x030201,
        .signatureEncDecLen = 2,
        .signatureDigestAlgorithm = 1,
        .rotationAngle = 2,
        .extB0DataLen = 3,
        .extB0Value = 0x1234,
        .extB1TextLen = 3,
        .extB2SeqOffset = 7,
    };
    Frame frame(expected);
    frame.data = written.Write();
    frame.body = written.body;
    frame.signature = FromHex("AA BB");
    frame.extB0 = FromHex("C1 C2 C3");
    frame.extB1 = FromText("cat");
    EXPECT_EQ(frame.data[expected.blockTableOffset], 1);
    // The stream type is passed as unknown, so the parser must also recognise the format by
    // itself, even from single bytes.
    for (const size_t blockSize : {kWhole, size_t{1}}) {
        EXPECT_EQ(ParseStream(TZ_STREAM_UNKNOWN, frame.data, blockSize), Frames{frame});
    }
}

TEST(Kvav, ATagThatDoesNotFitOrDoesNotAdvanceEndsTheWalk)
{
    // Tag 8B ahead of the bad tag must be read, giving the angle 2. The valid tag 96 behind it
    // would set 4 channels, so a count of 0 proves that the walk stopped. The B0 tag, for
    // instance, states 5 bytes where 4 are left, and B2 states a length of 0, which would keep the
    // walk in place for ever.
    for (const char* rest : {"96 04", "9C 000000 FFFF 0000 96040200", "99 10 10 0000 0000 00 96040200",
                             "B0 08 0000 000000 05 96040200", "B2 00 0000 96040200"}) {
        const Frame frame =
            ParseOne({.tags = Join({FromHex("8B 02 0000"), FromHex(rest)}), .body = Filler(40)});
        EXPECT_EQ(frame.info.rotationAngle, 2) << rest;
        EXPECT_EQ(frame.info.maTotalChannels, 0) << rest;
    }
    // Text is treated more leniently: the tag states 9 bytes and only the two letters are there,
    // yet they are kept.
    EXPECT_EQ(ParseOne({.tags = FromHex("B1 09 6162"), .body = Filler(40)}).extB1, FromText("ab"));
}

TEST(Kvav, DescribesAudio)
{
    // Of these tags, 8C alone leads to a value in audioExtRate; with 83 it stays 0.
    const std::pair<const char*, Ints> kCases[] = {
        {"83 02 0A 09", {TZ_AUDIO_G711U, 48000, 16, 2, 0}},
        {"83 01 07 0E", {TZ_AUDIO_PCM8, 8000, 8, 1, 0}},
        {"8C 00 01 22 04 02 0000", {TZ_AUDIO_G722, 16000, 16, 1, 32000}},
    };
    for (const auto& [tag, expected] : kCases) {
        const TZ_FRAME_INFO info =
            ParseOne({.kind = KvavFrame::kAudio, .tags = FromHex(tag), .body = Filler(40)}).info;
        EXPECT_EQ(
            (Ints{info.encodeType, info.samplesPerSec, info.bitsPerSample, info.channels, info.audioExtRate}),
            expected);
    }
}

TEST(Kvav, ClassifiesKindsAndCompletesOnlyPAndBFramesFromTheKeyFrame)
{
    // Every frame's own tag states a width of 8 times its place in this table. The frames at
    // places 2 and 3 would have 16 and 24, but as P and B frames they take the 8 of the key frame
    // at place 1. The other kinds keep their own width, so the order of the rows matters.
    const struct {
        uint8_t kind;
        uint8_t subByte;
        Ints typeSubTypeWidth;
    } kCases[] = {
        {0xFC, 0, {1, 1, 0}},    {0xFD, 2, {1, 20, 8}},  {0xFC, 1, {1, 19, 8}},   {0xFE, 0, {1, 2, 8}},
        {0xFB, 0, {1, 8, 32}},   {0xFD, 1, {1, 18, 40}}, {0xF1, 12, {3, 17, 48}}, {0xF1, 15, {3, 0, 56}},
        {0x55, 0, {3, 256, 64}}, {0x55, 9, {3, 9, 72}},  {0x80, 0, {0, 0, 80}},
    };
    StreamHost host(TZ_STREAM_KVAV);
    uint8_t widthUnits = 0;
    for (const auto& [kind, subByte, expected] : kCases) {
        const KvavFrame frame = {
            .kind = kind, .subByte = subByte, .tags = {0x80, 0, widthUnits++, 1}, .body = Filler(40)};
        const TZ_FRAME_INFO info = host.Feed(frame.Write()).at(0).info;
        EXPECT_EQ((Ints{info.frameType, info.frameSubType, info.width}), expected);
    }
}

TEST(Kvav, DamageGetsItsStatusAndCostsOnlyTheDamagedFrame)
{
    const Bytes body = FromText("123456789 and more, so that it is long");
    const Bytes good = KvavFrame{.sequence = 2, .tags = KvavCrcTag(body), .body = body}.Write();
    const auto length = static_cast<int32_t>(good.size());
    const struct {
        const char* what;
        size_t place;
        Ints statuses;
        // With a bad header sum the scan goes on inside the frame: the first record stops at the
        // trailer, 8 bytes before the end, the trailer gives a record of 4 bytes, and the missing
        // number 2 gives one without bytes. In the other cases the header can be read, so the
        // number counts and no gap is reported.
        Ints lengths;
    } kCases[] = {
        {"header sum", 9, {0, 2, 5, 7, 0}, {72, length - 8, 4, 0, 72}},
        {"body", 40, {0, 4, 0}, {72, length, 72}},
        {"trailer magic", good.size() - 8, {0, 2, 0}, {72, length, 72}},
        {"trailer length", good.size() - 4, {0, 11, 0}, {72, length, 72}},
    };
    for (const auto& [what, place, statuses, lengths] : kCases) {
        Bytes damaged = good;
        damaged[place] ^= 1;
        const Frames frames = Parse(Join({Video(1), damaged, Video(3)}));
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), statuses) << what;
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameDataLen), lengths) << what;
        EXPECT_EQ(frames.back().data, Video(3)) << what;
    }
}

TEST(Kvav, AFrameCutShortCostsNoFrameBehindTheCut)
{
    constexpr size_t kKept = 20000;
    // With the third length, the header behind the cut is not all there when the claimed length has come in
    // blocks of 1: it ends the cut frame all the same.
    for (const uint32_t claimed : {50032u, 1u << 20, 20010u}) {
        Bytes cut = KvavFrame{.body = Filler(claimed - 32)}.Write();
        cut.resize(kKept);
        ByteWriter stream;
        stream.Add(cut);
        std::vector<Bytes> behind;
        // The frames behind the cut must reach at least as far as the claimed length, or the
        // parser would still be waiting for the cut frame. For 50032 bytes that takes 25 frames of
        // 2032.
        for (uint32_t sequence = 2; behind.size() * 2032 < claimed; ++sequence) {
            behind.push_back(KvavFrame{.sequence = sequence, .body = Filler(2000, sequence)}.Write());
            stream.Add(behind.back());
        }
        // One record for the cut frame and one for each frame behind it: no gap and no second
        // damage record may turn up.
        const Bytes bytes = stream.Take();
        Ints statuses(behind.size() + 1, TZ_STATUS_OK);
        statuses[0] = TZ_STATUS_BAD_FRAME;
        for (const size_t blockSize : {kWhole, size_t{1}, size_t{188}, size_t{1400}, size_t{65536}}) {
            const Frames frames = ParseStream(TZ_STREAM_KVAV, bytes, blockSize);
            ASSERT_EQ(Column(frames, &TZ_FRAME_INFO::valid), statuses) << claimed << " " << blockSize;
            EXPECT_EQ(frames[0].data, cut);
            for (size_t i = 0; i < behind.size(); ++i) {
                EXPECT_EQ(frames[i + 1].data, behind[i]);
            }
        }
    }
}

// A bad header reaches to the next code, where the scan goes on, and those one behind the other in a call
// share a record, which holds no more than a frame may.
TEST(Kvav, BadHeadersCoverTheBytesTheySkipAndShareARecord)
{
    // Twenty stretches of 104 bytes, 2080 in all, each beginning like a header and holding none.
    Bytes run;
    for (int i = 0; i < 20; ++i) {
        run = Join({run, FromText("KVAV"), Bytes(100, 0x11)});
    }
    for (const size_t blockSize : {size_t{1}, size_t{188}, size_t{1400}, size_t{65536}}) {
        const Frames frames = ParseStream(TZ_STREAM_KVAV, Join({run, Video(1)}), blockSize);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back().data, Video(1)) << blockSize;
        Bytes damage;
        for (auto frame = frames.begin(); frame != frames.end() - 1; ++frame) {
            EXPECT_EQ(frame->info.valid, TZ_STATUS_BAD_FRAME) << blockSize;
            damage.insert(damage.end(), frame->data.begin(), frame->data.end());
        }
        EXPECT_TRUE(damage == run) << blockSize;
        // At most one damage record for each call that feeds bytes of the run, the division being
        // rounded up: 2080 bytes in blocks of 188 allow 12.
        EXPECT_LE(frames.size() - 1, (run.size() - 1) / blockSize + 1) << blockSize;
    }

    constexpr int32_t kStretch = 12 << 20;
    // Two stretches of 12 MiB still share a record, but a third would make 36 MiB, so it gets a
    // record of its own.
    const Bytes stretch = Join({FromText("KVAV"), Bytes(kStretch - 4, 0x11)});
    const Frames frames = ParseStream(TZ_STREAM_KVAV, Join({stretch, stretch, stretch, Video(1)}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameDataLen), (Ints{2 * kStretch, kStretch, 72}));
}

TEST(Kvav, AFileIndexesTheFramesBehindOneThatClaimsToReachPastItsEnd)
{
    Bytes cut = KvavFrame{.body = Filler(1 << 20)}.Write();
    cut.resize(20000);
    const Bytes behind = Join({Video(2), Video(3), Video(4)});
    // The cut frame claims over 1 MiB where about 20000 bytes are left of it. It gets no entry in
    // the index, and rereading gives the same bodies as a stream that never held it.
    const IndexedBytes indexed(Join({Video(1), cut, behind}), {.streamType = TZ_STREAM_KVAV});
    EXPECT_EQ(indexed.Field(&TZ_FRAME_INFO::frameSeq), (Ints{1, 2, 3, 4}));
    EXPECT_EQ(JoinBodies(indexed.host.RereadAll()), JoinBodies(Parse(Join({Video(1), behind}))));
}

TEST(Kvav, RefusesAnImpossibleLengthAtOnce)
{
    // 31 is one byte less than header and trailer need together, so no frame can be that short.
    for (const uint32_t length : {0u, 31u, 20u << 20, UINT32_MAX}) {
        Bytes header = ByteWriter().Text("KVAV").U8(KvavFrame::kI).At(12).U32LE(length).At(24).Take();
        // Byte 23 is the sum of the 23 bytes before it, modulo 256. It has to be right here, so
        // that the length is the one thing the header can be refused for.
        for (size_t i = 0; i < 23; ++i) {
            header[23] = static_cast<uint8_t>(header[23] + header[i]);
        }
        EXPECT_EQ(Column(Parse(Join({header, Video(1)})), &TZ_FRAME_INFO::valid), (Ints{2, 0})) << length;
    }
}

TEST(Kvav, ReportsGapsInTheVideoSequence)
{
    const Frames frames = Parse(Join({Video(5), Video(6), Video(6), Video(9), Video(3)}));
    // A gap record carries the number just before the frame that revealed it: 8 ahead of 9, and 2
    // ahead of 3 after the step back. A repeated number counts as no gap.
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSeq), (Ints{5, 6, 6, 8, 9, 2, 3}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Ints{0, 0, 0, 7, 0, 7, 0}));
}

TEST(Kvav, ChecksTheBodyByEachMethod)
{
    // Method 0 adds little-endian 32-bit words, the last one filled up with zeros: 0x04030201 +
    // 0x05 is 0x04030206. For method 1, 01 xor 02 xor 07 is 4, while a single byte gives 0. Method
    // 2 is CRC-32, and method 3 expects 0.
    const struct {
        const char* body;
        uint8_t method;
        uint32_t sum;
    } kCases[] = {{"01 02 03 04 05", 0, 0x04030206},
                  {"01 02 07", 1, 4},
                  {"55", 1, 0},
                  {"313233343536373839", 2, 0xCBF43926},
                  {"55 56", 3, 0}};
    for (const auto& [body, method, sum] : kCases) {
        // Each sum is also tried one too high, so that a check which is skipped cannot pass for
        // one that succeeds.
        for (const uint32_t error : {0, 1}) {
            const Bytes tags =
                ByteWriter().U8(0x88).U32LE(sum + error).At(7).U8(method).U8(0x84).At(16).Take();
            EXPECT_EQ(ParseOne({.tags = tags, .body = FromHex(body)}).info.valid,
                      error ? TZ_STATUS_BODY_CHECK : TZ_STATUS_OK)
                << body;
        }
    }
}

TEST(Kvav, NarrowsTheBodyToAnEmbeddedPicture)
{
    const Bytes picture = FromText("123456789");
    // The picture stands behind 12 bytes: the word JPEG, its checksum and its length.
    const auto parse = [&](uint32_t crc, uint32_t length) {
        return ParseOne({.kind = KvavFrame::kAuxiliary,
                         .subByte = 6,
                         .body = ByteWriter().Text("JPEG").U32LE(crc).U32LE(length).Add(picture).Take()});
    };
    const Frame good = parse(0xCBF43926, 9);
    EXPECT_EQ(good.info.valid, TZ_STATUS_OK);
    EXPECT_EQ(good.info.frameSubType, TZ_SUBTYPE_JPEG);
    EXPECT_EQ(good.body, picture);
    EXPECT_EQ(parse(0, 9).info.valid, TZ_STATUS_BAD_PICTURE);

    // The checksum is right here, so the length alone causes the status. The body then stays
    // whole, 12 + 9 bytes.
    const Frame tooLong = parse(0xCBF43926, 1000);
    EXPECT_EQ(tooLong.info.valid, TZ_STATUS_BAD_PICTURE);
    EXPECT_EQ(tooLong.body.size(), 12 + picture.size());
}

TEST(Kvav, DecryptsTheWholeBlocksOfTheAnnouncedPartWithTheKeyInForce)
{
    const AesExample aes;
    const Bytes head = FromText("head");
    const Bytes tail = FromText("left in the clear");
    const Bytes stored = Join({head, aes.cipher, tail});
    StreamHost host(TZ_STREAM_KVAV);
    const auto feed = [&](const Bytes& tags) {
        return host.Feed(KvavFrame{.tags = tags, .body = stored}.Write(), 50).at(0);
    };
    // The announced part is 79 bytes from offset 4: four whole blocks are decrypted and the 15
    // bytes behind them stay as they are. The checksum is that of an empty body and would not
    // match if it were compared.
    const Bytes announced = Join({KvavEncryptionTag(4, 64 + 15), KvavCrcTag({}), FromHex("B1 04 6100")});
    EXPECT_EQ(feed(announced).body, stored);

    TZ_StreamEncryptKey(host.Handle(), TZ_ENCRYPT_AES, aes.key.data(), 16);
    const Frame decrypted = feed(announced);
    EXPECT_EQ(decrypted.body, Join({head, aes.plain, tail}));
    EXPECT_EQ(decrypted.info.valid, TZ_STATUS_OK) << "an encrypted body has no checksum to pass";
    EXPECT_EQ(decrypted.info.encryptType, 1u);
    EXPECT_EQ(decrypted.extB1, FromText("a"));

    // The stored body has 4 + 64 + 17 = 85 bytes. A part of 82 from offset 4 ends one byte past
    // it, and with UINT32_MAX a 32-bit sum of offset and length would wrap to 3. Neither may be
    // decrypted, not even in part.
    EXPECT_EQ(feed(KvavEncryptionTag(4, static_cast<uint32_t>(stored.size() - 3))).body, stored);
    EXPECT_EQ(feed(KvavEncryptionTag(4, UINT32_MAX)).body, stored);
    const Frame whole = feed(FromHex("89 00 0000"));
    EXPECT_EQ(whole.body, stored);
    EXPECT_EQ(whole.info.encryptLen, std::ssize(stored));

    // 10 bytes are no AES key. The earlier key is out of force afterwards, so the same frame comes
    // back as stored.
    TZ_StreamEncryptKey(host.Handle(), TZ_ENCRYPT_AES, tail.data(), 10);
    EXPECT_EQ(feed(announced).body, stored);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
