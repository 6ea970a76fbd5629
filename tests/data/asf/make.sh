#!/usr/bin/env bash
# ASF files. NAME.pictures lists the pictures, NAME.times the time of each video packet in ms.
source "$(dirname "$0")/../common.sh"

small=$(video 96x64 0.56)
mulaw="$(tone 0.56) -c:a pcm_mulaw"

encode $small $mulaw -c:v libx264 -crf 38 -g 6 -bf 0 -sc_threshold 0 h264.asf
# The headers only in the Stream Properties, which the key frames then lack.
encode $(video 96x64 0.96) -c:v mpeg4 -g 6 -q:v 31 -flags:v +global_header mpeg4.asf
encode $small $mulaw -c:v msmpeg4 -g 6 -q:v 31 msmpeg4.asf

# Pictures share the offset of their packet, so they are listed in the order of the file.
for file in *.asf; do
    ffprobe -v error -select_streams v:0 -show_entries frame=pkt_pos,pkt_size,width,height,pict_type \
        -of csv=p=0 "$file" | grep '^[0-9]' | cut -d, -f1-5 | tr , ' ' >"$file.pictures"
    ffprobe -v error -select_streams v:0 -show_entries packet=dts -of csv=p=0 "$file" | xargs >"$file.times"
done
