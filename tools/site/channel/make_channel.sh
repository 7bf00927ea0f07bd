#!/bin/sh
# Makes the stand-in's live channel: a 10 s test card (colour bars, a running clock, the frame
# number) with a tone that beeps each second, as H.264/AAC cut into 1 s fragmented MP4 segments
# under an HLS playlist. The live page's player loops it for ever.
# Usage: make_channel.sh FFMPEG OUTPUT_DIR
set -eu
ffmpeg=$1
out=$2
mkdir -p "$out"
cd "$out"
rm -f channel.m3u8 init.mp4 seg*.m4s
font="font='WenQuanYi Micro Hei'"
box="fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=8"
# Small enough that a two-core machine decodes it at full rate beside the rest of the portal:
# 640x360 at 25 frames a second, about 0.5 Mbit/s, one key frame per segment so that each
# segment can be appended on its own; mono AAC at 48 kHz.
"$ffmpeg" -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "testsrc2=size=640x360:rate=25:duration=10" \
    -f lavfi -i "sine=frequency=440:beep_factor=2:sample_rate=48000:duration=10" \
    -vf "drawtext=$font:text='Quorin 1 综合 · 测试信号':x=(w-tw)/2:y=64:fontsize=30:$box,drawtext=$font:text='%{pts\:hms}  #%{n}':x=(w-tw)/2:y=h-th-28:fontsize=34:$box" \
    -c:v libx264 -profile:v baseline -level 3.0 -preset veryfast -pix_fmt yuv420p \
    -g 25 -keyint_min 25 -sc_threshold 0 -b:v 500k -maxrate 600k -bufsize 600k \
    -c:a aac -b:a 64k -ac 1 \
    -f hls -hls_time 1 -hls_playlist_type vod -hls_segment_type fmp4 \
    -hls_fmp4_init_filename init.mp4 -hls_segment_filename 'seg%d.m4s' channel.m3u8
