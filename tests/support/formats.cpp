/*
 * Keeps the table of sample inputs and hands out the rows that fit a given road. A row joins a
 * name and a stream type with the roads by which the sample can be read and with a function that
 * writes it. FormatsOn builds the whole table anew, removes the rows without the road and gives
 * the rest to the caller, who then calls a row's function to get the bytes. Reading the clips and
 * writing the sample wait until that call.
 */
#include "support/formats.h"

#include <ostream>

#include "support/nalwriter.h"
#include "support/writers/asf.h"
#include "support/writers/flv.h"
#include "support/writers/hikprivate.h"
#include "support/writers/hikps.h"
#include "support/writers/ifvfile.h"
#include "support/writers/kvav.h"
#include "support/writers/kvold.h"
#include "support/writers/liyuan.h"
#include "support/writers/makers.h"
#include "support/writers/mkv.h"
#include "support/writers/mp4.h"
#include "support/writers/mpeg2.h"
#include "support/writers/raw.h"
#include "support/writers/realmedia.h"
#include "support/writers/riff.h"
#include "support/writers/star.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

// The roads are bit flags, so a row may carry one or both. A row with neither would never be
// handed out.
constexpr int32_t kBoth = TZ_PARSE_STREAM | TZ_PARSE_FILE;

// The stream type does not identify a row: there are four rows for TZ_STREAM_MP4 and five for
// TZ_STREAM_STAR, told apart by name. TZ_STREAM_IFV has one row for files and one for streams,
// each with its own writer and a single flag.
std::vector<Format> AllFormats()
{
    // The functions capture nothing and load their clips when called, so building the table reads
    // no fixture, and a fixture that is missing fails only where its row is used.
    return {
        {"Kvav", TZ_STREAM_KVAV, kBoth, [] { return WriteKvav(H264Clip()); }},
        {"Mp4", TZ_STREAM_MP4, TZ_PARSE_FILE, [] { return WriteMp4(H264Clip()); }},
        {"Mp4Large", TZ_STREAM_MP4, TZ_PARSE_FILE,
         [] { return WriteMp4(H264Clip(), {.movieFirst = false, .wide = true}); }},
        {"Mp4NoSyncTable", TZ_STREAM_MP4, TZ_PARSE_FILE,
         [] { return WriteMp4(H264Clip(), {.syncTable = false}); }},
        {"Mp4Mpeg4", TZ_STREAM_MP4, TZ_PARSE_FILE,
         [] { return WriteMp4(Mpeg4Clip(), {.mpeg4 = true, .syncTable = false}); }},
        {"IfvFile", TZ_STREAM_IFV, TZ_PARSE_FILE, [] { return WriteIfvFile(H264Clip()); }},
        {"Mkv", TZ_STREAM_MKV, TZ_PARSE_FILE, [] { return WriteMkv(H264Clip()); }},
        {"Asf", TZ_STREAM_ASF, TZ_PARSE_FILE, [] { return WriteAsf(H264Clip()); }},
        {"AsfHikPs", TZ_STREAM_ASF, TZ_PARSE_FILE, [] { return WriteAsf(H264Clip(), Nesting::kHikPs); }},
        {"AsfHikPrivate", TZ_STREAM_ASF, TZ_PARSE_FILE,
         [] { return WriteAsf(H264Clip(), Nesting::kHikPrivate); }},
        {"AsfLiyuan", TZ_STREAM_ASF, TZ_PARSE_FILE, [] { return WriteAsf(H264Clip(), Nesting::kLiyuan); }},
        {"RawH264", TZ_STREAM_H264, kBoth,
         [] {
             // Three different clips follow one another in one raw stream, so the sample changes
             // its source twice on the way.
             return WriteRawNal(LoadClips({"es/hd.h264", "es/444.h264", "es/interlaced.h264"}));
         }},
        {"RawH265", TZ_STREAM_H265, kBoth,
         [] {
             return WriteRawH265(LoadClips({"es/hd.h265", "es/lists.h265", "es/small.h265"}));
         }},
        {"RawMpeg2", TZ_STREAM_MPEG2, kBoth,
         [] {
             // The first clip returns after the second, so the sample also covers going back to a
             // clip seen before.
             return WriteRawMpeg2(LoadClips({"es/small.m2v", "es/interlaced.m2v", "es/small.m2v"}));
         }},
        {"RawMpeg4", TZ_STREAM_MPEG4, kBoth,
         [] {
             // The first of the two is the clip that Mpeg4Clip() loads for other rows.
             return WriteRawMpeg4(LoadClips({"clips/plain.m4v", "es/small.m4v"}));
         }},
        {"RawSvac", TZ_STREAM_SVAC, kBoth, [] { return WriteRawNal(SvacClip()); }},
        {"Avi", TZ_STREAM_AVI, kBoth, [] { return WriteAvi(H264Clip(), "H264"); }},
        {"AviOpenDml", TZ_STREAM_AVI, kBoth, [] { return WriteOpenDml(Mpeg4Clip(), "xvid"); }},
        {"Wav", TZ_STREAM_WAV, kBoth, [] { return WriteWav(Filler(50000)); }},
        {"Flv", TZ_STREAM_FLV, kBoth, [] { return WriteFlv(H264Clip()); }},
        {"RealMedia", TZ_STREAM_RM, TZ_PARSE_STREAM, [] { return WriteRealMedia(Mpeg4Clip(), 500); }},
        {"PsH264", TZ_STREAM_PS, TZ_PARSE_STREAM,
         [] {
             return WritePs(LoadClips({"es/hd.h264", "es/444.h264"}), kH264Type, 300);
         }},
        {"PsMpeg4", TZ_STREAM_PS, TZ_PARSE_STREAM, [] { return WritePs(Mpeg4Clip(), kMpeg4Type); }},
        {"PsSvac", TZ_STREAM_PS, TZ_PARSE_STREAM, [] { return WritePs(SvacClip(), kSvacType); }},
        {"Kvps", TZ_STREAM_KVPS, kBoth, [] { return WriteKvps(H264Clip(), 500); }},
        {"Vob", TZ_STREAM_VOB, TZ_PARSE_STREAM,
         [] {
             // The same clip is written twice, so the second half repeats the pictures of the
             // first.
             return WriteVob(LoadClips({"es/small.m2v", "es/small.m2v"}), 512);
         }},
        {"VobDvd", TZ_STREAM_VOB, TZ_PARSE_STREAM, [] { return LoadMuxed("mpeg-2/dvd.vob", 3); }},
        {"Ts", TZ_STREAM_TS, TZ_PARSE_STREAM, [] { return WriteTs(H264Clip()); }},
        {"TsH264", TZ_STREAM_TS, TZ_PARSE_STREAM, [] { return LoadMuxed("mpeg-2/h264.ts", 1); }},
        {"TsH265", TZ_STREAM_TS, TZ_PARSE_STREAM, [] { return LoadMuxed("mpeg-2/h265.ts", 0); }},
        {"TsMpeg2", TZ_STREAM_TS, TZ_PARSE_STREAM, [] { return LoadMuxed("mpeg-2/mpeg2.ts", 2); }},
        {"TsMpeg4", TZ_STREAM_TS, TZ_PARSE_STREAM, [] { return LoadMuxed("mpeg-2/mpeg4.ts", 0); }},
        {"HikPrivate", TZ_STREAM_HIK_PRIVATE, kBoth, [] { return WriteHikPrivate(H264Clip()); }},
        {"HikPs", TZ_STREAM_HIK_PS, TZ_PARSE_STREAM, [] { return WriteHikPs(H264Clip()); }},
        {"HikPsMpeg4", TZ_STREAM_HIK_PS, TZ_PARSE_STREAM,
         [] { return WriteHikPs(Mpeg4Clip(), kHikPsMpeg4); }},
        {"Liyuan", TZ_STREAM_LIYUAN, TZ_PARSE_STREAM, [] { return WriteLiyuan(H264Clip()); }},
        {"Star", TZ_STREAM_STAR, kBoth, [] { return WriteStar(H264Clip()); }},
        {"StarHikPs", TZ_STREAM_STAR, kBoth, [] { return WriteStar(H264Clip(), StarNesting::kHikPs); }},
        {"StarHikPrivate", TZ_STREAM_STAR, kBoth,
         [] { return WriteStar(H264Clip(), StarNesting::kHikPrivate); }},
        {"StarKvav", TZ_STREAM_STAR, kBoth, [] { return WriteStar(H264Clip(), StarNesting::kKvav); }},
        {"StarLiyuan", TZ_STREAM_STAR, kBoth, [] { return WriteStar(H264Clip(), StarNesting::kLiyuan); }},
        {"Dvr", TZ_STREAM_DVR, kBoth, [] { return WriteDvr(H264Clip()); }},
        {"HuangHe", TZ_STREAM_HUANGHE, kBoth, [] { return WriteHuangHe(Mpeg4Clip()); }},
        {"Lvff", TZ_STREAM_LVFF, kBoth, [] { return WriteLvff(H264Clip()); }},
        {"Sanli", TZ_STREAM_SANLI, kBoth, [] { return WriteSanli(Mpeg4Clip()); }},
        {"Pu8000", TZ_STREAM_PU8000, kBoth, [] { return WritePu8000(H264Clip()); }},
        {"Tdwy", TZ_STREAM_TDWY, kBoth, [] { return WriteTdwy(Mpeg4Clip()); }},
        {"HengYi", TZ_STREAM_HENGYI, kBoth, [] { return WriteHengYi(H264Clip()); }},
        {"LangChi", TZ_STREAM_LANGCHI, kBoth, [] { return WriteLangChi(Mpeg4Clip()); }},
        {"Mdvrx", TZ_STREAM_MDVRX, kBoth, [] { return WriteMdvrx(H264Clip()); }},
        {"Zwsj", TZ_STREAM_ZWSJ, kBoth, [] { return WriteZwsj(Mpeg4Clip()); }},
        {"DaliH264", TZ_STREAM_DALI, kBoth, [] { return WriteDaliH264(H264Clip()); }},
        {"DaliMpeg4", TZ_STREAM_DALI, kBoth, [] { return WriteDaliMpeg4(Mpeg4Clip()); }},
        {"H3c", TZ_STREAM_H3C, TZ_PARSE_STREAM, [] { return WriteH3c(H264Clip()); }},
        {"IfvStream", TZ_STREAM_IFV, TZ_PARSE_STREAM, [] { return WriteIfvStream(H264Clip()); }},
        {"Kvpt", TZ_STREAM_KVOLD, kBoth, [] { return WriteKvpt(Mpeg4Clip()); }},
        {"Hb", TZ_STREAM_KVOLD, TZ_PARSE_STREAM, [] { return WriteHb(Mpeg4Clip()); }},
        {"NewMode4", TZ_STREAM_KVOLD, kBoth, [] { return WriteNew(H264Clip(), {.mode = 4}); }},
        {"NewMode192", TZ_STREAM_KVOLD, kBoth,
         [] {
             // The options are given by position here; 192 is the mode, which the rows beside this
             // one set by name.
             return WriteNew(Mpeg4Clip(), {192, false});
         }},
        {"NewMode193", TZ_STREAM_KVOLD, kBoth, [] { return WriteNew(H264Clip(), {.mode = 193}); }},
    };
}

}  // namespace

// The argument may hold several flags, and a row stays if it shares at least one of them. With
// both flags no row is removed, and with 0 the result is empty.
std::vector<Format> FormatsOn(int32_t road)
{
    std::vector<Format> formats = AllFormats();
    // For TZ_PARSE_STREAM this keeps Kvav, which has both flags, and Ts, which has that one, but
    // drops Mp4, which is for files only. The parentheses are needed because == binds more tightly
    // than &.
    std::erase_if(formats, [road](const Format& format) { return (format.roads & road) == 0; });
    return formats;
}

// GoogleTest prints a value with its stream operator when there is one, so a Format used as a test
// parameter shows up as a name such as Kvav and not as a dump of the object's bytes.
std::ostream& operator<<(std::ostream& stream, const Format& format)
{
    return stream << format.name;
}

}  // namespace Korvane::Tessaro::Test
