#!/usr/bin/env bash
# Draws the sample floor plan (a small office floor: rooms, a corridor, doors with their
# swing, furniture and labels) with ImageMagick into res/sample-plan.png, then makes the
# sample projection res/sample.qpf from it with wabrin-tool.
#   res/make-sample.sh [path/to/wabrin-tool]   (default: build/tools/wabrin-tool)
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build/tools/wabrin-tool}

draw=()
wall() { draw+=(-stroke black -strokewidth "$5" -draw "line $1,$2 $3,$4"); }
# A door: a gap in a horizontal wall at x..x+w on y, swinging up (-1) or down (1).
door() {
  local x=$1 y=$2 w=$3 dir=$4
  draw+=(-stroke none -fill white -draw "rectangle $x,$((y - 5)) $((x + w)),$((y + 5))")
  draw+=(-stroke '#404040' -strokewidth 2 -fill none
         -draw "line $x,$y $x,$((y + dir * w))")
  if ((dir < 0)); then
    draw+=(-draw "arc $((x - w)),$((y - w)) $((x + w)),$((y + w)) 270,360")
  else
    draw+=(-draw "arc $((x - w)),$((y - w)) $((x + w)),$((y + w)) 0,90")
  fi
}
label() { draw+=(-stroke none -fill '#202020' -draw "text $1,$2 '$3'"); }
desk() { draw+=(-stroke '#606060' -strokewidth 2 -fill '#f2f2f2' -draw "rectangle $1,$2 $3,$4"); }

# Rooms north of the corridor (y 40..440) and south of it (y 560..960).
wall 40 440 1360 440 6
wall 40 560 1360 560 6
for x in 340 600 860; do wall "$x" 40 "$x" 440 6; done
for x in 300 520 1100; do wall "$x" 560 "$x" 960 6; done
door 120 440 70 -1
door 420 440 70 -1
door 680 440 70 -1
door 1000 440 80 -1
door 110 560 70 1
door 440 560 60 1
door 700 560 80 1
door 1180 560 70 1

label 130 250 "Reception"
label 410 250 "Office 1"
label 670 250 "Office 2"
label 1020 190 "Meeting Room"
label 110 780 "Kitchen"
label 330 780 "Server Room"
label 740 700 "Open Office"
label 1170 780 "Storage"
label 620 510 "Corridor"

desk 60 300 220 360
desk 380 80 560 140
desk 640 80 820 140
draw+=(-stroke '#606060' -strokewidth 2 -fill '#f2f2f2' -draw "ellipse 1110,300 180,70 0,360")
for x in 560 700 840 980; do desk "$x" 760 "$((x + 100))" 820; desk "$x" 860 "$((x + 100))" 920; done
for x in 320 370; do desk "$x" 600 "$((x + 40))" 700; done
desk 60 880 280 940
# Stairs: hatching in the corridor's east end.
for x in $(seq 1220 14 1350); do draw+=(-stroke '#808080' -strokewidth 2 -draw "line $x,470 $x,530"); done

convert -size 1400x1000 xc:white -font DejaVu-Sans -pointsize 24 \
  -stroke none -fill '#eef4ff' -draw "rectangle 860,40 1360,440" \
  -fill '#fff4e0' -draw "rectangle 300,560 520,960" -fill '#f4f4f4' -draw "rectangle 40,440 1360,560" \
  -stroke black -strokewidth 10 -fill none -draw "rectangle 40,40 1360,960" \
  "${draw[@]}" \
  -stroke none -fill black -pointsize 18 -draw "text 40,28 'Wabrin sample site - level 1 (1 px = 2 cm)'" \
  -depth 8 PNG24:res/sample-plan.png
"$tool" projection make res/sample-plan.png res/sample.qpf

# A short survey of the floor on the simulated board (res/sample.wsd), and the site
# project that names the floor, its plan, scale and survey (res/sample.wabrin, written by
# hand) for trying the tool, the report and the collector on an installed copy.
rm -f res/sample.wsd
pty_log=$(mktemp)
"$tool" board simulate --unpaced >"$pty_log" &
sim=$!
trap 'kill $sim 2>/dev/null; rm -f "$pty_log"' EXIT
sleep 1
for at in 300,250 700,400 1100,700; do
  "$tool" board record --port "$(head -1 "$pty_log")" --channels 1,6,11 --at "$at" res/sample.wsd
done
