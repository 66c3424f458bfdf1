#!/usr/bin/env bash
# Contact sheets of every menu page and window, shot headless with two save records: a rich player
# (4,000,000,000 coins, points and experience, 999,999 of each fragment, every game with gold, a
# tower climb under way, awards at their top) and a player at level 1 with nothing.
#   scripts/page-sheets.sh OUT_PREFIX        (writes OUT_PREFIX-rich.jpg and OUT_PREFIX-level1.jpg)
# QUORREL_BIN names the game to shoot (default build/ci, else build/release); QUORREL_SAVE_TOOL
# the save inspector beside it; SHOTS_DIR, when set, keeps every single shot there.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: $0 OUT_PREFIX" >&2; exit 2; }
prefix=$1
bin=${QUORREL_BIN:-build/ci/quorrel}
[ -x "$bin" ] || bin=build/release/quorrel
[ -x "$bin" ] || { echo "build the game first (cmake --build --preset ci)" >&2; exit 1; }
tool=${QUORREL_SAVE_TOOL:-$(dirname "$bin")/app/save/quorrel-save}
[ -x "$tool" ] || { echo "no save tool at $tool" >&2; exit 1; }
command -v montage >/dev/null || { echo "montage (imagemagick) is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
clock=2026-03-14T15:00:00

"$tool" new "$work/new.bin" >/dev/null
"$tool" dump "$work/new.bin" >"$work/new.json"

# record KIND VARIANT OUT.bin: the base record of a kind, changed for one shot.
record() {
  python3 - "$work/new.json" "$1" "$2" "$work/$3.json" <<'PY'
import json, sys
base, kind, variant, out = sys.argv[1:]
d = json.load(open(base))
# 2026-03-14T15:00:00 in ticks: a player who was here a minute ago owes no lucky draw.
now = 639090972000000000
d.update(lastloginTime=now - 60 * 10**7, totalTimeOut=0.0, dailyMissionReset=False, totalDaysPlayed=1)
big = 4_000_000_000
if kind == "rich":
    d.update(level=20, coins=big, points=big, exp=big, totalDaysPlayed=4294967295,
             totalGamesPlayed=4294967295, totalTapCounts=4294967295)
    d["fragmentList"] = [999_999] * 7
    d["unlockGame"] = [{"id": i, "highScore": 1000, "trophies": 5} for i in range(1, 28) if i not in (19, 25)]
    d["upgrade"] = [{"id": "U1", "level": 10, "fragmentAmount": [0, 0]},
                    {"id": "U2", "level": 9, "fragmentAmount": [8000, 40]},
                    {"id": "U3", "level": 5, "fragmentAmount": [3000, 12]},
                    {"id": "U4", "level": 1, "fragmentAmount": [0, 0]},
                    {"id": "U5", "level": 10, "fragmentAmount": [0, 0]}]
    d["achieve"] = [{"id": "A1", "level": 5, "progress": 1000000.0, "complete": True},
                    {"id": "A2", "level": 3, "progress": 143000.0, "complete": False},
                    {"id": "A3", "level": 5, "progress": 250.0, "complete": True},
                    {"id": "A4", "level": 4, "progress": 599.0, "complete": False},
                    {"id": "A5", "level": 5, "progress": 499999.0, "complete": False},
                    {"id": "A6", "level": 2, "progress": 199.0, "complete": False}]
    games = [((k * 7) % 27) + 1 for k in range(50)]
    d["towerData"] = {"life": 5, "goal": 950, "currentFloor": 37, "currentHighScore": 36000,
                      "highScoreFloor": 50, "highScorePoint": 2147483647,
                      "towerList": [{"gameId": g, "gameReward": k % 10} for k, g in enumerate(games)]}
else:
    # A level-1 player who has been here before: the three first games, no scores yet.
    d["unlockGame"] = [{"id": i, "highScore": 0, "trophies": 0} for i in (1, 2, 7)]
if variant == "draw":
    d["totalTimeOut"] = 30.0
elif variant == "banked":
    d["rewardExp"] = 2147483647 if kind == "rich" else 40
    d["rewardFragment"] = [999_999] * 7 if kind == "rich" else [1, 0, 0, 0, 0, 0, 0]
    d["rewardPoint"] = 2147483647 if kind == "rich" else 0
    d["rewardCoins"] = 2147483647 if kind == "rich" else 3
json.dump(d, open(out, "w"))
PY
  "$tool" write "$work/$3.json" "$work/$3.bin" >/dev/null
}

M=Canvas/Menu
S=$M/SmallWindows
P=$M/MainGroup/PageArea
# name|variant|extra game options|script lines (separated by ';')
shots=(
  "main||"
  "browser||click $M/MainGroup/MainPage/Play;wait 1"
  "game-info||click $M/MainGroup/MainPage/Play;wait 1;click $P/Browser/Viewport/Content/GameList/StoneLifting;wait 1"
  "upgrades||click $M/MainGroup/MainPage/PageButtons/Upgrades;wait 1.2"
  "upgrade-help||click $M/MainGroup/MainPage/PageButtons/Upgrades;wait 1;click $P/UpgradesPage/Viewport/Rows/Upgrade_U2/Help;wait 1"
  "missions||click $M/MainGroup/MainPage/PageButtons/Missions;wait 1"
  "awards||click $M/MainGroup/MainPage/PageButtons/Awards;wait 1"
  "awards-collected||click $M/MainGroup/MainPage/PageButtons/Awards;wait 1;click $S/UnitsReward/Buttons/Close;wait 1.2"
  "tower||click $M/MainGroup/MainPage/PageButtons/Tower;wait 1"
  "slot-machine||click $M/MainGroup/MainPage/More/Shop;wait 1"
  "fragment-shop||click $M/MainGroup/MainPage/More/Shop;wait 1;click $P/Shop/Buttons/Fragments;wait 1"
  "coin-converter||click $M/MainGroup/MainPage/More/Shop;wait 1;click $P/Shop/Buttons/Convert;wait 1"
  "unlock-reveal||click $M/MainGroup/MainPage/More/Shop;wait 1;click $P/Shop/SlotArea/SlotMachine/Tray/BuyOne;wait 1.5"
  "profile||click $M/Header/Level;wait 1"
  "settings||click $M/MainGroup/MainPage/Settings;wait 1"
  "ranking||click $M/MainGroup/MainPage/More/Ranking;wait 1"
  "exit-panel||click $M/MainGroup/MainPage/Exit;wait 1"
  "locked-button||click $M/MainGroup/MainPage/PageButtons/Tower;wait 0.6"
  "lucky-draw|draw|"
  "lucky-draw-picked|draw|click $S/LuckyDraw/Chests/Chest1;wait 0.4"
  "lucky-draw-after|draw|click $S/LuckyDraw/Chests/Chest1;wait 2.5"
  "experience|banked|wait 1.5"
  "fragment-reward|banked|click $S/Experience/Close;wait 1.5"
  "units-reward|banked|click $S/Experience/Close;wait 1;click $S/FragmentReward/Buttons/Close;wait 1.6"
  "server-down||--time-server http://127.0.0.1:9/none;wait 2"
  "server-retry||--time-server http://127.0.0.1:9/none;wait 2;click Canvas/Notices/ServerDown/Panel/Retry;frames 6"
)

sheet() {
  kind=$1
  tiles=()
  for entry in "${shots[@]}"; do
    IFS='|' read -r name variant rest <<<"$entry"
    opts=()
    lines=$rest
    if [[ "$rest" == --time-server* ]]; then
      opts=(--time-server "${rest%%;*}")
      opts=(--time-server "${opts[1]#--time-server }")
      lines=${rest#*;}
    fi
    rec="$kind-$name"
    record "$kind" "$variant" "$rec"
    d=$work/$rec
    mkdir -p "$d"
    cp "$work/$rec.bin" "$d/quorrel"
    {
      echo "wait 2.5"
      tr ';' '\n' <<<"$lines" | sed '/^$/d'
      echo "screenshot $d/shot.png"
      echo "quit"
    } >"$d/script.txt"
    "$bin" --headless --seed 7 --clock "$clock" --data-dir "$d" "${opts[@]}" --script "$d/script.txt" \
      >"$d/log.txt" 2>&1 || true
    if [ -s "$d/shot.png" ]; then
      convert "$d/shot.png" -gravity south -background '#1E1446' -fill white -font /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf -pointsize 26 \
        -splice 0x40 -annotate +0+6 "$name" "$d/tile.png"
      tiles+=("$d/tile.png")
      [ -z "${SHOTS_DIR:-}" ] || { mkdir -p "$SHOTS_DIR"; cp "$d/shot.png" "$SHOTS_DIR/$kind-$name.png"; }
    else
      echo "$kind $name: no picture (see $d/log.txt)" >&2
    fi
  done
  montage "${tiles[@]}" -tile 6x -geometry 300x590+6+6 -background '#1E1446' "$prefix-$kind.jpg"
  echo "$prefix-$kind.jpg"
}

sheet rich
sheet level1
