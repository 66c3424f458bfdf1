#!/usr/bin/env bash
# Installs a build into a fresh prefix and checks what lands there: every file is one the list
# (packaging/install-files.txt) expects, every expected file is there, the content is all of it
# (one PNG per SVG, the authored definitions, one sound per recipe, no sources), the menu entry
# starts the installed program, the desktop files validate where the tools exist, the papers name
# the packed version, the manual pages document every option, and the installed game starts
# headless from that prefix alone.
# usage: check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
}

# The game's folder is a setting of the build (bin/, or games/ in the package); the list calls it GAMEBIN.
bindir=$(sed -n 's/^QUORREL_GAME_BINDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
bindir="${bindir:-bin}"

# The list: exact paths, and patterns (a * crosses folders) each of which must match something.
exact=()
patterns=()
while IFS= read -r line; do
  line="${line%%#*}"
  line="${line%"${line##*[![:space:]]}"}"
  [ -z "$line" ] && continue
  [[ "$line" == GAMEBIN/* ]] && line="$bindir/${line#GAMEBIN/}"
  if [[ "$line" == *'*'* ]]; then patterns+=("$line"); else exact+=("$line"); fi
done <"$src/packaging/install-files.txt"

mapfile -t installed < <(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
declare -A seen=()
for f in "${installed[@]}"; do seen["$f"]=1; done
declare -A matched=()
for f in "${installed[@]}"; do
  ok=0
  for e in "${exact[@]}"; do [ "$f" = "$e" ] && ok=1 && break; done
  if [ $ok -eq 0 ]; then
    for p in "${patterns[@]}"; do
      # shellcheck disable=SC2053  # the pattern is meant to glob
      if [[ "$f" == $p ]]; then ok=1; matched["$p"]=1; break; fi
    done
  fi
  [ $ok -eq 1 ] || fail "installed but not expected: $f"
done
for e in "${exact[@]}"; do [ -n "${seen[$e]:-}" ] || fail "expected but not installed: $e"; done
for p in "${patterns[@]}"; do [ -n "${matched[$p]:-}" ] || fail "nothing installed matches: $p"; done

# The content is complete: counted from the sources, not from the build's outputs.
content="$prefix/share/quorrel/content"
count() { find "$@" -type f | wc -l; }
# Every guide picture also has a copy with marks on its buttons.
want_png=$(( $(count "$src/content" -name '*.svg') + $(count "$src/content/games" -path '*/guide/*' -name '*.svg') ))
have_png=$(count "$content/pictures" -name '*.png')
[ "$want_png" -eq "$have_png" ] || fail "$want_png pictures from the SVG sources expected, $have_png PNGs installed"
# And every source picture once more at half the size, for outputs of low density.
want_1x=$(count "$src/content" -name '*.svg')
have_1x=$(count "$content/pictures-1x" -name '*.png')
[ "$want_1x" -eq "$have_1x" ] || fail "$want_1x pictures at 1x expected, $have_1x installed"
want_json=$(count "$src/content" -name '*.json' -not -path "$src/content/audio/*")
have_json=$(count "$content" -name '*.json')
[ "$want_json" -eq "$have_json" ] || fail "$want_json definitions and layouts in the sources, $have_json installed"
want_sfx=$(count "$src/content/audio/sfx" -name '*.json')
have_sfx=$(count "$content/audio/sfx" -name '*.wav')
[ "$want_sfx" -eq "$have_sfx" ] || fail "$want_sfx sound recipes, $have_sfx sounds installed"
want_music=$(count "$src/content/audio/music" -name '*.json')
have_music=$(count "$content/audio/music" -name '*.ogg')
[ "$want_music" -eq "$have_music" ] || fail "$want_music music patterns, $have_music loops installed"

while IFS= read -r d; do fail "empty folder installed: ${d#"$prefix"/}"; done < <(find "$prefix" -mindepth 1 -type d -empty)

# Programs are executable, data is not.
for p in "$bindir/quorrel" bin/quorrel-save bin/quorrel-timeserver; do
  [ -x "$prefix/$p" ] || fail "$p is not executable"
done
while IFS= read -r f; do fail "data file is executable: ${f#"$prefix"/}"; done \
  < <(find "$prefix/share" -type f -perm /111)

# The menu entry starts the installed program by its full path, whatever the desktop's PATH.
entry="$prefix/share/applications/org.quorrel.Quorrel.desktop"
grep -qx "Exec=$prefix/$bindir/quorrel" "$entry" || fail "the menu entry does not start $prefix/$bindir/quorrel: $(grep '^Exec=' "$entry")"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate"
else
  echo "desktop-file-validate not found: the desktop entry is not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.quorrel.Quorrel.metainfo.xml" >"$work/as.log" 2>&1 \
    || { cat "$work/as.log" >&2; fail "appstreamcli validate"; }
else
  echo "appstreamcli not found: the metainfo is not validated"
fi
if command -v man >/dev/null; then
  for page in "$prefix"/share/man/man*/*.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "${page#"$prefix"/}: $warnings"
  done
fi
# The papers name the version the build packs: the metainfo's latest release, the changelog's top
# entry, each manual page's header.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] || fail "no package version in $build/CPackConfig.cmake"
grep -o '<release version="[^"]*"' "$prefix/share/metainfo/org.quorrel.Quorrel.metainfo.xml" | head -n1 \
  | grep -qF "\"$version\"" || fail "the metainfo's latest release is not $version"
gzip -dc "$prefix/share/doc/quorrel/changelog.gz" | head -n1 | grep -qF "quorrel ($version)" \
  || fail "the changelog's top entry is not $version"
for page in "$prefix"/share/man/man*/*.gz; do
  gzip -dc "$page" | grep -m1 '^\.TH' | grep -qF "\"Quorrel $version\"" || fail "${page#"$prefix"/} is not of version $version"
done

# Each manual page documents every option (and command) its program's --help lists.
documented() {  # program page
  local help text word
  help=$("$1" --help 2>&1) || true
  text=$(gzip -dc "$2" | sed 's/\\-/-/g')
  for word in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u) \
    $(sed -n 's/^  \([a-z][a-z]*\) .*/\1/p' <<<"$help"); do
    grep -qw -- "$word" <<<"$text" || fail "${2#"$prefix"/} does not document $word"
  done
}
documented "$prefix/$bindir/quorrel" "$prefix/share/man/man6/quorrel.6.gz"
documented "$prefix/bin/quorrel-save" "$prefix/share/man/man1/quorrel-save.1.gz"
documented "$prefix/bin/quorrel-timeserver" "$prefix/share/man/man1/quorrel-timeserver.1.gz"

for size in 16 48 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/quorrel.png"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "${size}x${size} icon is not a PNG"
done

# The installed game, run from elsewhere with nothing pointing at the trees: it must find its
# content from its own prefix. A sanitised build brings its leak suppressions.
run_game() {
  (cd "$work/elsewhere" &&
    env -u QUORREL_CONTENT -u XDG_DATA_HOME HOME="$work/home" SDL_AUDIODRIVER=dummy \
      LSAN_OPTIONS="suppressions=$src/tests/lsan.supp:print_suppressions=0" \
      "$prefix/$bindir/quorrel" --headless --frames 60 "$@")
}
mkdir -p "$work/elsewhere" "$work/home"
if run_game --screenshot "$work/s.png" >"$work/game.log" 2>&1; then
  [ "$(head -c 8 "$work/s.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
    || fail "the installed game wrote no screenshot"
else
  cat "$work/game.log" >&2
  fail "the installed game did not start headless"
fi
# The same run without the menu's layout in the prefix must fail: the game read the prefix, and
# nothing else stood in for it.
mv "$content/layouts/scenes/Menu 2.json" "$work/menu.json"
if run_game >"$work/game2.log" 2>&1; then
  fail "the installed game started without its prefix's menu layout: it reads content from elsewhere"
fi
mv "$work/menu.json" "$content/layouts/scenes/Menu 2.json"

# The save tool and the time server answer from the prefix too.
(cd "$work/elsewhere" && "$prefix/bin/quorrel-save" new first.sav && "$prefix/bin/quorrel-save" check first.sav) \
  >"$work/save.log" 2>&1 || { cat "$work/save.log" >&2; fail "installed quorrel-save"; }
"$prefix/bin/quorrel-timeserver" --help >/dev/null || fail "installed quorrel-timeserver --help"

if [ $failures -ne 0 ]; then
  echo "$failures install check(s) failed" >&2
  exit 1
fi
echo "install into $prefix: ${#installed[@]} files, all expected; the installed game started headless"
