#!/usr/bin/env bash
# Elementary streams with the features that their parsers have to read past.
source "$(dirname "$0")/../common.sh"

# h264, h265 PARAMETERS ARGUMENTS...; m1v, m2v, m4v ARGUMENTS...: the stream on standard output.
h264() { encode "${@:2}" -c:v libx264 -crf 32 -x264-params "keyint=6:scenecut=0:b-adapt=0:$1" -f h264 -; }
h265() {
    encode "${@:2}" -c:v libx265 -crf 32 \
        -x265-params "log-level=none:info=0:keyint=6:scenecut=0:b-adapt=0:bframes=2:$1" -f hevc -
}
m1v() { encode "$@" -c:v mpeg1video -g 6 -bf 2 -q:v 31 -f mpeg1video -; }
m2v() { encode "$@" -c:v mpeg2video -g 6 -bf 2 -q:v 31 -f mpeg2video -; }
m4v() { encode "$@" -c:v mpeg4 -g 6 -bf 2 -q:v 31 -f m4v -; }

h264 bframes=2:slices=4 $(flat 1920x1080 10 30) >hd.h264
h264 bframes=2:tff=1:aud=1 $(flat 1920x1080 10 25) >interlaced.h264
h264 cqm=jvt:sar=5/7:overscan=show:colorprim=bt709:chromaloc=1 $(video 175x143 0.8 15),scale=175:143 \
    -pix_fmt yuv444p >444.h264

h265 slices=3:min-cu-size=16 $(flat 1920x1080 10 30) >hd.h265
awk 'BEGIN {
    split("INTRA INTER", mode); split("LUMA CHROMAU CHROMAV", plane)
    for (side = 4; side <= 32; side *= 2) for (m = 1; m <= 2; m++) for (p = 1; p <= (side < 32 ? 3 : 1); p++) {
        name = mode[m] side "X" side "_" plane[p]
        print name " ="
        for (i = 0; i < (side == 4 ? 16 : 64); i++) printf "%d,", 16 + (i * m + side) % 23
        print (side < 16 ? "" : "\n" name "_DC =\n20")
    }
}' >lists.txt
h265 scaling-list=lists.txt:temporal-layers=1:display-window=2,2,2,2:aud=1 $(video 174x142 0.8 15) \
    -aspect 7:5 -pix_fmt yuv422p10le >lists.h265
rm lists.txt
h265 open-gop=0 $(video 128x96 0.48) >small.h265

m2v $(flat 720x576 5 25) -flags +ilme+ildct -top 1 >interlaced.m2v
m2v $(video 128x96 0.5 30) >small.m2v
m1v $(video 128x96 0.5 30) >small.m1v
# Long groups of pictures, to be joined in the middle of one.
encode $(video 352x240 0.6 30000/1001) -c:v mpeg2video -g 12 -q:v 24 -flags +ilme+ildct -top 0 -f mpeg2video gops.m2v
encode $(video 352x288 0.56) -c:v mpeg1video -g 12 -q:v 24 -f mpeg1video gops.m1v

m4v $(video 128x96 0.8) -aspect 7:5 >small.m4v
# Encoders that write their name into the user data, where some cameras write their rate: Xvid, and FFmpeg when
# it is not bit-exact. Neither states a rate there.
encode $(video 128x96 0.4 30000/1001) -c:v libxvid -g 5 -q:v 31 -f m4v xvid.m4v
ffmpeg -nostdin -v error -y $(video 128x96 0.4) -c:v mpeg4 -g 5 -q:v 31 -threads 1 -f m4v named.m4v

encode $(video 176x144 0.12) -c:v h263 -q:v 31 -f h263 qcif.h263
for size in 128x96 100x60 260x32; do
    encode $(video $size 0.08) -c:v flv -q:v 31 -f rawvideo -
done >sizes.flv1

for file in *.h264 *.h265 *.m1v *.m2v *.m4v *.h263; do list_pictures "$file"; done
