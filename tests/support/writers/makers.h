// The frame streams of other makers. Unless it says otherwise, a writer takes H.264 and MPEG-4 clips alike.
#pragma once

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

// What the headers of single frames state, where their format has the field.
inline constexpr int32_t kMakerNumber = 0x0765;
inline constexpr int32_t kMakerTime = 0x5E0BE123;
inline constexpr int32_t kMakerRate = 12;

Bytes DvrFrame(const Bytes& payload);
Bytes HuangHeFrame(const Bytes& payload);
Bytes LvffFrame(const Bytes& payload);
Bytes SanliFrame(const Bytes& payload, uint8_t kind = 1);
Bytes Pu8000Frame(const Bytes& payload, uint8_t kind = 5);
Bytes TdwyFrame(const Bytes& payload);
Bytes TdwyAudioFrame(const Bytes& payload);
Bytes HengYiFileHeader();  // 16000 Hz
Bytes HengYiFrame(const Bytes& payload, uint8_t kind = 1);
Bytes LangChiFrame(const Bytes& payload);
Bytes LangChiExtendedFrame(const Picture& picture, std::string_view codecTag = "");
Bytes MdvrxFrame(const Bytes& payload, bool isKey, std::string_view codecTag = "");
Bytes ZwsjFrame(const Bytes& payload);
Bytes DaliH264Frame(const Bytes& payload, uint8_t kind = 1, uint32_t seconds = kMakerTime);
Bytes DaliMpeg4Frame(const Bytes& payload, uint8_t kind = 1);
Bytes H3cPart(std::span<const uint8_t> payload, uint8_t kind, bool isLast);

Sample WriteDvr(const Clip& clip);
Sample WriteHuangHe(const Clip& clip);
Sample WriteLvff(const Clip& clip);
Sample WriteSanli(const Clip& clip);
Sample WritePu8000(const Clip& clip);
Sample WriteTdwy(const Clip& clip);
Sample WriteHengYi(const Clip& clip);
Sample WriteLangChi(const Clip& clip);
Sample WriteZwsj(const Clip& clip);

// P pictures of 36 bytes at least.
Sample WriteMdvrx(const Clip& clip);

// Pictures below 64 KiB.
Sample WriteDaliMpeg4(const Clip& clip);

// These take H.264.
Sample WriteDaliH264(const Clip& clip);
Sample WriteH3c(const Clip& clip);
Sample WriteIfvStream(const Clip& clip);

}  // namespace Korvane::Tessaro::Test
