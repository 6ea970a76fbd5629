// Analytics metadata blocks, written field by field from their layouts.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "support/bytewriter.h"

namespace Korvane::Tessaro::Test {

using IvsPoint = std::array<uint16_t, 4>;

// An object of a track block.
struct IvsTrackObject {
    uint32_t id = 0;
    uint8_t state = 0;
    uint8_t headByte6 = 0;
    uint8_t headByte10 = 0;
    uint8_t headByte11 = 0;
    std::vector<uint32_t> extensionWords;
    std::vector<IvsPoint> points;
    std::optional<uint8_t> pointCount;  // announced; the number of points when not set

    uint8_t PointCount() const { return pointCount.value_or(static_cast<uint8_t>(points.size())); }
};

// A track extension block: 28 bytes, then zeros up to `length`.
struct IvsTrackExtension {
    uint16_t length = 28;
    uint32_t objectId = 0;
    std::array<uint16_t, 3> values1To3{};
    std::array<uint8_t, 2> bytes{};
    std::array<uint16_t, 5> values4To8{};
    uint32_t value9 = 0;
};

struct IvsTrackBlock {
    uint16_t version = 1;
    uint8_t commonByte = 0;
    std::vector<IvsTrackObject> objects;
    std::optional<uint8_t> objectCount;  // announced; the number of objects when not set
    std::vector<IvsTrackExtension> extensions;

    Bytes Write() const;
};

// An object of a segment of type 0xA0.
struct IvsA0Object {
    uint8_t byte0 = 0;
    uint8_t byte1 = 0;
    std::array<uint16_t, 4> values{};
    std::array<uint32_t, 3> words{};
};

// Its length is count x object length unless set; the objects are 24 bytes each from byte 8 whatever the
// object length says.
struct IvsSegmentA0 {
    std::vector<IvsA0Object> objects;
    uint8_t objectLength = 24;
    std::optional<uint16_t> length;

    Bytes Write() const;
};

// An attribute block: its type and length, then the payload. The length counts the whole block unless set.
Bytes IvsAttribute(uint8_t type, const Bytes& payload, std::optional<uint8_t> length = std::nullopt);

struct IvsVehicleColor {
    uint8_t colorVailed = 1;
    uint32_t color = 0;
    uint8_t carModel = 0;
    uint16_t carlogo = 0;
    uint32_t carSeries = 0;

    Bytes Write() const;  // a block 0x80
};

struct IvsVehiclePosition {
    std::array<uint16_t, 4> mainPosition{};
    std::array<uint16_t, 4> coPosition{};
    uint8_t safetyBelt = 0;
    uint8_t sunVisor = 0;

    Bytes Write() const;  // a block 0x81
};

struct IvsPlateText {
    uint8_t plateEncode = 0;
    Bytes text;

    Bytes Write() const;  // a block 0x82
};

struct IvsPlateColor {
    uint8_t colorVailed = 1;
    uint32_t color = 0;
    std::array<char, 4> strCompany{};
    uint16_t plateType = 0;

    Bytes Write() const;  // a block 0x83
};

// An object of a segment of type 0xB0. Its length counts the 24-byte head and the attributes unless set.
struct IvsB0Object {
    uint8_t objectType = 0xB1;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    std::array<uint16_t, 4> values{};
    uint8_t byte20 = 0;
    uint8_t byte21 = 0;
    Bytes attributes;
    std::optional<uint16_t> length;

    Bytes Write() const;
};

// Its length counts the 32-byte head and the objects unless set.
struct IvsSegmentB0 {
    uint8_t commonByte = 0;
    std::array<uint8_t, 20> commonData{};
    std::vector<IvsB0Object> objects;
    std::optional<uint8_t> objectCount;
    std::optional<uint16_t> length;

    Bytes Write() const;
};

}  // namespace Korvane::Tessaro::Test
