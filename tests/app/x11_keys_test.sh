#!/bin/bash
# Real X11 key events on the program (own Xvfb, xdotool): the analogue key F11, Alt+Left /
# Alt+Right through the history, Ctrl+D for the favourites and Ctrl+I for taken together,
# checked through what the program stores in its settings table and the windows it opens.
#   x11_keys_test.sh BIN_DIR
set -u
bin=$1
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -n "${DISPLAY:-}" ] && import -window root "$work/../orvanta-x11-fail.png" 2>/dev/null
    exit 1
}

mkdir -p "$work/app" "$work/tmp" "$work/run"
chmod 700 "$work/run"
cp "$bin/orvanta" "$bin/source.bin" "$work/app/"
cli="$bin/orvanta-cli"
"$cli" settings --dir "$work/app" set checkup False >/dev/null || fail "settings"

exec 3>"$work/displayfd"
Xvfb -noreset -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/displayfd" ] && break
    sleep 0.1
done
exec 3>&-
export DISPLAY=:$(head -n1 "$work/displayfd")
[ "$DISPLAY" != ":" ] || fail "Xvfb did not start"

TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb \
    ORVANTA_UPDATE_SERVER=http://127.0.0.1:9/ "$work/app/orvanta" nosplash >"$work/app.log" 2>&1 &
app_pid=$!
win=""
for _ in $(seq 100); do
    win=$(xdotool search --name "Справочная система лекарственных препаратов" 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    sleep 0.2
done
[ -n "$win" ] || fail "no main window"
# Waits (up to 30 s) until a condition holds: until CMD... succeeds.
until_ok() {
    for _ in $(seq 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
# Keys go to the window once it has the keyboard.
focused() {
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus --sync "$win" 2>/dev/null
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$win" ]
}
until_ok focused || fail "the main window never took the keyboard"
# Cyrillic on real key codes: xdotool then types it as the keyboard does, not by remapping a
# spare key code per letter (which races with the program's reading of the key map).
setxkbmap -layout ru,us || fail "setxkbmap"

stored() { "$cli" query --dir "$work/app" "select value from settings where key='$1'" | tail -n +2; }
history() { stored history | sed 's/:[0-9]*//g'; }
favorites() { stored favorites; }
key() { xdotool key --delay 80 "$@"; }
# Waits for what the program stores: expect WHAT EXPECTED DESCRIPTION (WHAT is a command).
expect() {
    local got
    for _ in $(seq 300); do
        got=$($1)
        [ "$got" = "$2" ] && return 0
        sleep 0.1
    done
    fail "$3: $got, not $2"
}
# A preparation shown for over a second is a visit: that long with nothing changing is the
# only way to see that a key made none.
stays() {
    for _ in $(seq 20); do
        [ "$($1)" = "$2" ] || fail "$3: $($1), not $2"
        sleep 0.1
    done
}
history1() { history | cut -d, -f1; }
history2() { history | cut -d, -f1-2; }
history3() { history | cut -d, -f1-3; }

# The filter box has the focus: "нуро" stands on Нурофен (7), shown for over a second.
xdotool type --delay 80 "нуро"
expect history1 7 "typing: history"

# F11: Ибупрофен (6), МИГ 400 (8), Нурофен (7). The emptied box goes to the first of them;
# Down takes the focus to the list, the next Down goes to the second. In the whole list these
# would be other preparations.
key F11
key BackSpace BackSpace BackSpace BackSpace
expect history2 "6,7" "F11: history"
key Down
key Down
expect history3 "8,6,7" "list: history"

# Back and forward open the entries without making new ones; Ctrl+D pins what is shown.
key alt+Left
key ctrl+d
expect favorites 6 "Alt+Left, Ctrl+D: favorites"
key alt+Left
key ctrl+d
expect favorites "6,7" "Alt+Left again: favorites"
key alt+Right
key ctrl+d
expect favorites 7 "Alt+Right: favorites"
stays history3 "8,6,7" "back/forward changed the history"

# Ctrl+I with the Russian layout on, through the I key's own code ("ш"): the shown preparation
# joins the set; the second one opens the window "Совместный приём", Esc closes it.
together() { xdotool search --name "Совместный приём" 2>/dev/null | head -n1; }
together_state() { [ -n "$(together)" ] && echo shown || echo none; }
wait_together() {
    for _ in $(seq 150); do
        [ "$(together_state)" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}
key ctrl+Cyrillic_sha
stays together_state none "Ctrl+I: the window opened for one preparation"
key alt+Left
xdotool key ctrl+Cyrillic_sha
wait_together shown || fail "Ctrl+I: no window for two preparations"
[ -n "${X11_SHOT:-}" ] && import -window root "$X11_SHOT"
xdotool key Escape
wait_together none || fail "Esc: the window stays"
echo "OK"
