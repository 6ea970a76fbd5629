#!/usr/bin/env bash
# Transport and program streams from FFmpeg's muxers. Each is two recordings in a row, so its size changes midway.
source "$(dirname "$0")/../common.sh"

# record FILE MUXER RAW_FORMAT ARGUMENTS...: adds a recording to FILE, and its pictures to FILE.pictures.
record() {
    encode "${@:4}" -f "$2" part
    cat part >>"$1"
    encode -i part -c:v copy -f "$3" raw
    list_pictures raw
    cat raw.pictures >>"$1.pictures"
}

x264="-c:v libx264 -crf 36 -bsf:v filter_units=remove_types=6 -x264-params keyint=6:scenecut=0:b-adapt=0:bframes=2"
x265="-c:v libx265 -crf 36 -x265-params log-level=none:info=0:keyint=6:scenecut=0:b-adapt=0:bframes=2"
mpeg="-g 6 -bf 2 -q:v 31"
aac="-c:a aac -b:a 16k -ac 2"
mp2="-c:a mp2 -b:a 32k"

rm -f ./*.ts ./*.vob ./mpeg1.mpg ./vcd.mpg ./*.pictures
record h264.ts mpegts h264 $(tone 0.3 22050) $(flat 1920x1080 8 25) $x264:slices=4 $aac
record h264.ts mpegts h264 $(tone 0.3 22050) $(flat 720x576 9 25) $x264:tff=1 $aac
record h265.ts mpegts hevc $(flat 1920x1080 8 25) $x265:slices=3
record h265.ts mpegts hevc $(video 128x96 0.36) $x265
record mpeg2.ts mpegts mpeg2video $(tone 0.2 16000) $(flat 352x288 5 25) -c:v mpeg2video $mpeg -flags +ilme+ildct $mp2
record mpeg2.ts mpegts mpeg2video $(tone 0.4 16000) $(video 128x96 0.4) -c:v mpeg2video $mpeg $mp2
record mpeg4.ts mpegts m4v $(video 176x144 0.24) -c:v mpeg4 $mpeg
record mpeg4.ts mpegts m4v $(video 128x96 0.4) -c:v mpeg4 $mpeg
record dvd.vob dvd mpeg2video $(tone 0.6 16000) $(flat 720x576 4 25) -c:v mpeg2video $mpeg -flags +ilme+ildct $mp2
record dvd.vob dvd mpeg2video $(tone 0.6 16000) $(video 128x96 0.6) -c:v mpeg2video $mpeg $mp2
# An MPEG-1 system stream: its packets have the older header.
record mpeg1.mpg mpeg mpeg1video $(tone 0.4 16000) $(video 128x96 0.4) -c:v mpeg1video $mpeg $mp2

# A VCD's first packs, which are larger than DVD's.
encode $(tone 0.4 16000) $(video 352x288 0.4) -target pal-vcd part
head -c $((2324 * 8)) part >vcd.mpg
# MPEG-4 without a map, in packets filled without regard to where pictures begin.
encode $(tone 0.3 16000) $(video 176x144 0.36) -c:v mpeg4 $mpeg -c:a mp2 -b:a 32k -f vob mpeg4.vob

# The muxer fills packets without regard to where pictures begin.
encode $(video 176x144 0.96) $x264 -packetsize 256 -f vob h264.mpg
rm part raw raw.pictures

# H.264 with B frames from GStreamer's program-stream muxer, which gives each picture a PES with PTS and DTS.
gst-launch-1.0 -q videotestsrc num-buffers=14 pattern=ball ! video/x-raw,width=128,height=96,framerate=25/1 ! \
    x264enc bframes=2 b-adapt=false key-int-max=7 pass=quant quantizer=40 ! h264parse ! mpegpsmux ! \
    filesink location=bframes.ps
