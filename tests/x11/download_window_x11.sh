#!/usr/bin/env bash
# The real program under openbox in a real X server, updating from `orvanta-cli serve` on
# 127.0.0.1 with three packets: every download window is off the screen (unmapped, as the X
# server tells) before the first packet installs, and no packet installs while a download window
# is mapped.
# Usage: download_window_x11.sh BIN_DIR   (skips with 77 where Xvfb, openbox or xdotool is missing)
set -uo pipefail
bin=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v openbox >/dev/null || exit 77
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/home" "$work/srv"
cp "$bin/orvanta" "$bin/help.htm" "$work/home/"
"$bin/orvanta-cli" generate --out "$work/srv" --preparations 50 --packet 1 >/dev/null || exit 1
"$bin/orvanta-cli" apply --dir "$work/home" --init "$work/srv/1.pckt" >/dev/null || exit 1
# Three packets of about 3 MB: on 127.0.0.1 each transfer takes a fraction of a second, so the
# download window is shown and closed three times in quick succession, and the installs last
# long enough to be watched.
for k in 2 3 4; do
    "$bin/orvanta-cli" generate --out "$work/srv" --preparations 2500 --seed $k --packet $k >/dev/null || exit 1
done

exec 3<> "$work/display"
Xvfb -noreset -displayfd 3 -screen 0 1280x800x24 -nolisten tcp &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
mkdir -m 700 "$work/run"
export HOME=$work XDG_CONFIG_HOME=$work/config TMPDIR=$work XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb
openbox >/dev/null 2>&1 &
pids+=($!)
"$bin/orvanta-cli" serve --root "$work/srv" --host 127.0.0.1 --port 0 >"$work/serve.log" 2>&1 &
pids+=($!)
address=""
for _ in $(seq 100); do
    address=$(sed -n 's/^Сервер обновлений: \(http:[^ ]*\).*/\1/p' "$work/serve.log")
    [ -n "$address" ] && break
    sleep 0.1
done
fail() { echo "FAIL: $*"; [ -n "${ORVANTA_SHOT:-}" ] && import -window root "$ORVANTA_SHOT"; cat "$work/stderr"; exit 1; }
[ -n "$address" ] || fail "the update server did not start"
ORVANTA_UPDATE_SERVER=$address "$work/home/orvanta" nosplash 2>"$work/stderr" &
pids+=($!)

# A window by its title, as soon as it is mapped (bounded by 30 s). xdotool's own --sync trips
# over windows that go away while it looks, so the search is repeated here.
find_window() {
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# The offer a second after the window shows: "Да" opens the internet update window.
update=""
for _ in $(seq 5); do
    offer=$(find_window '^Обновление$') || fail "no update offer"
    xdotool windowfocus --sync "$offer" key Return 2>/dev/null
    update=$(find_window '^Обновление из Интернета$') && break
done
[ -n "$update" ] || fail "no internet update window"
# "Скачать и обновить..." stands at the top right; a click while the list request still runs
# finds it disabled, so the click is repeated until a download window shows.
read -r x y w < <(xdotool getwindowgeometry --shell "$update" | awk -F= '/^(X|Y|WIDTH)=/{print $2}' | paste -sd' ')
# The window's own list request (the start-up check made the first) has been answered.
for _ in $(seq 300); do
    [ "$(grep -c 'mode=0 ' "$work/serve.log")" -ge 2 ] && break
    sleep 0.1
done
started=""
for _ in $(seq 10); do
    xdotool mousemove --sync $((x + w - 75)) $((y + 25)) click 1
    started=$(find_window '^Загрузка пакета №')
    [ -n "$started" ] && break
    # Clicked before the list was filled: "Нет пакетов обновлений." is answered, and again.
    box=$(xdotool search --onlyvisible --name '^Справочная система лекарственных препаратов$' 2>/dev/null | head -n1)
    [ -n "$box" ] && xdotool windowfocus --sync "$box" key Return 2>/dev/null
done
[ -n "$started" ] || fail "no download window"
# Until the last packet has installed: what is mapped, sampled as fast as xdotool answers.
seen=""
for _ in $(seq 5000); do
    # One look at the server for both, so that nothing changes between the two.
    mapped=$(xdotool search --onlyvisible --name '^(Загрузка|Подгрузка) пакета №' getwindowname %@ 2>/dev/null)
    downloads=$(grep '^Загрузка' <<<"$mapped")
    installs=$(grep '^Подгрузка' <<<"$mapped")
    [ -n "$downloads" ] && [ -n "$installs" ] && fail "«$installs» while «$downloads» is on the screen"
    seen+="$downloads"$'\n'"$installs"$'\n'
    if [ -z "$installs" ] && grep -q '^Подгрузка' <<<"$seen"; then
        last=$("$bin/orvanta-cli" query --dir "$work/home" "select max(id) from packets" 2>/dev/null | tail -n1)
        [ "$last" = 4 ] && break
    fi
    kill -0 "${pids[3]}" 2>/dev/null || fail "the program ended"
done
for k in 2 3 4; do
    grep -q "^Подгрузка пакета №$k\$" <<<"$seen" || fail "packet $k was not seen installing"
done
# What a user sees: the download windows, then the installs; no download window after them.
grep -v '^$' <<<"$seen" | sed -n '/^Подгрузка/,$p' | grep -q '^Загрузка' &&
    fail "a download window came back during the installs"
echo PASS
