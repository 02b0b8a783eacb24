#!/usr/bin/env bash
# Plays the real window under a virtual X display: nothing advances while the window is hidden,
# the splash screen hands over to the home menu, a click on the play button (in a resized
# window) opens the level select, and closing ends with status 0.
# Screenshots of the home menu and of what the click opened are left in OUT-DIR.
# Usage: window_smoke.sh SPINDORA OUT-DIR   (needs xvfb-run, xdotool and ImageMagick's import)
set -euo pipefail

exe="$1"
out="$2"

if [ -z "${SPINDORA_SMOKE_INNER:-}" ]; then
  mkdir -p "$out"
  SPINDORA_SMOKE_INNER=1 exec xvfb-run -a -s "-screen 0 1080x1920x24" "$0" "$exe" "$out"
fi

fail() {
  echo "window smoke test: $*" >&2
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  exit 1
}

# The colour of screen pixel (x, y) of a fresh screenshot saved as $3, as "r g b".
pixel() {
  import -window root "$3"
  convert "$3" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:
}
# Up to $2 times a quarter of a second apart, the colour of screen pixel ($3, $4) into c
# (screenshots saved as $5), until test $1 holds of it. Called as a plain command, so a failing
# screenshot still ends the script at once.
waitFor() {
  for _ in $(seq 1 "$2"); do
    c=$(pixel "$3" "$4" "$5")
    "$1" "$c" && break
    sleep 0.25
  done
}
dark() { read -r r g b <<<"$1"; [ "$r" -lt 60 ] && [ "$g" -lt 60 ] && [ "$b" -lt 80 ]; }
light() { read -r r g b <<<"$1"; [ "$r" -gt 180 ] && [ "$g" -gt 180 ] && [ "$b" -gt 180 ]; }

rm -f "$out/settings.txt" "$out/home.png" "$out/after-click.png"
"$exe" --settings "$out/settings.txt" 2>"$out/stderr.txt" &
pid=$!

wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Spindora$' | head -n 1) ||
  fail "no window titled Spindora appeared"
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "window $WIDTH x $HEIGHT at ($X, $Y)"
# About 90 % of the 1920 rows of the display, at 9:16.
[ "$HEIGHT" -ge 1700 ] && [ "$HEIGHT" -le 1740 ] || fail "window height $HEIGHT, want about 1728"
[ $((WIDTH * 16 / HEIGHT)) -eq 9 ] || fail "window $WIDTH x $HEIGHT is not 9:16"

# Hidden, the game is in the background and nothing advances: the splash screen, which hands
# over after 2.4 s, is still there when the window comes back 5 s later.
xdotool windowunmap "$wid"
sleep 5
xdotool windowmap "$wid"
# A resize to another shape: the view follows it, and the mapping below with it.
xdotool windowsize "$wid" 800 1200
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" -eq 800 ] && [ "$HEIGHT" -eq 1200 ] || fail "window did not resize: $WIDTH x $HEIGHT"

# Screen pixel of design point (x, y) under the no-border mapping of the window.
screen() {
  awk -v x="$1" -v y="$2" -v X="$X" -v Y="$Y" -v W="$WIDTH" -v H="$HEIGHT" 'BEGIN {
    s = W / 720 > H / 1280 ? W / 720 : H / 1280
    ox = (720 - W / s) / 2; oy = (1280 - H / s) / 2
    printf "%d %d\n", X + (x - ox) * s, Y + H - (y - oy) * s }'
}
amber() { read -r r g b <<<"$1"; [ "$r" -gt 200 ] && [ "$g" -gt 130 ] && [ "$g" -lt 200 ] && [ "$b" -lt 100 ]; }

# The home menu's amber rate button (centre (253, 201), 130 across, a white star of 72 in the
# middle, pulsing to 1.2 times) shows at design (301, 201); it tells the menu from the splash screen,
# which has no amber anywhere.
read -r rx ry <<<"$(screen 301 201)"
c=$(pixel "$rx" "$ry" "$out/home.png")
amber "$c" && fail "the game ran on while its window was hidden"
waitFor amber 60 "$rx" "$ry" "$out/home.png"
amber "$c" || fail "no home menu after 15 s (colour $c where the rate button belongs)"
# The play button stands at design (360, 640); its dark disc shows at (260, 640), beside the
# white triangle.
read -r bx by <<<"$(screen 260 640)"
c=$(pixel "$bx" "$by" "$out/home.png")
dark "$c" || fail "no dark play button at design (260, 640) (colour $c)"
xdotool mousemove "$bx" "$by" click 1
# The level select (under its ad card or not) is light there.
waitFor light 40 "$bx" "$by" "$out/after-click.png"
light "$c" || fail "the click on the play button opened no level select (colour $c)"
kill -0 "$pid" 2>/dev/null || fail "the game ended on its own"

# SDL turns SIGTERM into a quit request, the same path as closing the window.
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "closing ended with status $status"
echo "ok: home menu, play button, level select; screenshots in $out"
