#!/usr/bin/env bash
# The public containers that are parsed as streams, as a real muxer writes them.
source "$(dirname "$0")/../common.sh"

pictures=$(video 128x96 0.4)
h264="-c:v libx264 -g 5 -bf 2 -b_strategy 0 -sc_threshold 0 -crf 36"

encode $pictures $(tone 0.1) $h264 -c:a pcm_s16le -ac 2 h264.avi
encode $pictures $(tone 0.2) -c:v mpeg4 -g 5 -q:v 31 -c:a pcm_mulaw mpeg4.avi
encode $pictures $(tone 0.4 22050) -c:v mpeg4 -vtag DIVX -bf 2 -g 5 -q:v 31 -c:a libmp3lame -b:a 32k divx.avi
encode $(video 64x48 0.2) $(tone 0.2) -c:v mjpeg -q:v 31 -c:a pcm_alaw mjpeg.avi
encode $pictures $(tone 0.4 16000) $h264 -c:a aac -b:a 24k h264.flv
encode $(video 128x96 0.8) -c:v flv -g 5 -q:v 31 sorenson.flv
encode $(tone 0.3) -ac 2 -write_bext 1 -metadata comment="some metadata" pcm.wav
encode $(tone 1.2) -c:a adpcm_ima_wav ima.wav
encode $pictures $(tone 0.2 32000) -c:v rv20 -g 5 -q:v 31 -c:a ac3 -b:a 32k rv20.rm

for file in *.avi *.flv *.rm; do list_pictures "$file"; done

# RTP packets one after another; their SSRC, "TSRO", shows where each begins. Time stamps and sequence numbers
# start at random.
for codec in h264 m4v; do
    encode -i ../clips/plain.$codec -c copy -frames:v 8 -f rtp -packetsize 300 -ssrc $((0x5453524F)) \
        -rtpflags skip_rtcp $codec.rtp >/dev/null
done
