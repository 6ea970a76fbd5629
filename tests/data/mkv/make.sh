#!/usr/bin/env bash
# Matroska files from FFmpeg and from mkvmerge, which laces audio by Xiph, EBML or fixed lacing as it sees fit.
# NAME.streams counts the packets of each stream: a line "codec count".
source "$(dirname "$0")/../common.sh"

x264="-c:v libx264 -crf 38 -sc_threshold 0"
encode $(video 96x64 0.56) $(tone 0.56) -c:a aac -b:a 12k $x264 -g 6 -bf 2 h264.mkv
encode $(video 96x64 0.56) $(tone 0.56) -c:a pcm_alaw -c:v mpeg4 -g 6 -bf 1 -q:v 31 mpeg4.mkv
# Its video compressed by zlib.
mkvmerge -q --no-date -o zlib.mkv --compression 0:zlib h264.mkv

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
encode $(video 96x64 0.56) $x264 -g 6 -bf 2 "$scratch/video.h264"
encode $(tone 0.56) -c:a aac -b:a 12k "$scratch/sound.aac"
encode $(tone 0.2) -c:a pcm_s16le "$scratch/sound.wav"
encode $(tone 0.56) -c:a libmp3lame -b:a 8k "$scratch/sound.mp3"
# It would take AAC at this rate for HE-AAC.
mkvmerge -q --no-date -o merged.mkv "$scratch/video.h264" --aac-is-sbr 0:0 "$scratch/sound.aac" "$scratch/sound.wav" \
    "$scratch/sound.mp3"

# Written live: a Segment of unknown size, in the one-byte form from x264 and the eight-byte one from FFmpeg; and
# GStreamer's, whose Clusters are of unknown size too.
encode $(video 96x64 0.56) -f yuv4mpegpipe "$scratch/video.y4m"
x264 --quiet --no-progress --muxer mkv --crf 38 --keyint 6 -o x264.mkv "$scratch/video.y4m"
encode $(video 96x64 0.56) $(tone 0.56) -c:a pcm_mulaw $x264 -g 6 -bf 2 -live 1 live.mkv
gst-launch-1.0 -q videotestsrc num-buffers=14 ! video/x-raw,width=96,height=64,framerate=25/1 ! \
    x264enc key-int-max=6 bitrate=64 ! h264parse ! matroskamux streamable=true ! filesink location=streamable.mkv

for file in *.mkv; do
    list_pictures "$file"
    ffprobe -v error -count_packets -show_entries stream=codec_name,nb_read_packets -of csv=p=0 "$file" |
        tr , ' ' >"$file.streams"
done
