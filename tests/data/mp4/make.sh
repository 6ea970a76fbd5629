#!/usr/bin/env bash
# MP4 and QuickTime files. NAME.sounds has the size of each audio sample.
source "$(dirname "$0")/../common.sh"

small=$(video 96x64 0.56)
aac="$(tone 0.56) -c:a aac -b:a 12k"
x264="-c:v libx264 -crf 38 -sc_threshold 0 -bsf:v filter_units=remove_types=6"
x265="-c:v libx265 -crf 38 -x265-params log-level=none:info=0:scenecut=0:open-gop=0"
dated="-metadata creation_time=2021-03-31T01:46:40Z"

encode $small $aac $x264 -g 6 -bf 2 $dated h264.mp4
encode $small $aac $x264 -g 6 -movflags faststart h264.mov
encode $small $x264 -g 6 -bf 2 -tag:v avc3 avc3.mp4  # parameter sets in the samples
encode $small $aac $x265:keyint=6 -tag:v hvc1 h265.mov
encode $small $aac $x265:keyint=6 -movflags faststart h265.mp4
encode $small $aac -c:v mpeg4 -g 6 -bf 1 -q:v 31 mpeg4.mp4
encode $small -c:v mpeg4 -g 6 -q:v 31 -movflags faststart mpeg4.mov
encode $(video 96x64 0.16) -c:v mjpeg -q:v 31 mjpeg.mp4
encode $(video 96x64 0.16) $(tone 0.16) -c:a aac -c:v mjpeg -q:v 31 mjpeg.mov

# Nothing but key frames, so no stss box.
encode $(video 96x64 0.32) $x264 -g 1 intra-h264.mp4
encode $(video 96x64 0.32) $x265:keyint=1 intra-h265.mp4
encode $(video 96x64 0.32) -c:v mpeg4 -g 1 -q:v 31 intra-mpeg4.mp4

# Durations beyond 32 bits, so version-1 headers.
encode $(video 96x64 3 5) $x264 -g 10 -bf 0 -video_track_timescale 2000000000 -movie_timescale 2000000000 \
    $dated long.mp4

# Sound alone, or with pictures: samples of a few bytes, MP3 and layer II in an mp4a entry, AAC at a rate
# beyond 16 bits.
encode $(tone 0.3) -c:a pcm_mulaw mulaw.mov
encode $(video 96x64 0.32) $(tone 0.32) -c:v libx264 -crf 38 -g 8 -c:a pcm_s16le pcm.mov
encode $(tone 0.3 22050) -c:a libmp3lame -b:a 32k mp3.mp4
encode $(tone 0.3 22050) -c:a mp2 -b:a 32k mp2.mp4
encode $(tone 0.1 96000) -c:a aac -b:a 24k aac96k.mp4
encode $(tone 0.1 96000) -c:a aac -b:a 24k aac96k.mov
encode $(tone 0.03 96000) -c:a pcm_s16le pcm96k.mov
gst-launch-1.0 -q audiotestsrc num-buffers=8 samplesperbuffer=256 ! audio/x-raw,rate=8000,channels=1 ! alawenc ! \
    qtmux ! filesink location=alaw-gst.mov
gst-launch-1.0 -q audiotestsrc num-buffers=10 samplesperbuffer=1152 ! audio/x-raw,rate=22050,channels=1 ! \
    lamemp3enc bitrate=32 ! mpegaudioparse ! mp4mux ! filesink location=mp3-gst.mp4

# Movie fragments, which are not indexed.
encode $(video 96x64 0.32) $x264 -g 4 -movflags frag_keyframe+empty_moov fragmented.mp4
encode $(video 96x64 0.32) $x264 -g 4 -movflags frag_keyframe fragmented-listed.mp4  # the first 4 in the movie box
gst-launch-1.0 -q videotestsrc num-buffers=8 ! video/x-raw,width=96,height=64,framerate=25/1 ! \
    x264enc key-int-max=4 ! h264parse ! mp4mux fragment-duration=100 ! filesink location=fragmented-gst.mp4

for file in *.mp4 *.mov; do
    list_pictures "$file"
    sizes=$(ffprobe -v error -select_streams a:0 -show_entries packet=size -of csv=p=0 "$file" | tr -d , | xargs)
    if [[ $sizes ]]; then echo "$sizes" >"$file.sounds"; fi
done
