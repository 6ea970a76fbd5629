#!/usr/bin/env bash
# Remakes the recording that scripts/run lists by default.
source "$(dirname "$0")/../tests/data/common.sh"

encode $(video 320x240 0.28) $(tone 0.28 16000) -c:v libx264 -g 5 -bf 1 -crf 36 -c:a aac -b:a 16k -pes_payload_size 0 \
    sample.ts
