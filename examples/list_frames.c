/* Lists the frames of a recording, one a line, and sums them up.
 *
 * A format that can be indexed goes through a file handle; any other is fed to a stream handle, from a
 * regular file only. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <tessaro/tessaro.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

static int IsTerminal(FILE* stream)
{
    return _isatty(_fileno(stream));
}

static void Pause(void)
{
    Sleep(20);
}
#else
#include <time.h>
#include <unistd.h>

static int IsTerminal(FILE* stream)
{
    return isatty(fileno(stream));
}

static void Pause(void)
{
    /* In nanoseconds: 20 * 1000 * 1000 is 20 ms, the same pause as Sleep(20) on Windows. */
    const struct timespec pause = {0, 20 * 1000 * 1000};
    nanosleep(&pause, NULL);
}
#endif

/* Totals that ListFrame adds to, so they have to start at zero. Frames of other kinds count in
   frames alone, so video and audio may sum to less than frames. */
typedef struct Summary {
    long frames;
    long video;
    long audio;
    long damaged;
    long long bytes;
} Summary;

/* Only video goes on to the second switch, since the subtype is read for video frames alone. An
   unlisted subtype still gives "video". */
static const char* KindOf(const TZ_FRAME_INFO* frame)
{
    switch (frame->frameType) {
        case TZ_FRAME_VIDEO: break;
        case TZ_FRAME_AUDIO: return "audio";
        case TZ_FRAME_DATA: return "data";
        default: return "other";
    }
    switch (frame->frameSubType) {
        case TZ_SUBTYPE_I:
        case TZ_SUBTYPE_I_VARIANT_1:
        case TZ_SUBTYPE_I_VARIANT_2: return "video I";
        case TZ_SUBTYPE_P:
        case TZ_SUBTYPE_P_VARIANT: return "video P";
        case TZ_SUBTYPE_B: return "video B";
        default: return "video";
    }
}

typedef struct CodecName {
    int32_t code;
    const char* name;
} CodecName;

/* Some codes mean one codec in a video frame and another in an audio frame. */
static const CodecName kVideoCodecs[] = {
    {TZ_VIDEO_MPEG4, "MPEG-4"},
    {TZ_VIDEO_H264_ALT, "H.264"},
    {TZ_VIDEO_JPEG, "JPEG"},
    {TZ_VIDEO_H264, "H.264"},
    {TZ_VIDEO_JPEG2000, "JPEG 2000"},
    {TZ_VIDEO_MPEG2, "MPEG-2"},
    {TZ_VIDEO_SVAC, "SVAC"},
    {TZ_VIDEO_H265, "H.265"},
    {TZ_VIDEO_H263, "H.263"},
    {TZ_VIDEO_MSMPEG4_V2, "MS-MPEG4v2"},
    {TZ_VIDEO_MSMPEG4_V3, "MS-MPEG4v3"},
    {TZ_VIDEO_WMV1, "WMV1"},
    {TZ_VIDEO_WMV2, "WMV2"},
    {TZ_VIDEO_RV10, "RealVideo 1"},
    {TZ_VIDEO_RV20, "RealVideo 2"},
    {TZ_VIDEO_RV30, "RealVideo 3"},
    {TZ_VIDEO_RV40, "RealVideo 4"},
    {TZ_VIDEO_SORENSON, "Sorenson"},
    {TZ_VIDEO_HIK_PRIVATE, "Hik private"},
    {TZ_VIDEO_HKH4, "HKH4"},
    {TZ_VIDEO_N264, "N264"},
};

static const CodecName kAudioCodecs[] = {
    {TZ_AUDIO_PCM8, "PCM 8-bit"},
    {TZ_AUDIO_IMA_ADPCM, "IMA ADPCM"},
    {TZ_AUDIO_G711U_WAVE, "G.711 mu-law"},
    {TZ_AUDIO_G721, "G.721"},
    {TZ_AUDIO_ADPCM, "ADPCM"},
    {TZ_AUDIO_G711A, "G.711 A-law"},
    {TZ_AUDIO_AMR, "AMR"},
    {TZ_AUDIO_PCM16, "PCM 16-bit"},
    {TZ_AUDIO_G711U, "G.711 mu-law"},
    {TZ_AUDIO_G723, "G.723"},
    {TZ_AUDIO_AAC, "AAC"},
    {TZ_AUDIO_MP2, "MP2"},
    {TZ_AUDIO_MP3, "MP3"},
    {TZ_AUDIO_G722, "G.722"},
    {TZ_AUDIO_AC3, "AC-3"},
};

/* The codec's name, or its number when it has none here. */
static const char* CodecOf(const TZ_FRAME_INFO* frame, char number[16])
{
    /* A frame that is neither video nor audio keeps the count at 0, so the search is skipped and
       its number is shown. */
    const CodecName* names = NULL;
    size_t count = 0;
    if (frame->frameType == TZ_FRAME_VIDEO) {
        names = kVideoCodecs;
        count = sizeof kVideoCodecs / sizeof *kVideoCodecs;
    } else if (frame->frameType == TZ_FRAME_AUDIO) {
        names = kAudioCodecs;
        count = sizeof kAudioCodecs / sizeof *kAudioCodecs;
    }
    for (size_t n = 0; n < count; ++n) {
        if (names[n].code == frame->encodeType) {
            return names[n].name;
        }
    }
    /* Written into the caller's buffer, so the result lives no longer than that buffer, whereas a
       name from the tables is static. snprintf keeps at most 15 characters and the terminator. */
    snprintf(number, 16, "codec %d", frame->encodeType);
    return number;
}

static void ListFrame(const TZ_FRAME_INFO* frame, Summary* summary)
{
    char number[16];
    /* The count is raised before it is printed, so the first row is number 1. */
    printf("%5ld  %-7s  %-12s %8d bytes %8d ms", ++summary->frames, KindOf(frame), CodecOf(frame, number),
           frame->frameBodyLen, frame->timeStamp);
    if (frame->frameType == TZ_FRAME_VIDEO) {
        printf("  %dx%d at %d fps", frame->width, frame->height, frame->frameRate);
        ++summary->video;
    } else if (frame->frameType == TZ_FRAME_AUDIO) {
        printf("  %d Hz, %d ch", frame->samplesPerSec, frame->channels);
        ++summary->audio;
    }
    /* A damaged frame has already been counted under its kind, and its bytes are added below like
       those of the others. */
    if (frame->valid != TZ_STATUS_OK) {
        printf("  damaged (status %d)", frame->valid);
        ++summary->damaged;
    }
    putchar('\n');
    summary->bytes += frame->frameBodyLen;
}

/* Polls until the index reaches 100 percent or the query fails. It does not tell the two apart;
   ListIndex asks for the error afterwards. */
static void WaitForIndex(int32_t handle)
{
    /* The progress goes to stderr, apart from the list on stdout, and is left out when stderr is
       redirected, so that no carriage returns end up in a log. */
    const int onTerminal = IsTerminal(stderr);
    uint32_t percent = 0;
    while (TZ_GetProcess(handle, &percent) == TZ_SUCCESS && percent < 100) {
        if (onTerminal) {
            fprintf(stderr, "\rindexing %2u%%", percent);
        }
        Pause();
    }
    if (onTerminal) {
        /* Twelve blanks cover "indexing 99%", the longest text the loop prints, and the second
           return leaves the cursor at the start of the line. */
        fprintf(stderr, "\r            \r");
    }
}

static int32_t ListIndex(int32_t handle, Summary* summary)
{
    /* Has to finish first: the loop below stops at the first entry it cannot get, so a list begun
       earlier could end short. */
    WaitForIndex(handle);
    /* Taken before the loop, which ends through a failing call that might replace the error of the
       indexing itself. */
    const int32_t result = TZ_GetLastError(handle);
    TZ_FRAME_INFO frame;
    /* The number of entries is not asked for; the first failing index ends the list. Frames
       indexed before an error are still listed. */
    for (int32_t n = 0; TZ_GetOneIndex(handle, n, NULL, &frame) == TZ_SUCCESS; ++n) {
        ListFrame(&frame, summary);
    }
    return result;
}

/* Empties the handle's queue. ListStream calls it after each block and once more after the flush. */
static void ListQueued(int32_t handle, Summary* summary)
{
    TZ_FRAME_INFO frame;
    while (TZ_GetOneFrame(handle, &frame) == TZ_SUCCESS) {
        ListFrame(&frame, summary);
    }
}

static int32_t ListStream(int32_t handle, FILE* file, Summary* summary)
{
    /* Static, to keep 64 KB off the stack; two calls at once would therefore share the block. */
    static uint8_t block[64 * 1024];
    int32_t failure = TZ_SUCCESS;
    for (size_t size; (size = fread(block, 1, sizeof block, file)) > 0;) {
        const int32_t result = TZ_ParseData(handle, block, (uint32_t)size);
        /* An unrecognised block is not kept as a failure, because later data may still settle the
           format. Other errors are remembered, the latest one winning, and reading goes on. */
        if (result != TZ_SUCCESS && result != TZ_ERR_NOT_RECOGNISED) {
            failure = result;
        }
        ListQueued(handle, summary);
    }
    /* The end of the file is known only here, so frames held back until more data came can now be
       queued; hence the second ListQueued. */
    const int32_t flushed = TZ_FlushBuffer(handle);
    ListQueued(handle, summary);
    /* fread returns 0 at the end of the file and on an error alike, so ferror tells them apart. A
       read error outranks a parse failure, and that outranks the result of the flush. */
    return ferror(file) ? TZ_ERR_FILE_READ : failure != TZ_SUCCESS ? failure : flushed;
}

/* What the path names, when it is not a regular file. */
static const char* NotARegularFile(const struct stat* status)
{
    if (S_ISREG(status->st_mode)) {
        return NULL;
    }
    if (S_ISDIR(status->st_mode)) {
        return "a directory";
    }
    if (S_ISCHR(status->st_mode)) {
        return "a character device";
    }
    if (S_ISBLK(status->st_mode)) {
        return "a block device";
    }
    if (S_ISFIFO(status->st_mode)) {
        return "a FIFO";
    }
    /* A socket, for one, ends up here. */
    return "not a regular file";
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: list_frames FILE\n");
        return EXIT_FAILURE;
    }
    const char* const path = argv[1];
    /* A remote address is not opened here, and its password is not to be shown. */
    const char* const shown = strncmp(path, "nmb://", 6) == 0 ? "nmb://..." : path;
    struct stat status;
    /* Runs before a handle is created, so a path that does not exist ends with the system's own
       message. The status is used again if the path cannot be indexed. */
    if (stat(path, &status) != 0) {
        fprintf(stderr, "%s: %s\n", shown, strerror(errno));
        return EXIT_FAILURE;
    }

    Summary summary = {0};
    int32_t result;
    /* A handle of 0 is the sign to try the path as a stream. */
    int32_t handle = TZ_CreateFileParser(path, NULL, NULL);
    if (handle != 0) {
        result = ListIndex(handle, &summary);
    } else {
        /* A device or a FIFO may never end, and a directory holds no bytes to read. */
        const char* const kind = NotARegularFile(&status);
        /* Tested before fopen, because opening a FIFO for reading blocks until a writer appears. */
        if (kind) {
            fprintf(stderr, "%s: is %s, and only a regular file can be read as a stream\n", path, kind);
            return EXIT_FAILURE;
        }
        FILE* const file = fopen(path, "rb");
        if (!file) {
            fprintf(stderr, "%s: %s\n", path, strerror(errno));
            return EXIT_FAILURE;
        }
        handle = TZ_CreateTessaro(0);
        result = ListStream(handle, file, &summary);
        fclose(file);
    }
    /* Serves the handle of either branch. The result was fetched before this, as the handle cannot
       be asked afterwards. */
    TZ_Destroy(handle);

    /* Ends without the line of totals, unlike the other errors, which print it first to sum up the
       frames listed until then. */
    if (result == TZ_ERR_NOT_RECOGNISED) {
        fprintf(stderr, "%s: the format is not recognised\n", path);
        return EXIT_FAILURE;
    }
    printf("%ld frames (%ld video, %ld audio, %ld damaged), %lld bytes of payload\n", summary.frames,
           summary.video, summary.audio, summary.damaged, summary.bytes);
    if (result != TZ_SUCCESS) {
        const char* text = NULL;
        TZ_ErrorToString(result, &text);
        fprintf(stderr, "%s: %s\n", path, text);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
