/* Tessaro: demultiplexes video-surveillance streams and recordings into whole, described frames.
 *
 * A stream handle takes a live byte stream in blocks of any size (TZ_CreateTessaro, TZ_ParseData,
 * TZ_GetOneFrame). A file handle indexes a recording on a thread of its own and reads any indexed frame again
 * (TZ_CreateFileParser, TZ_GetFrameByIndex). No initialisation is needed.
 *
 * Results. The creators return a handle from 1 to 1023, or 0 on failure. Every other function returns a
 * TZ_RESULT code; one that takes a handle gives TZ_ERR_INVALID_HANDLE for a free handle or one of the wrong
 * kind, and a required pointer that is null gives TZ_ERR_NULL_PARAM.
 *
 * Threads. Different handles may be used from different threads at once. Calls on one stream handle must come
 * from one thread at a time; a file handle may be used from any thread, also from inside its callbacks.
 *
 * Memory. The host frees nothing that the library returns, and the library never writes to a host's input.
 */
#ifndef TESSARO_TESSARO_H
#define TESSARO_TESSARO_H

#include <stdint.h>

#include "tessaro/export.h"
#include "tessaro/ivs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Codes ----------------------------------------------------------------------------------------------
 */

/** Result codes. TZ_ErrorToString gives their texts. */
enum TZ_RESULT {
    TZ_SUCCESS = 0,
    TZ_ERR_INVALID_HANDLE = 1,          /**< Not a handle, a free one, or one of the wrong kind. */
    TZ_ERR_FILE_TYPE_UNSUPPORTED = 2,   /**< The file is of a kind that cannot be read. */
    TZ_ERR_STREAM_TYPE_UNSUPPORTED = 3, /**< A file's format is not recognised, or cannot be indexed. */
    TZ_ERR_CREATE_THREAD = 4,           /**< The indexing thread could not be started. */
    TZ_ERR_CLOSE_THREAD = 5,            /**< The indexing thread could not be ended. */
    TZ_ERR_NULL_PARAM = 6,              /**< A null or out-of-range argument, or malformed input. */
    TZ_ERR_INDEX_OUT_OF_RANGE = 7,      /**< No index record has that number. */
    TZ_ERR_FILE_SIZE_ZERO = 8,          /**< The file is empty. */
    TZ_ERR_FILE_FORMAT = 9,             /**< The structure of a file or a metadata block is broken. */
    TZ_ERR_FILE_READ = 10,              /**< Bytes that should be in the file could not be read. */
    TZ_ERR_FILE_OPEN = 11,              /**< The file could not be opened. */
    TZ_ERR_BUFFER_OVERFLOW = 12,        /**< A frame outgrew TZ_MAX_FRAME_SIZE and was dropped. */
    TZ_ERR_OUT_OF_MEMORY = 13,          /**< An allocation failed. */
    TZ_ERR_LIST_EMPTY = 14,             /**< No frame is queued, or no frame has been indexed. */
    TZ_ERR_IVS_VERSION = 15,            /**< Unknown analytics version; see also TZ_ERR_NOT_RECOGNISED. */
    TZ_ERR_IVS_OBJECT_COUNT = 16,       /**< An analytics block announces too many objects. */
    TZ_ERR_IVS_PARSE_TYPE = 17,         /**< Unknown analytics parse type. */
    TZ_ERR_IVS_DATA = 18,               /**< Analytics data is too short or of an unknown kind. */

    /** From a stream handle: the format is not recognised yet. Go on feeding it. */
    TZ_ERR_NOT_RECOGNISED = TZ_ERR_IVS_VERSION,
    /** From TZ_GetFrameByIndex: no indexed frame has that offset. */
    TZ_FRAME_NOT_FOUND = -1
};

/** No frame is larger than this, in bytes. */
enum { TZ_MAX_FRAME_SIZE = 32 * 1024 * 1024 };

/** TZ_FRAME_INFO::frameType. */
enum TZ_FRAME_TYPE { TZ_FRAME_NONE = 0, TZ_FRAME_VIDEO = 1, TZ_FRAME_AUDIO = 2, TZ_FRAME_DATA = 3 };

/** TZ_FRAME_INFO::frameSubType. KVAV data frames also carry sub-types 7, 9 to 17 and ones of their own. */
enum TZ_FRAME_SUBTYPE {
    TZ_SUBTYPE_NONE = -1, /**< No picture type was found. */
    TZ_SUBTYPE_I = 0,     /**< Key frame. */
    TZ_SUBTYPE_P = 1,
    TZ_SUBTYPE_B = 2,
    TZ_SUBTYPE_TEXT = 4,         /**< Embedded text. */
    TZ_SUBTYPE_JPEG = 5,         /**< Embedded JPEG picture. */
    TZ_SUBTYPE_BMP = 6,          /**< Embedded BMP picture. */
    TZ_SUBTYPE_STILL = 8,        /**< Still picture. */
    TZ_SUBTYPE_I_VARIANT_1 = 18, /**< Key frame. */
    TZ_SUBTYPE_P_VARIANT = 19,
    TZ_SUBTYPE_I_VARIANT_2 = 20 /**< Key frame. */
};

/** TZ_FRAME_INFO::encodeType of a video frame. */
enum TZ_VIDEO_CODEC {
    TZ_ENCODE_NONE = 0, /**< Unknown, for frames of any type. */
    TZ_VIDEO_MPEG4 = 1,
    TZ_VIDEO_H264_ALT = 2, /**< H.264 as KVAV, AVI and other makers' streams label it. */
    TZ_VIDEO_JPEG = 3,     /**< JPEG and Motion JPEG. */
    TZ_VIDEO_H264 = 4,
    TZ_VIDEO_JPEG2000 = 6,
    TZ_VIDEO_MPEG2 = 9,
    TZ_VIDEO_SVAC = 11,
    TZ_VIDEO_H265 = 12,
    TZ_VIDEO_H263 = 35,
    TZ_VIDEO_MSMPEG4_V2 = 38,
    TZ_VIDEO_MSMPEG4_V3 = 39,
    TZ_VIDEO_WMV1 = 40,
    TZ_VIDEO_WMV2 = 41,
    TZ_VIDEO_RV10 = 42,
    TZ_VIDEO_RV20 = 43,
    TZ_VIDEO_RV30 = 44,
    TZ_VIDEO_RV40 = 45,
    TZ_VIDEO_SORENSON = 46,
    TZ_VIDEO_HIK_PRIVATE = 129,
    TZ_VIDEO_HKH4 = 130, /**< The ASF FourCC "HKH4". */
    TZ_VIDEO_N264 = 131  /**< The ASF FourCC "N264". */
};

/** TZ_FRAME_INFO::encodeType of an audio frame. Codes 9, 11 and 12 mean something else for video. */
enum TZ_AUDIO_CODEC {
    TZ_AUDIO_PCM8 = 7,
    TZ_AUDIO_WAVE_68 = 8, /**< The codec of WAVE format tag 68. */
    TZ_AUDIO_IMA_ADPCM = 9,
    TZ_AUDIO_G711U_WAVE = 10, /**< G.711 mu-law as WAVE format tag 7 labels it. */
    TZ_AUDIO_G721 = 11,
    TZ_AUDIO_WAVE_12 = 12, /**< The codec of WAVE format tag 12. */
    TZ_AUDIO_ADPCM = 13,
    TZ_AUDIO_G711A = 14,
    TZ_AUDIO_AMR = 15,
    TZ_AUDIO_PCM16 = 16,
    TZ_AUDIO_G711U = 22,
    TZ_AUDIO_G723 = 25,
    TZ_AUDIO_AAC = 26,
    TZ_AUDIO_MP2 = 31,
    TZ_AUDIO_MP3 = 33,
    TZ_AUDIO_G722 = 34,
    TZ_AUDIO_AC3 = 49
};

/** TZ_FRAME_INFO::valid. A stream handle reports every status; a file handle indexes only 0, 4 and 8. */
enum TZ_FRAME_STATUS {
    TZ_STATUS_OK = 0,              /**< A whole frame that passed every check. */
    TZ_STATUS_BAD_FRAME = 2,       /**< Bad header, or no frame start follows; covers the bytes skipped. */
    TZ_STATUS_HEADER_CHECKSUM = 3, /**< Reserved: a wrong header checksum is reported as a bad frame. */
    TZ_STATUS_BODY_CHECK = 4,      /**< Bad payload checksum, untyped AVI picture, encoded Matroska frame. */
    TZ_STATUS_STRAY_TRAILER = 5,   /**< A frame trailer stood where a frame should begin. */
    TZ_STATUS_UNKNOWN_KIND = 6,    /**< A container holds a frame of an unknown kind. */
    TZ_STATUS_FRAMES_LOST = 7,     /**< No payload: marks a gap in the sequence numbers. */
    TZ_STATUS_BAD_PICTURE = 8,     /**< The embedded picture failed its check. */
    TZ_STATUS_BAD_ES = 9,          /**< The elementary stream failed to parse. */
    TZ_STATUS_INCOMPLETE = 11,     /**< Header and trailer lengths differ, or a field lacks its partner. */
    TZ_STATUS_NEEDS_ES = 12        /**< Codec details must still be taken from the elementary stream. */
};

/** TZ_FRAME_INFO::pictureStructure. */
enum TZ_PICTURE_STRUCTURE {
    TZ_PICTURE_UNKNOWN = 0,
    TZ_PICTURE_TOP_FIELD = 1,
    TZ_PICTURE_BOTTOM_FIELD = 2,
    TZ_PICTURE_FRAME = 3
};

/** TZ_FRAME_INFO::deinterlace is 0, 1 or 2 as the container states it, and this when it says nothing. */
enum { TZ_DEINTERLACE_DEFAULT = 2 };

/** TZ_FRAME_INFO::encryptType and the key type of TZ_StreamEncryptKey and TZ_FileEncryptKey. */
enum TZ_ENCRYPT_TYPE { TZ_ENCRYPT_NONE = 0, TZ_ENCRYPT_AES = 1 };

/** Formats. TZ_GetParseType tells which of them can be parsed live and which as a file. */
enum TZ_STREAM_TYPE {
    TZ_STREAM_UNKNOWN = 0,   /**< Not recognised yet; as an argument: detect the format. */
    TZ_STREAM_MPEG4_ALT = 1, /**< Same as TZ_STREAM_MPEG4. */
    TZ_STREAM_KVPT = 3,      /**< KVPT, NEW, HB and AUDIO label the frames of TZ_STREAM_KVOLD. */
    TZ_STREAM_NEW = 4,
    TZ_STREAM_HB = 5,
    TZ_STREAM_AUDIO = 6,
    TZ_STREAM_PS = 7,   /**< MPEG-2 program stream. */
    TZ_STREAM_KVAV = 8, /**< The KVAV frame container. */
    TZ_STREAM_ASF = 9,
    TZ_STREAM_RESERVED_10 = 10,
    TZ_STREAM_RAW = 11, /**< A name only. */
    TZ_STREAM_TS = 12,  /**< MPEG-2 transport stream. */
    TZ_STREAM_SVC = 13, /**< Labels KVAV frames with scalable coding. */
    TZ_STREAM_AVI = 14,
    TZ_STREAM_MP4 = 15, /**< MP4 and QuickTime. */
    TZ_STREAM_CGI = 16, /**< A name only. */
    TZ_STREAM_WAV = 17,
    TZ_STREAM_FLV = 18,
    TZ_STREAM_MKV = 19,
    TZ_STREAM_RTP = 20,   /**< A name only. */
    TZ_STREAM_MPEG4 = 21, /**< Raw MPEG-4 Visual. */
    TZ_STREAM_H264 = 22,  /**< Raw H.264. */
    TZ_STREAM_H265 = 23,  /**< Raw H.265. */
    TZ_STREAM_RESERVED_24 = 24,
    TZ_STREAM_MPEG2 = 25, /**< Raw MPEG-2 video. */
    TZ_STREAM_SVAC = 26,  /**< Raw SVAC. */
    TZ_STREAM_RESERVED_27 = 27,
    TZ_STREAM_VOB = 28,
    TZ_STREAM_H263 = 29, /**< Raw H.263, which no parser reads. */
    TZ_STREAM_RM = 30,   /**< RealMedia. */
    TZ_STREAM_KVPS = 31, /**< The KVPS variant of the program stream. */
    TZ_STREAM_HENGYI = 129,
    TZ_STREAM_HUANGHE = 130,
    TZ_STREAM_LANGCHI = 131,
    TZ_STREAM_TDWY = 132,
    TZ_STREAM_DALI = 133,
    TZ_STREAM_LVFF = 134,
    TZ_STREAM_H3C = 135,
    TZ_STREAM_FENGDA = 136, /**< A name only. */
    TZ_STREAM_MDVRX = 137,
    TZ_STREAM_PU8000 = 138,
    TZ_STREAM_DVR = 139,
    TZ_STREAM_IFV = 140,
    TZ_STREAM_264DV = 141, /**< A name only. */
    TZ_STREAM_ZWSJ = 142,
    TZ_STREAM_SANLI = 143,
    TZ_STREAM_HIK_PRIVATE = 144,
    TZ_STREAM_HIK_PS = 145,
    TZ_STREAM_STAR = 146,
    TZ_STREAM_LIYUAN = 147,
    TZ_STREAM_KVOLD = 194 /**< The older stream family: KVPT, NEW and HB. */
};

/** Bits of the answer of TZ_GetParseType. */
enum TZ_PARSE_TYPE { TZ_PARSE_STREAM = 1, TZ_PARSE_FILE = 2 };

/** Bits of an index filter. Pictures of other sub-types than I, P and B match only TZ_FILTER_ALL. */
enum TZ_FRAME_FILTER {
    TZ_FILTER_ALL = -1,
    TZ_FILTER_VIDEO_I = 1,
    TZ_FILTER_VIDEO_P = 2,
    TZ_FILTER_VIDEO_B = 4,
    TZ_FILTER_AUDIO = 8,
    TZ_FILTER_DATA = 16
};

/** The parameter type of TZ_SetParam and TZ_GetParam. */
enum { TZ_PARAM_RTP = 0 };

/* ---- Records --------------------------------------------------------------------------------------------
 */

/** One frame. Fields that its format does not state are 0. The record owns nothing that it points to; the
 *  function that hands it out says how long its pointers stay valid. 256 bytes with 4-byte pointers. */
typedef struct TZ_FRAME_INFO {
    int32_t frameType;    /**< TZ_FRAME_TYPE. */
    int32_t frameSubType; /**< TZ_FRAME_SUBTYPE. */
    int32_t encodeType;   /**< TZ_VIDEO_CODEC or TZ_AUDIO_CODEC, by frameType. */
    int32_t streamType;   /**< TZ_STREAM_TYPE. */

    const uint8_t* frameBody; /**< The payload: what a decoder takes. */
    int32_t frameBodyLen;
    const uint8_t* frameData; /**< The whole frame, headers included. */
    int32_t frameDataLen;

    /* The wall clock; all 0 when the format carries none. */
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t millisecond;

    int32_t timeStamp; /**< Relative time in milliseconds. */
    int32_t frameSeq;  /**< Running number, counted separately for video, audio and data. */

    int32_t frameRate; /**< Frames per second; 25 when the stream does not tell. */
    int32_t width;
    int32_t height;
    int32_t deinterlace; /**< See TZ_DEINTERLACE_DEFAULT. */
    int32_t mediaFlag;   /**< The container's own codec flavour. */

    int32_t samplesPerSec;
    int32_t bitsPerSample;
    int32_t channels;

    int32_t valid; /**< TZ_FRAME_STATUS; 0 is a whole frame. */

    /* From here on: KVAV extensions unless stated. A group is present when its marker is not 0. */

    uint32_t fogFlag; /**< Marker: fog removal. */
    int32_t fogThMode;
    int32_t fogThIntension;
    int32_t fogAirLightMode;
    int32_t fogAirLightIntension;

    uint8_t svcAllLevels; /**< Marker: levels of scalable coding. */
    uint8_t svcLevelOrder;

    uint16_t tpCompanyType; /**< Marker: origin of a transparent stream. */
    uint16_t tpStreamHeaderLen;

    uint8_t maTotalChannels; /**< Marker: channels of a multi-channel stream. */
    uint8_t maCurChannel;

    uint32_t encryptType; /**< Marker: TZ_ENCRYPT_TYPE as stored; stays set after decryption. */
    int32_t encryptLen;   /**< Length of the encrypted part. */

    uint8_t customChangeType; /**< Marker: custom change. */
    uint8_t customChangeLen;
    uint8_t customChangeValue;
    uint8_t reserved1;

    uint16_t rateValue;       /**< Numerator of the exact frame rate. */
    uint16_t rateDenominator; /**< Marker. */

    uint16_t nSlice; /**< Marker, with mSlice: columns of the picture-block grid. */
    uint16_t mSlice; /**< Rows. */
    uint16_t sliceWidth;
    uint16_t sliceHeight;
    uint16_t blockTableOffset; /**< From frameData. */
    uint16_t blockTableLen;    /**< 16 bytes a block. */

    uint8_t fisheyeGain;
    uint8_t fisheyeDenoiseLevel;
    uint8_t fisheyeInstallStyle; /**< Marker: mounting of a fisheye camera. */
    uint8_t fisheyeCorrectMode;
    uint16_t fisheyeCircleX;
    uint16_t fisheyeCircleY;
    uint16_t fisheyeRadius;

    uint8_t encryptOffset; /**< Where in the body the encrypted part begins. */
    uint8_t reserved2;

    int32_t pictureStructure; /**< TZ_PICTURE_STRUCTURE, for H.264 and MPEG-2 video. */

    uint8_t ratioWidth; /**< Marker, with ratioHeight: display aspect ratio. */
    uint8_t ratioHeight;
    uint8_t ratioEncodeWidth;
    uint8_t ratioEncodeHeight;

    uint32_t signatureSampleLen; /**< Marker: length that the digital signature covers. */
    uint16_t signatureEncDecLen;
    uint8_t signatureDigestAlgorithm;
    uint8_t signatureEncryptAlgorithm;
    const uint8_t* signatureEncDecData; /**< signatureEncDecLen bytes; valid as long as frameData. */

    uint8_t rotationAngle; /**< Marker: rotation code. */

    uint8_t extB0DataLen;
    uint16_t extB0Value;
    const uint8_t* extB0Data; /**< extB0DataLen bytes; valid as long as frameData. */

    int32_t audioExtRate; /**< A second audio rate, from KVAV, transport streams and the Hik formats. */

    const uint8_t* codecExtraData; /**< Codec data of RealAudio, and of ASF video on a re-read; or null. */
    uint32_t codecExtraLen;

    uint8_t hikPsByte; /**< Hik PS: the number of B frames after each P frame. */

    uint8_t extB1TextLen;
    uint8_t reserved3[2];
    const char* extB1Text; /**< extB1TextLen characters, not terminated; valid as long as frameData. */

    int32_t extB2SeqOffset; /**< frameSeq minus the value of extension 0xB2. */
    uint8_t reserved4[32];
} TZ_FRAME_INFO;

/** Where an indexed frame lies in its file. */
typedef struct FRAME_POS_INFO {
    int64_t bodyOffset;  /**< File offset of the payload. */
    int64_t frameOffset; /**< File offset of the frame's first byte; the key of TZ_GetFrameByIndex. */
    uint8_t reserved[64];
} FRAME_POS_INFO;

/** One record of a file's index. Its pointers are stale: TZ_GetFrameByIndex supplies usable ones. */
typedef struct FILE_INDEX_INFO {
    FRAME_POS_INFO position;
    TZ_FRAME_INFO frame;
} FILE_INDEX_INFO;

/** The summary of a file. Only MP4 files have one. */
typedef struct MEDIA_FILE_INFO {
    uint32_t fileLength;   /**< Bytes; the low 32 bits. */
    uint32_t createTime;   /**< Seconds since 1904-01-01. */
    uint32_t fileDuration; /**< Seconds. */
    uint32_t frameCount;   /**< videoCount + audioCount: the records of a pass over an undamaged file. */
    uint32_t videoCount;
    uint32_t audioCount;    /**< Frames; one of uncompressed or G.711 sound holds many samples. */
    uint32_t keyFrameCount; /**< 0 when not counted. */
    uint32_t maxFrameSize;  /**< Bytes. */
    uint8_t reserved[96];
} MEDIA_FILE_INFO;

/** The block of parameter type TZ_PARAM_RTP. */
typedef struct TZ_RTP_PARAM {
    uint32_t reserved;
    uint32_t encodeType;
    uint32_t payloadType;
    uint32_t audioSampleRate;
    uint32_t audioChannels;
    uint32_t channelCount;
    uint32_t channelId;
    uint32_t discardFlag;
} TZ_RTP_PARAM;

/* ---- Streams --------------------------------------------------------------------------------------------
 */

/** Creates a stream handle that detects the format. bufferSize has no effect: the buffers grow as needed. */
TZ_C_API int32_t TZ_CALL TZ_CreateTessaro(uint32_t bufferSize);

/** Creates a stream handle for a known TZ_STREAM_TYPE; TZ_STREAM_UNKNOWN detects. */
TZ_C_API int32_t TZ_CALL TZ_CreateTessaroEx(int32_t streamType, uint32_t bufferSize);

/** Parses the next block of the stream and queues the frames that it completes. Frames still queued from the
 *  call before are dropped. Each queued frame holds sizeof(TZ_FRAME_INFO) bytes, and under 1 % more, beside
 *  the handle's buffers of at most 256 KiB and four times the largest frame; a frame and each stretch of
 *  damage are one record, so a large block of tiny frames holds many times its size.
 *
 *  TZ_ERR_NOT_RECOGNISED while the format is unknown: detection needs at least 4096 bytes, and up to 1 MiB is
 *  kept meanwhile. Beyond that only the last 4 bytes are kept and what came before is lost, so a stream named
 *  after more than 1 MiB begins on a later frame: a raw H.264 stream whose key frame is larger begins on
 *  the P frames behind it. TZ_ERR_BUFFER_OVERFLOW when a frame grew too large and was dropped.
 *  TZ_ERR_OUT_OF_MEMORY when memory ran out or data is null. Parsing can go on after any of them, and frames
 *  queued before the failure can be fetched. */
TZ_C_API int32_t TZ_CALL TZ_ParseData(int32_t handle, const uint8_t* data, uint32_t length);

/** Takes the oldest queued frame; TZ_ERR_LIST_EMPTY when there is none. The frame may point into the block
 *  last given to TZ_ParseData, so its pointers are valid while the host leaves that block alone, and until
 *  the next TZ_ParseData, TZ_ClearBuffer or TZ_Destroy on the handle. */
TZ_C_API int32_t TZ_CALL TZ_GetOneFrame(int32_t handle, TZ_FRAME_INFO* frame);

/** Shows the input that is kept for the next call. It is read-only and valid until the next TZ_ParseData,
 *  TZ_ClearBuffer or TZ_Destroy on the handle. */
TZ_C_API int32_t TZ_CALL TZ_GetRemainData(int32_t handle, uint8_t** data, uint32_t* length);

/** At the end of a program stream, queues the frames that the parser still holds. A VOB queues those of
 *  its last pack, but its last picture never comes; other formats queue nothing. Frames queued already stay
 *  valid. TZ_ERR_NOT_RECOGNISED when no stream parser is at work. */
TZ_C_API int32_t TZ_CALL TZ_FlushBuffer(int32_t handle);

/** Drops the queued frames and the kept input. The format, the key and what is known of the stream stay. */
TZ_C_API int32_t TZ_CALL TZ_ClearBuffer(int32_t handle);

/** Gives the TZ_STREAM_TYPE: TZ_STREAM_UNKNOWN while it is not recognised, and for a bad handle. */
TZ_C_API int32_t TZ_CALL TZ_GetStreamType(int32_t handle, int32_t* streamType);

/** Sets the key for encrypted KVAV frames from the next TZ_ParseData on: TZ_ENCRYPT_AES with 16, 24 or 32
 *  bytes, which are copied. Without a usable key, frames are handed out as they are stored. */
TZ_C_API int32_t TZ_CALL TZ_StreamEncryptKey(int32_t handle, int32_t keyType, const void* key,
                                             uint32_t length);

/** Offers a TZ_RTP_PARAM to the stream's parser; no format takes these parameters at present. Other parameter
 *  types than TZ_PARAM_RTP are ignored. TZ_ERR_NULL_PARAM when size is less than the block's. */
TZ_C_API int32_t TZ_CALL TZ_SetParam(int32_t handle, int32_t paramType, void* param, uint32_t size);

/** Reads a TZ_RTP_PARAM back (all 0 at present). *size holds the room at param and receives the bytes
 *  written, 0 for other parameter types. TZ_ERR_NULL_PARAM when the room is too small. */
TZ_C_API int32_t TZ_CALL TZ_GetParam(int32_t handle, int32_t paramType, void* param, uint32_t* size);

/* ---- Files ----------------------------------------------------------------------------------------------
 */

/** Receives each frame as it is indexed, and at the end null records with progress 100; TZ_GetLastError then
 *  has the result of the pass. It runs on the handle's own thread, possibly before the creator has returned.
 *  fileParser identifies the parser and is not a handle. The records and their bytes are valid during the
 *  call. A negative result makes MP4 and IFV files index the rest without loading frame bytes. */
typedef int32_t(TZ_CALL* TZ_IndexCallBack)(void* fileParser, TZ_FRAME_INFO* frame, FRAME_POS_INFO* position,
                                           int32_t progress, void* user);

/** Receives the summary of an MP4 file, on the handle's own thread. info is valid during the call. */
typedef int32_t(TZ_CALL* TZ_FileInfoCallBack)(void* fileParser, MEDIA_FILE_INFO* info, void* user);

/** Opens a local path or "nmb://user:password@host:port/file", detects the format and starts indexing. The
 *  callback may be null. 0 when the file does not open or is of no format that can be indexed. */
TZ_C_API int32_t TZ_CALL TZ_CreateFileParser(const char* path, TZ_IndexCallBack callback, void* user);

/** As TZ_CreateFileParser, for a known TZ_STREAM_TYPE; TZ_STREAM_UNKNOWN detects. */
TZ_C_API int32_t TZ_CALL TZ_CreateFileParserEx(int32_t streamType, const char* path,
                                               TZ_IndexCallBack callback, void* user);

/** As TZ_CreateFileParserEx, with a callback for the file's summary. */
TZ_C_API int32_t TZ_CALL TZ_CreateFileParserEx1(int32_t streamType, const char* path,
                                                TZ_IndexCallBack callback, TZ_FileInfoCallBack infoCallback,
                                                void* user);

/** As TZ_CreateFileParser, indexing only the length bytes from offset begin; the whole file when either is
 *  negative. The format is detected at the file's start, and offsets count from there. A slice of an MP4,
 *  Matroska, ASF or IFV file indexes nothing, and TZ_GetLastError then gives TZ_ERR_FILE_TYPE_UNSUPPORTED. */
TZ_C_API int32_t TZ_CALL TZ_CreateSliceParser(const char* path, TZ_IndexCallBack callback, void* user,
                                              int64_t begin, int64_t length);

/** Gives the progress of indexing in percent. At 100 the index is complete and its result is stored. */
TZ_C_API int32_t TZ_CALL TZ_GetProcess(int32_t handle, uint32_t* percent);

/** Counts the frames indexed so far that match a TZ_FRAME_FILTER. */
TZ_C_API int32_t TZ_CALL TZ_GetIndexCount(int32_t handle, int32_t filter, int32_t* count);

/** Copies index record n, counted from 0, to the outputs that are not null. The frame's pointers are stale.
 *  TZ_ERR_LIST_EMPTY before the first record, TZ_ERR_INDEX_OUT_OF_RANGE for any other n without one. */
TZ_C_API int32_t TZ_CALL TZ_GetOneIndex(int32_t handle, int32_t n, FRAME_POS_INFO* position,
                                        TZ_FRAME_INFO* frame);

/** Copies the first max records that match a TZ_FRAME_FILTER to the arrays that are not null, and gives
 *  their number. The frames' pointers are stale. */
TZ_C_API int32_t TZ_CALL TZ_GetAllIndex(int32_t handle, int32_t filter, FRAME_POS_INFO* positions,
                                        TZ_FRAME_INFO* frames, int32_t max, int32_t* count);

/** Reads the frame at position->frameOffset again. Each of its pointers is null or valid until the next
 *  TZ_GetFrameByIndex on the handle, from whichever thread, or TZ_Destroy. TZ_FRAME_NOT_FOUND when no indexed
 *  frame begins there; another failure, as a rule TZ_ERR_FILE_READ, when its bytes cannot be had. */
TZ_C_API int32_t TZ_CALL TZ_GetFrameByIndex(int32_t handle, FRAME_POS_INFO* position, TZ_FRAME_INFO* frame);

/** Sets the key with which every later TZ_GetFrameByIndex decrypts KVAV frames; see TZ_StreamEncryptKey. */
TZ_C_API int32_t TZ_CALL TZ_FileEncryptKey(int32_t handle, int32_t keyType, const void* key, uint32_t length);

/* ---- Analytics metadata -------------------------------------------------------------------------------
 */

/** Receives one array of analytics records: byteCount bytes of the TZ_IVS_RECORD_TYPE recordType (see
 *  tessaro/ivs.h), or null and 0 when the block or segment holds no objects. The array is valid during the
 *  call only; the host may change it meanwhile. The result is not examined. */
typedef int32_t(TZ_CALL* TZ_IVSCallBack)(int32_t recordType, void* records, int32_t byteCount, void* user);

/** Decodes a block of analytics metadata of the given TZ_IVS_PARSE_TYPE and hands its records to the
 *  callback, on the calling thread and before the return: once for a track block, once for each segment of a
 *  segment block, in order. Nothing is kept between calls, so any thread may call at any time.
 *
 *  TZ_ERR_NULL_PARAM for null data, a length of 0 or a null callback. TZ_ERR_IVS_PARSE_TYPE for an unknown
 *  parse type. TZ_ERR_IVS_VERSION for a track block of another version than 1 (TZ_IVS_PARSE_TRACK) or 1 and
 *  2 (TZ_IVS_PARSE_TRACK_EX). TZ_ERR_IVS_OBJECT_COUNT for a TZ_IVS_PARSE_TRACK_EX block of more than 200
 *  objects. TZ_ERR_IVS_DATA when the data ends before what a head announces, and for a segment of an
 *  unknown type or of length 0. TZ_ERR_OUT_OF_MEMORY when the records cannot be allocated. A block that fails
 *  reaches the callback with nothing; in a segment block the segments before the failing one have been
 *  delivered. A broken attribute block of a vehicle or plate ends that object's attributes only. */
TZ_C_API int32_t TZ_CALL TZ_ParseIVS(const uint8_t* data, uint32_t length, int32_t parseType,
                                     TZ_IVSCallBack callback, void* user);

/* ---- Any handle, and the library ------------------------------------------------------------------------
 */

/** Gives a handle up; calls in progress on other threads finish first. A file handle stops indexing, and no
 *  callback runs after the return. Do not call it from one of the handle's own callbacks. */
TZ_C_API int32_t TZ_CALL TZ_Destroy(int32_t handle);

/** Returns the handle's last failure, or the result of a file handle's finished pass. */
TZ_C_API int32_t TZ_CALL TZ_GetLastError(int32_t handle);

/** Gives the English text of a result code. It is static. */
TZ_C_API int32_t TZ_CALL TZ_ErrorToString(int32_t code, const char** text);

/** Gives the TZ_PARSE_TYPE bits of a TZ_STREAM_TYPE; 0 for an unknown one. */
TZ_C_API int32_t TZ_CALL TZ_GetParseType(int32_t streamType, int32_t* parseType);

/** Optional: names another module than the library itself in whose directory the remote-storage adapter is
 *  looked for. info is null, which changes nothing, or points to two pointer-sized words of which the second
 *  names the module: by what the system's loader handed out for it (an HMODULE on Windows, a result of dlopen
 *  elsewhere) or by any address inside its code or data; null names the host's executable. The module must
 *  still be loaded when a remote file is opened. TZ_ERR_NULL_PARAM when the word names no loaded module; the
 *  module named before then stays. */
TZ_C_API int32_t TZ_CALL TZ_LoadLibrary(void* info);

/** The counterpart of TZ_LoadLibrary. There is nothing to release. */
TZ_C_API int32_t TZ_CALL TZ_ReleaseLibrary(void);

#ifdef __cplusplus
}
#endif

#endif
