#!/usr/bin/env bash
# ASF files. NAME.pictures lists the pictures, NAME.times the time of each video packet in ms.
source "$(dirname "$0")/../common.sh"

small=$(video 96x64 0.56)
mulaw="$(tone 0.56) -c:a pcm_mulaw"

encode $small $mulaw -c:v libx264 -crf 38 -g 6 -bf 0 -sc_threshold 0 h264.asf
# The headers only in the Stream Properties, which the key frames then lack.
encode $(video 96x64 0.96) -c:v mpeg4 -g 6 -q:v 31 -flags:v +global_header mpeg4.asf
encode $small $mulaw -c:v msmpeg4 -g 6 -q:v 31 msmpeg4.asf
# Two audio streams, whose media objects are numbered like the pictures. NAME.audio gives the number of
# packets and their bytes for each audio stream.
encode $small $(tone 0.56) $(tone 0.56 11025) -map 0 -map 1 -map 2 -c:v msmpeg4v2 -g 6 -q:v 31 \
    -c:a:0 pcm_mulaw -c:a:1 adpcm_ms two-audio.asf
for stream in 0 1; do
    ffprobe -v error -select_streams a:$stream -show_entries packet=size -of csv=p=0 two-audio.asf |
        awk '{ n++; sum += $1 } END { print n, sum }'
done >two-audio.asf.audio

# Pictures share the offset of their packet, so they are listed in the order of the file.
for file in *.asf; do
    ffprobe -v error -select_streams v:0 -show_entries frame=pkt_pos,pkt_size,width,height,pict_type \
        -of csv=p=0 "$file" | grep '^[0-9]' | cut -d, -f1-5 | tr , ' ' >"$file.pictures"
    ffprobe -v error -select_streams v:0 -show_entries packet=dts -of csv=p=0 "$file" | xargs >"$file.times"
done
