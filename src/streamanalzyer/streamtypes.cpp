/*
 * Answers two questions about a stream type from one constant table: which code a name stands for,
 * and which ways of parsing are reported for a code. Both lookups scan the rows from the top and
 * stop at the first match, so a code or name repeated further down would have no effect. Nothing
 * here changes at run time, so the calls need no order and no lock.
 */
#include "streamanalzyer/streamtypes.h"

#include <algorithm>
#include <array>

#include "tessaro/tessaro.h"

namespace Korvane::Tessaro {
namespace {

constexpr int32_t kBoth = TZ_PARSE_STREAM | TZ_PARSE_FILE;

struct StreamTypeRow {
    int32_t code;
    // Bits, of which a row may have one, both or none.
    int32_t parseType;
    // Aliases of equal rank. Places left over hold empty views, so a row may have no name at all;
    // a fourth alias needs a longer array.
    std::array<std::string_view, 3> names;
};

// The parse types are what hosts are told; which classes serve a code is the factories' business.
constexpr StreamTypeRow kStreamTypes[] = {
    {TZ_STREAM_MPEG4_ALT, kBoth, {}},
    {TZ_STREAM_KVPT, kBoth, {"KVPT"}},
    {TZ_STREAM_NEW, kBoth, {"NEW"}},
    {TZ_STREAM_HB, TZ_PARSE_STREAM, {"HB"}},
    {TZ_STREAM_AUDIO, kBoth, {"AUDIO"}},
    {TZ_STREAM_PS, TZ_PARSE_STREAM, {"PS", "PSSTD"}},
    {TZ_STREAM_KVAV, kBoth, {"KVAV", "KVSTD"}},
    {TZ_STREAM_ASF, TZ_PARSE_FILE, {"ASF", "WMV"}},
    {TZ_STREAM_RESERVED_10, TZ_PARSE_FILE, {}},
    {TZ_STREAM_RAW, kBoth, {"RAW"}},
    {TZ_STREAM_TS, TZ_PARSE_STREAM, {"TS", "TSSTD"}},
    {TZ_STREAM_SVC, kBoth, {"SVC"}},
    {TZ_STREAM_AVI, kBoth, {"AVI"}},
    {TZ_STREAM_MP4, TZ_PARSE_FILE, {"MP4", "MOV", "3GP"}},
    {TZ_STREAM_CGI, kBoth, {"CGI"}},
    {TZ_STREAM_WAV, kBoth, {"WAV"}},
    {TZ_STREAM_FLV, kBoth, {"FLV"}},
    {TZ_STREAM_MKV, TZ_PARSE_FILE, {"MKV"}},
    {TZ_STREAM_RTP, TZ_PARSE_STREAM, {"RTP"}},
    {TZ_STREAM_MPEG4, kBoth, {"MPEG4"}},
    {TZ_STREAM_H264, kBoth, {"H264", "AVC", "H263"}},
    {TZ_STREAM_H265, kBoth, {"H265", "HEVC"}},
    {TZ_STREAM_RESERVED_24, kBoth, {}},
    {TZ_STREAM_MPEG2, kBoth, {"MPEG2"}},
    {TZ_STREAM_SVAC, kBoth, {"SVAC"}},
    {TZ_STREAM_RESERVED_27, TZ_PARSE_FILE, {}},
    {TZ_STREAM_VOB, TZ_PARSE_STREAM, {"VOB"}},
    {TZ_STREAM_H263, kBoth, {}},
    {TZ_STREAM_RM, TZ_PARSE_STREAM, {"RM", "RMVB"}},
    {TZ_STREAM_KVPS, kBoth, {"KVPS"}},
    {TZ_STREAM_HENGYI, kBoth, {"HENGYI"}},
    {TZ_STREAM_HUANGHE, kBoth, {"HUANGHE"}},
    {TZ_STREAM_LANGCHI, kBoth, {"LANGCHI"}},
    {TZ_STREAM_TDWY, kBoth, {"TDWY"}},
    {TZ_STREAM_DALI, kBoth, {"DALI"}},
    {TZ_STREAM_LVFF, kBoth, {"LVFF"}},
    {TZ_STREAM_H3C, TZ_PARSE_STREAM, {"H3C"}},
    {TZ_STREAM_FENGDA, 0, {"FENGDA"}},
    {TZ_STREAM_MDVRX, kBoth, {"MDVRX"}},
    {TZ_STREAM_PU8000, kBoth, {"PU8000"}},
    {TZ_STREAM_DVR, kBoth, {"DVR"}},
    {TZ_STREAM_IFV, kBoth, {"IFV"}},
    {TZ_STREAM_264DV, kBoth, {"264DV"}},
    {TZ_STREAM_ZWSJ, kBoth, {"ZWSJ"}},
    {TZ_STREAM_SANLI, kBoth, {"SANLI"}},
    {TZ_STREAM_HIK_PRIVATE, kBoth, {"HIKPRIV"}},
    {TZ_STREAM_HIK_PS, TZ_PARSE_STREAM, {"HIKPS"}},
    {TZ_STREAM_STAR, kBoth, {"STAR"}},
    {TZ_STREAM_LIYUAN, TZ_PARSE_STREAM, {"LIYUAN"}},
};

}  // namespace

int32_t StreamTypeFromName(std::string_view name)
{
    // The unused places are empty too, so without the first test an empty name would match the
    // first row and give TZ_STREAM_MPEG4_ALT. "HEVC", the second name in its row, gives
    // TZ_STREAM_H265.
    const auto row = std::ranges::find_if(kStreamTypes, [name](const StreamTypeRow& candidate) {
        return !name.empty() && std::ranges::count(candidate.names, name) > 0;
    });
    return row == std::end(kStreamTypes) ? TZ_STREAM_UNKNOWN : row->code;
}

int32_t LookupParseType(int32_t streamType)
{
    const auto row = std::ranges::find(kStreamTypes, streamType, &StreamTypeRow::code);
    // TZ_STREAM_FENGDA has 0 in its row as well, so this result does not tell whether the code is
    // known.
    return row == std::end(kStreamTypes) ? 0 : row->parseType;
}

}  // namespace Korvane::Tessaro
