#!/bin/sh
# Makes the stand-in's live channel: a 10 s test card (colour bars, a running clock, the frame
# number) with a tone that beeps each second, as H.264/AAC cut into 1 s fragmented MP4 segments
# under an HLS playlist. The live page's player loops it for ever.
# Usage: make_channel.sh FFMPEG OUTPUT_DIR [WIDTHxHEIGHT FRAMES_PER_SECOND KBIT_PER_SECOND]
# The build makes the default, 640x360 at 25 frames a second; the playback benchmark makes
# larger pictures with the same card, sound and segments.
set -eu
ffmpeg=$1
out=$2
size=${3:-640x360}
rate=${4:-25}
kbps=${5:-500}
height=${size#*x}
# The live page announces baseline level 3.0 (avc1.42C01E), which the default picture is; x264
# picks the level of a larger one by itself.
level=""
[ "$size" = 640x360 ] && [ "$rate" = 25 ] && level="-level 3.0"
mkdir -p "$out"
cd "$out"
rm -f channel.m3u8 init.mp4 seg*.m4s
font="font='WenQuanYi Micro Hei'"
box="fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=8"
# The default is small enough that a two-core machine decodes it at full rate beside the rest
# of the portal: 640x360 at 25 frames a second, about 0.5 Mbit/s. One key frame per segment so
# that each segment can be appended on its own; mono AAC at 48 kHz. The texts grow with the
# picture.
title=$((height * 30 / 360))
clock=$((height * 34 / 360))
"$ffmpeg" -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "testsrc2=size=$size:rate=$rate:duration=10" \
    -f lavfi -i "sine=frequency=440:beep_factor=2:sample_rate=48000:duration=10" \
    -vf "drawtext=$font:text='Quorin 1 综合 · 测试信号':x=(w-tw)/2:y=h*64/360:fontsize=$title:$box,drawtext=$font:text='%{pts\:hms}  #%{n}':x=(w-tw)/2:y=h-th-h*28/360:fontsize=$clock:$box" \
    -c:v libx264 -profile:v baseline $level -preset veryfast -pix_fmt yuv420p \
    -g "$rate" -keyint_min "$rate" -sc_threshold 0 \
    -b:v "${kbps}k" -maxrate "$((kbps * 6 / 5))k" -bufsize "$((kbps * 6 / 5))k" \
    -c:a aac -b:a 64k -ac 1 \
    -f hls -hls_time 1 -hls_playlist_type vod -hls_segment_type fmp4 \
    -hls_fmp4_init_filename init.mp4 -hls_segment_filename 'seg%d.m4s' channel.m3u8
