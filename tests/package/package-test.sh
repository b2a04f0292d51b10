#!/usr/bin/env bash
# The Debian package, installed into a scratch root with dpkg -x (no root rights, nothing
# touched outside a temporary folder): the programs run from the installed paths, the
# desktop entry and software-centre entry validate clean, the manual pages render without
# a warning and say what --help says, and every file is where a desktop looks for it.
#   package-test.sh BUILD_DIR   (a build of every target, as scripts/test makes)
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/*.deb)
dpkg-deb --field "$deb" Depends | grep -q 'libqt6pdf6' || fail "Depends lacks libqt6pdf6"
root=$work/root
dpkg -x "$deb" "$root"
usr=$root/usr

# Every part where it belongs.
files=(bin/wabrin bin/wabrin-tool share/applications/wabrin.desktop
       share/mime/packages/wabrin.xml share/metainfo/org.wabrin.wabrin.metainfo.xml
       share/man/man1/wabrin.1 share/man/man1/wabrin-tool.1
       share/wabrin/sample.qpf share/wabrin/sample.wsd share/wabrin/sample.wabrin
       share/wabrin/sample-plan.png)
for f in "${files[@]}"; do [[ -f $usr/$f ]] || fail "missing /usr/$f"; done
module=$(find "$usr/lib" -name wabrin-tool-draw.so)
[[ -n $module && $(dirname "$module") == */wabrin ]] || fail "drawing module not in lib/.../wabrin"
for size in 16 22 24 32 48 64 128 256; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/wabrin.png
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $size: $(file "$icon")"
done

# The programs from the installed paths, the tool's drawing module included.
[[ $("$usr/bin/wabrin" --version) == "Wabrin Version 1.0" ]] || fail "wabrin --version"
info=$("$usr/bin/wabrin-tool" survey info "$usr/share/wabrin/sample.wsd")
grep -qx 'Points: 3' <<<"$info" || fail "survey info: $info"
QT_QPA_PLATFORM=offscreen "$usr/bin/wabrin-tool" projection make \
  "$usr/share/wabrin/sample-plan.png" "$work/sample.qpf" >"$work/make.log" 2>&1 ||
  { cat "$work/make.log"; fail "projection make"; }
cmp -s "$work/sample.qpf" "$usr/share/wabrin/sample.qpf" || fail "made sample differs from the installed"

# The desktop's own validators say nothing.
out=$(desktop-file-validate "$usr/share/applications/wabrin.desktop" 2>&1) || fail "$out"
[[ -z $out ]] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/org.wabrin.wabrin.metainfo.xml" \
  >"$work/as.log" 2>&1 || { cat "$work/as.log"; fail "appstreamcli validate"; }
grep -q '^[EWIP]:' "$work/as.log" && { cat "$work/as.log"; fail "appstreamcli has remarks"; }

# The manual pages render without a warning and hold each --help text.
squeeze() { sed 's/[[:space:]]\+/ /g; s/^ //; s/ $//' | grep -v '^$' || true; }
page_has_help() { # page text, help text
  local missing
  missing=$(grep -vxFf <(squeeze <"$1") <(squeeze <"$2") || true)
  [[ -z $missing ]] || fail "$(basename "$1") lacks lines of --help: $missing"
}
for page in wabrin wabrin-tool; do
  MANWIDTH=200 man --warnings -E UTF-8 -l "$usr/share/man/man1/$page.1" 2>"$work/$page.err" |
    col -bx >"$work/$page.txt"
  [[ ! -s $work/$page.err ]] || fail "man $page: $(cat "$work/$page.err")"
  grep -q '^NAME' "$work/$page.txt" || fail "man $page rendered nothing"
done
"$usr/bin/wabrin" --help >"$work/help.txt"
page_has_help "$work/wabrin.txt" "$work/help.txt"
tool=$usr/bin/wabrin-tool
helps=("--help" "map --help" "report --help")
for family in board survey projection; do
  helps+=("$family --help")
  # The family's commands, as its help lists them.
  for command in $("$tool" $family --help | awk '/^commands:/ {on=1; next} on && /^  [a-z]/ {print $1}'); do
    helps+=("$family $command --help")
  done
done
for args in "${helps[@]}"; do
  QT_QPA_PLATFORM=offscreen "$tool" $args >"$work/help.txt"
  page_has_help "$work/wabrin-tool.txt" "$work/help.txt"
done
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
