/* Analytics records: what TZ_ParseIVS hands to a TZ_IVSCallBack.
 *
 * Intelligent-video-analysis metadata travels in data frames of the streams. The host takes such a block out,
 * names its layout with a TZ_IVS_PARSE_TYPE and receives arrays of the records below, one array for a track
 * block and one for each segment of a segment block. Every field is little-endian, every byte not described
 * is 0, and the layouts hold on 32- and 64-bit hosts alike: the records carry no pointers, and every gap
 * between fields is a reserved one.
 */
#ifndef TESSARO_IVS_H
#define TESSARO_IVS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/** The layout of a block given to TZ_ParseIVS. */
enum TZ_IVS_PARSE_TYPE {
    TZ_IVS_PARSE_TRACK = 0,    /**< Object tracks, version 1: IVS_OBJECT records. */
    TZ_IVS_PARSE_TRACK_EX = 1, /**< Object tracks, versions 1 and 2: IVS_OBJECT_EX records. */
    TZ_IVS_PARSE_SEGMENTS = 2  /**< Segments of IVS_OBJECT_A0 and IVS_OBJECT_B0 records. */
};

/** The recordType of a TZ_IVSCallBack: which record the array holds. */
enum TZ_IVS_RECORD_TYPE {
    TZ_IVS_RECORD_OBJECT = 0,    /**< IVS_OBJECT. */
    TZ_IVS_RECORD_OBJECT_EX = 1, /**< IVS_OBJECT_EX. */
    TZ_IVS_RECORD_A0 = 0x40,     /**< IVS_OBJECT_A0, from a segment of type 0xA0. */
    TZ_IVS_RECORD_B0 = 0x41      /**< IVS_OBJECT_B0, from a segment of type 0xB0. */
};

/** IVS_OBJECT_B0::objectType. */
enum TZ_IVS_OBJECT_TYPE { TZ_IVS_OBJECT_VEHICLE = 0xB1, TZ_IVS_OBJECT_PLATE = 0xB2 };

/** A track object carries at most this many points; further ones in the input are not read. */
enum { TZ_IVS_MAX_POINTS = 10 };

/** A point of a track as the input gives it: four 16-bit values. */
typedef struct IVS_POINT {
    uint16_t value[4];
} IVS_POINT;

/** One object of a track block of TZ_IVS_PARSE_TRACK. 92 bytes. */
typedef struct IVS_OBJECT {
    uint32_t objectId;
    uint32_t active;                     /**< 1 unless the object's state is 3. */
    IVS_POINT points[TZ_IVS_MAX_POINTS]; /**< The points read; the slots beyond them are 0. */
    uint32_t pointCount;                 /**< As the input announces it, also above TZ_IVS_MAX_POINTS. */
} IVS_OBJECT;

/** The fields of a track extension block, as a record holds them: all but the block's object id. 24 bytes. */
typedef struct IVS_TRACK_EXT {
    uint16_t length;       /**< The block's length field; 0 when no block named the object. */
    uint16_t value1To3[3]; /**< Values 1 to 3; without a block 0xFFFF, 0, 0. */
    uint8_t bytes[2];      /**< Bytes 1 and 2. */
    uint16_t value4To8[5]; /**< Values 4 to 8. */
    uint32_t value9;
} IVS_TRACK_EXT;

/** One object of a track block of TZ_IVS_PARSE_TRACK_EX. 232 bytes. */
typedef struct IVS_OBJECT_EX {
    uint32_t headByte10; /**< Byte 10 of the object's head. */
    uint32_t objectId;
    uint32_t active; /**< 1 when the object's state is below 3. */
    IVS_POINT points[TZ_IVS_MAX_POINTS];
    uint32_t pointCount; /**< The points read: at most TZ_IVS_MAX_POINTS. */
    uint32_t state;
    uint32_t index;     /**< The object's place in its block, from 0. */
    uint8_t commonByte; /**< Byte 3 of the block's head, the same in every record. */
    uint8_t headByte6;  /**< Byte 6 of the object's head. */
    uint8_t headByte11; /**< Byte 11 of the object's head. */
    uint8_t reserved1;
    IVS_TRACK_EXT ext; /**< From the last extension block that names objectId (version 2 only). */
    uint8_t reserved2[100];
} IVS_OBJECT_EX;

/** One object of a segment of type 0xA0, as it stands in the input. 24 bytes. */
typedef struct IVS_OBJECT_A0 {
    uint8_t byte0;
    uint8_t byte1;
    uint8_t reserved[2];
    uint16_t values[4];
    uint32_t words[3];
} IVS_OBJECT_A0;

/** The head of a segment of type 0xB0, repeated in each of its records. 32 bytes. */
typedef struct IVS_SEGMENT_B0_HEAD {
    uint8_t commonByte; /**< Byte 4 of the segment. */
    uint8_t objectCount;
    uint8_t reserved1[2];
    uint8_t commonData[20]; /**< Bytes 6 to 25 of the segment. */
    uint8_t reserved2[8];
} IVS_SEGMENT_B0_HEAD;

/** The attributes of a vehicle: colour from a block 0x80, positions from a block 0x81. */
typedef struct IVS_VEHICLE_ATTRIBUTE {
    uint8_t colorVailed; /**< Whether color holds a colour. */
    uint8_t reserved1[3];
    uint32_t color;
    uint8_t carModel;
    uint8_t reserved2;
    uint16_t carlogo;
    uint32_t carSeries;
    uint8_t safetyBelt;
    uint8_t sunVisor;
    uint8_t reserved3[2];
    uint16_t mainPosition[4];
    uint16_t coPosition[4];
} IVS_VEHICLE_ATTRIBUTE;

/** The attributes of a licence plate: its text from a block 0x82, colour and more from a block 0x83. */
typedef struct IVS_PLATE_ATTRIBUTE {
    uint8_t plateEncode;  /**< The character encoding of plateInfo. */
    uint8_t plateInfoLen; /**< Bytes of plateInfo that are used. */
    uint8_t reserved1[2];
    uint8_t plateInfo[255]; /**< Not terminated. */
    uint8_t reserved2;
    uint8_t colorVailed; /**< Whether color holds a colour. */
    uint8_t reserved3[3];
    uint32_t color;
    char strCompany[4]; /**< Not terminated. */
    uint16_t plateType;
    uint8_t reserved4[2];
} IVS_PLATE_ATTRIBUTE;

/** One object of a segment of type 0xB0: a vehicle or a licence plate. 2104 bytes. */
typedef struct IVS_OBJECT_B0 {
    IVS_SEGMENT_B0_HEAD segment;
    uint32_t value1;
    uint32_t value2;
    uint16_t values[4];
    uint8_t objectType; /**< TZ_IVS_OBJECT_TYPE. */
    uint8_t byte20;     /**< Byte 20 of the object's head. */
    uint8_t byte21;     /**< Byte 21 of the object's head. */
    uint8_t reserved1[5];
    uint8_t attributeValid;  /**< 1 when a block 0x80, 0x81 or 0x82 was stored. */
    uint8_t plateColorValid; /**< 1 when a block 0x83 was stored. */
    uint8_t reserved2[2];
    union {
        IVS_VEHICLE_ATTRIBUTE vehicle; /**< When objectType is TZ_IVS_OBJECT_VEHICLE. */
        IVS_PLATE_ATTRIBUTE plate;     /**< When objectType is TZ_IVS_OBJECT_PLATE. */
    } attribute;
    uint8_t reserved3[1768];
} IVS_OBJECT_B0;

#ifdef __cplusplus
}
#endif

#endif
