#!/usr/bin/env bash
# The video that the test writers wrap.
source "$(dirname "$0")/../common.sh"

encode $(video 176x144 0.96) -c:v libx264 -g 6 -bf 0 -sc_threshold 0 -crf 36 \
    -bsf:v filter_units=remove_types=6 -f h264 plain.h264
encode $(video 176x144 0.96) -c:v mpeg4 -g 6 -bf 0 -q:v 31 -f m4v plain.m4v

for file in *.h264 *.m4v; do list_pictures "$file"; done
