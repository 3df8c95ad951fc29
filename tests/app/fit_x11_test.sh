#!/bin/bash
# The main window in the screens of pharmacy machines: each size with a 40-pixel task bar
# (openbox's margin), at 100, 125 and 150 % (QT_SCALE_FACTOR), and in the dark and
# high-contrast palettes; fit_check tests every control's place. Skipped (77) without Xvfb or
# openbox.
#   fit_x11_test.sh TESTS_DIR [SHOTS_DIR]
set -u
tests=$1
shots=${2:-}
command -v Xvfb >/dev/null && command -v openbox >/dev/null || exit 77
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
stop_screen() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    wm_pid=""
    xvfb_pid=""
}
trap 'stop_screen; rm -rf "$work"' EXIT

cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config>
  <margins><top>0</top><bottom>40</bottom><left>0</left><right>0</right></margins>
</openbox_config>
XML

# One screen: Xvfb of the size, openbox with the task bar's margin, then fit_check on it.
check() {
    local size=$1 scale=$2 palette=$3
    rm -f "$work/displayfd"
    exec 3>"$work/displayfd"
    Xvfb -noreset -displayfd 3 -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 150); do
        [ -s "$work/displayfd" ] && break
        sleep 0.1
    done
    exec 3>&-
    local display=":$(head -n1 "$work/displayfd")"
    [ "$display" != ":" ] || { echo "FAIL: Xvfb $size did not start"; return 1; }
    # openbox is ready once the free area of the screen leaves out the task bar. On a loaded
    # machine it has been seen to end before it got there: it is started again, a few times.
    local free_height=$((${size#*x} - 40)) ready=""
    for _ in 1 2 3; do
        DISPLAY=$display openbox --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
        wm_pid=$!
        for _ in $(seq 300); do
            if DISPLAY=$display xprop -root _NET_WORKAREA 2>/dev/null | grep -q ", $free_height\b"; then
                ready=1
                break
            fi
            kill -0 "$wm_pid" 2>/dev/null || break
            sleep 0.1
        done
        [ -n "$ready" ] && break
        echo "openbox on $display is not ready: $(tail -n 3 "$work/openbox.log")"
        kill "$wm_pid" 2>/dev/null
        wait "$wm_pid" 2>/dev/null
        wm_pid=""
    done
    [ -n "$ready" ] || { echo "FAIL: no window manager on $display"; stop_screen; return 1; }
    local shot=""
    [ -n "$shots" ] && shot="$shots/fit-$size-$scale-$palette.png"
    local status=0
    DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale FIT_PALETTE=$palette \
        FIT_SHOT=$shot ORVANTA_UPDATE_SERVER=http://127.0.0.1:9/ XDG_RUNTIME_DIR="$work" \
        "$tests/fit_check" >"$work/out" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAIL: $size at $scale, $palette palette"
        grep -E 'FAIL|Loc:' "$work/out"
    else
        echo "ok: $size at $scale, $palette palette"
    fi
    stop_screen
    return "$status"
}

failed=0
for size in 1366x768 1280x720 1024x768; do
    for scale in 1 1.25 1.5; do
        check "$size" "$scale" light || failed=1
    done
done
for palette in dark contrast; do
    check 1366x768 1 "$palette" || failed=1
    check 1024x768 1.5 "$palette" || failed=1
done
exit "$failed"
