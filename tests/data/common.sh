# Shared by the make.sh of each folder here, which remakes that folder's fixtures with FFmpeg.
set -euo pipefail
cd "$(dirname "$0")"

# encode ARGUMENTS...: FFmpeg, quiet and reproducible; the last argument is the output.
encode() {
    ffmpeg -nostdin -v error -y "${@:1:$#-1}" -threads 1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact "${!#}"
}

# video SIZE SECONDS [RATE] and tone SECONDS [RATE]: inputs for encode.
video() { echo "-f lavfi -i testsrc2=size=$1:duration=$2:rate=${3:-25}"; }
tone() { echo "-f lavfi -i sine=frequency=440:duration=$1:sample_rate=${2:-8000}"; }

# flat SIZE FRAMES RATE: a small moving picture on grey, which keeps a large one cheap.
flat() { echo "-f lavfi -i testsrc2=size=96x64:rate=$3,pad=${1/x/:}:color=gray -frames:v $2"; }

# list_pictures FILE: writes FILE.pictures, a line "offset size width height type" for each picture, in
# stream order and as FFmpeg's decoder sees it.
list_pictures() {
    ffprobe -v error -select_streams v:0 -show_entries frame=pkt_pos,pkt_size,width,height,pict_type \
        -of csv=p=0 "$1" | grep '^[0-9]' | cut -d, -f1-5 | tr , ' ' | sort -n >"$1.pictures"
}
