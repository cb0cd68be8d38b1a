#!/usr/bin/env bash
# Makes the video clips of this folder. They are committed: the tests read
# them and never run this. Made with ffmpeg 5.1 (Debian 12):
#   cd tests/data && ./make-clips.sh
#
# slide-upright.mp4   a portrait slide (144x256, 40 frames at 25 fps) stored
#                     upright: a dark stone of radius 60 slides from the top to
#                     the bottom, turning 0.05 radians a frame, its red marker
#                     (radius 4) 30 pixels from its centre. Lossless RGB H.264.
# slide-rotationN.*   the same frames stored turned by N degrees clockwise,
#                     with a container rotation of N degrees counter-clockwise
#                     (ffprobe shows the same angle between -180 and 180),
#                     which players apply to show them upright.
#                     slide-rotation270.mp4 is how a phone stores a portrait
#                     clip. The turns are exact pixel moves and the codec is
#                     lossless, so each clip shows exactly the upright frames.
# slide-vfr.*         the upright frames at a variable rate: 20 frames 100 ms
#                     apart, then 20 frames 20 ms apart (2.4 s), in each
#                     container. The containers' nominal rate is 25 fps, so
#                     duration x rate makes 60 frames of the 40.
set -euo pipefail

W=144 H=256 R=60 MARGIN=4 SPOT=4 DIST=30 FRAMES=40 TURN=0.05
cy="round($MARGIN+$R+($H-1-2*$MARGIN-2*$R)*N/($FRAMES-1))"
mx="round($W/2+$DIST*cos($TURN*N))"
my="($cy+round($DIST*sin($TURN*N)))"
in_spot="lte(hypot(X-$mx\\,Y-$my)\\,$SPOT)"
in_stone="lte(hypot(X-$W/2\\,Y-$cy)\\,$R)"
# One colour channel: marker, stone or ice.
channel() { echo "if($in_spot\\,$1\\,if($in_stone\\,$2\\,$3))"; }
slide="color=c=black:s=${W}x${H}:r=25,trim=end_frame=$FRAMES,format=gbrp"
slide+=",geq=r='$(channel 220 55 230)':g='$(channel 0 60 235)':b='$(channel 40 70 235)'"

lossless=(-c:v libx264rgb -qp 0 -preset veryslow -pix_fmt bgr24)
quiet=(-hide_banner -loglevel error -y)

ffmpeg "${quiet[@]}" -f lavfi -i "$slide" "${lossless[@]}" slide-upright.mp4

# Turned pixels first, then the container's rotation on a copy of the stream.
# ffmpeg 5.1 stores "-metadata:s:v rotate=A" as a rotation of A degrees
# counter-clockwise.
rotated() { # file, transpose filter, counter-clockwise angle
    ffmpeg "${quiet[@]}" -i slide-upright.mp4 -vf "$2" "${lossless[@]}" "turned-$1"
    ffmpeg "${quiet[@]}" -i "turned-$1" -c copy -metadata:s:v:0 rotate="$3" "$1"
    rm "turned-$1"
}
rotated slide-rotation90.mp4 transpose=clock 90
rotated slide-rotation180.mov hflip,vflip 180
rotated slide-rotation270.mp4 transpose=cclock 270

vfr="setpts=if(lt(N\\,20)\\,N*0.1\\,2.0+(N-20)*0.02)/TB"
for container in mkv mp4 mov webm avi; do
    codec=("${lossless[@]}")
    [ "$container" = webm ] && codec=(-c:v libvpx-vp9 -lossless 1 -pix_fmt gbrp)
    ffmpeg "${quiet[@]}" -i slide-upright.mp4 -vf "$vfr" -fps_mode passthrough "${codec[@]}" \
        "slide-vfr.$container"
done
