#!/usr/bin/env bash
# ASF files. NAME.pictures lists the pictures, NAME.times the time of each video packet in ms.
source "$(dirname "$0")/../common.sh"

small=$(video 96x64 0.56)
mulaw="$(tone 0.56) -c:a pcm_mulaw"

encode $small $mulaw -c:v libx264 -crf 38 -g 6 -bf 0 -sc_threshold 0 h264.asf
# A still scene, whose second key frame is small, then a moving one.
still="color=gray:size=96x64:duration=0.4:rate=25[a];testsrc2=size=96x64:duration=0.4:rate=25[b];[a][b]concat"
encode -f lavfi -i "$still" -c:v libx264 -crf 38 -g 6 -bf 0 -sc_threshold 0 still.asf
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
# GStreamer's muxer as it streams: the Data Object counts no packets and has the size of its own header.
# Its last packet states a length short of the packet size, which FFmpeg's asf_o reader takes as it is;
# its asf reader drops the last picture.
gst-launch-1.0 -q videotestsrc num-buffers=12 ! video/x-raw,width=96,height=64,framerate=25/1 ! \
    avenc_wmv2 bitrate=50000 ! asfmux name=mux streamable=true packet-size=1000 ! filesink location=streamed.asf \
    audiotestsrc num-buffers=12 samplesperbuffer=320 ! audio/x-raw,rate=8000,channels=1 ! lamemp3enc bitrate=8 ! mux.

# Pictures share the offset of their packet, so they are listed in the order of the file; asf_o tells no
# offsets, which are then 0. NAME.sounds gives the time and size of each audio packet.
reader() { if [[ $1 == streamed.asf ]]; then echo "-f asf_o"; fi; }
for file in *.asf; do
    ffprobe -v error $(reader "$file") -select_streams v:0 \
        -show_entries frame=pkt_pos,pkt_size,width,height,pict_type -of csv=p=0 "$file" | sed 's|^N/A,|0,|' |
        grep '^[0-9]' | cut -d, -f1-5 | tr , ' ' >"$file.pictures"
    ffprobe -v error $(reader "$file") -select_streams v:0 -show_entries packet=dts -of csv=p=0 "$file" |
        xargs >"$file.times"
done
for file in h264.asf msmpeg4.asf streamed.asf; do
    ffprobe -v error $(reader "$file") -select_streams a:0 -show_entries packet=dts,size -of csv=p=0 "$file" |
        tr , ' ' >"$file.sounds"
done
