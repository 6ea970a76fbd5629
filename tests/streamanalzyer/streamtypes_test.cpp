// The tables keyed by stream-type code: names, stream parsers and file analyzers.
#include <gtest/gtest.h>

#include <set>

#include "fileanalzyer/ifileanalzyer.h"
#include "streamanalzyer/streamtypedetector.h"
#include "streamanalzyer/streamtypes.h"

namespace Korvane::Tessaro::Test {
namespace {

TEST(StreamTypes, NamesAreExactAndCaseSensitive)
{
    // Different names may lead to one code, as H263 does to TZ_STREAM_H264. The misses cover a
    // change of case, a trailing space and the empty name.
    const std::pair<std::string_view, int32_t> kNames[] = {
        {"KVSTD", TZ_STREAM_KVAV},      {"H263", TZ_STREAM_H264}, {"HEVC", TZ_STREAM_H265},
        {"3GP", TZ_STREAM_MP4},         {"RMVB", TZ_STREAM_RM},   {"264DV", TZ_STREAM_264DV},
        {"FENGDA", TZ_STREAM_FENGDA},   {"HB", TZ_STREAM_HB},     {"kvav", TZ_STREAM_UNKNOWN},
        {"UNKNOWN", TZ_STREAM_UNKNOWN}, {"", TZ_STREAM_UNKNOWN},  {"KVAV ", TZ_STREAM_UNKNOWN},
    };
    for (const auto& [name, code] : kNames) {
        EXPECT_EQ(StreamTypeFromName(name), code) << name;
    }
}

// A code gets a parser or an analyzer exactly when its format can be cut from a stream or walked as a file.
TEST(StreamTypes, FactoriesServeExactlyTheFormatsThatHaveAParser)
{
    // Codes 7, 12, 28, 30, 135, 145 and 147 stand only in this set, and 9, 15 and 19 only in the
    // next. A format that gains or loses a parser must have its code changed here too.
    const std::set<int32_t> withStreamParser = {1,   7,   8,   12,  14,  17,  18,  21,  22,  23,  25,
                                                26,  28,  30,  31,  129, 130, 131, 132, 133, 134, 135,
                                                137, 138, 139, 140, 142, 143, 144, 145, 146, 147, 194};
    const std::set<int32_t> withFileAnalyzer = {1,   8,   9,   14,  15,  17,  18,  19,  21,  22,
                                                23,  25,  26,  31,  129, 130, 131, 132, 133, 134,
                                                137, 138, 139, 140, 142, 143, 144, 146, 194};
    // The range starts below zero and ends beyond one byte, so codes outside the tables are
    // checked to give null as well.
    for (int32_t code = -1; code <= 256; ++code) {
        EXPECT_EQ(CStreamTypeDetector::CreateStreamAnalyzer(code) != nullptr, withStreamParser.contains(code))
            << code;
        EXPECT_EQ(CStreamTypeDetector::CreateFileAnalyzer(code) != nullptr, withFileAnalyzer.contains(code))
            << code;
    }
    // The alternative code must lead to a parser that reports the same type as the plain one, so
    // the types are compared and not the objects.
    EXPECT_EQ(CStreamTypeDetector::CreateStreamAnalyzer(TZ_STREAM_MPEG4_ALT)->GetStreamType(),
              CStreamTypeDetector::CreateStreamAnalyzer(TZ_STREAM_MPEG4)->GetStreamType());
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
