#!/usr/bin/env bash
# package_test.sh BUILD_DIR WORK_DIR: builds the .deb of BUILD_DIR, checks its control fields and
# contents, runs lintian (no errors allowed) and runs the unpacked programs from a scratch root.
set -uo pipefail
build=$1
work=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { echo "FAIL: no package"; exit 1; }
echo "package: $deb"

# Control fields: the name, and dependencies found by dpkg-shlibdeps (Qt and the C++ runtime).
info=$(dpkg-deb -f "$deb" Package Depends)
echo "$info"
grep -q '^Package: zrconsole$' <<<"$info" || fail "package name"
for dep in libc6 libstdc++6 libqt6widgets6 libqt6network6 libqt6uitools6 libqt6charts6 libqt6svg6; do
  grep -q "$dep" <<<"$info" || fail "Depends lacks $dep"
done

# Contents.
listing=$(dpkg-deb -c "$deb" | awk '{print $6 $7 $8}')
for f in ./usr/bin/zrconsole ./usr/bin/zrctl ./usr/bin/zrsimd "./usr/bin/zlmconsole->zrconsole" \
  ./usr/share/zrconsole/zrconsole.znc ./usr/share/zrconsole/Ostrand.znc ./usr/share/zrconsole/zrconsole.tip \
  ./usr/share/zrconsole/help/index.html ./usr/share/man/man1/zrconsole.1.gz ./usr/share/man/man1/zlmconsole.1.gz \
  ./usr/share/man/man1/zrctl.1.gz ./usr/share/man/man1/zrsimd.1.gz ./usr/share/applications/zrconsole.desktop \
  ./usr/share/icons/hicolor/scalable/apps/zrconsole.svg ./usr/share/bash-completion/completions/zrctl \
  ./usr/share/doc/zrconsole/copyright ./usr/share/doc/zrconsole/changelog.gz \
  ./usr/share/zrsimd/scenarios/demo.json; do
  grep -qxF "$f" <<<"$listing" || fail "package lacks $f"
done

# lintian: errors fail the test; warnings are shown.
if command -v lintian >/dev/null; then
  lintian --allow-root --fail-on error "$deb" >"$work/lintian.log" 2>&1
  rc=$?
  cat "$work/lintian.log"
  [ $rc -eq 0 ] || fail "lintian reports errors"
else
  fail "lintian is not installed (scripts/setup-deps installs it)"
fi

# Unpacked into a scratch root, the programs run from there without a display.
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "unpack"
run() {
  local expect=$1
  shift
  local out
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$@" 2>&1)
  local rc=$?
  if [ $rc -ne 0 ] || ! grep -q "$expect" <<<"$out"; then
    fail "$* (exit $rc): $out"
  else
    echo "ok: $* -> $(head -n1 <<<"$out")"
  fi
}
run '^usage: zrctl' "$root/usr/bin/zrctl" --help
run '^usage: zrsimd' "$root/usr/bin/zrsimd" --help
run '^zrctl ' "$root/usr/bin/zrctl" --version
run '^zrsimd ' "$root/usr/bin/zrsimd" --version
run 'Management Console, Release' "$root/usr/bin/zrconsole" -version
run 'Management Console, Release' "$root/usr/bin/zrconsole" --version
run 'Management Console, Release' "$root/usr/bin/zlmconsole" -version
run '^usage: zrconsole' "$root/usr/bin/zrconsole" --help
# The console directory holds the bundles this tree built.
for f in zrconsole.znc Ostrand.znc; do
  cmp -s "$build/resources/$f" "$root/usr/share/zrconsole/$f" || fail "installed $f differs from the build's"
done
# The manual pages render.
for m in zrconsole zlmconsole zrctl zrsimd; do
  page=$(zcat "$root/usr/share/man/man1/$m.1.gz")
  if [[ $page == .so\ * ]]; then # a page that names another
    [ -f "$root/usr/share/man/${page#.so }.gz" ] || fail "$m.1 names ${page#.so }, which is not installed"
    continue
  fi
  if ! zcat "$root/usr/share/man/man1/$m.1.gz" | groff -man -Tutf8 -ww -z 2>"$work/$m.groff"; then
    fail "$m.1 does not render"
  elif [ -s "$work/$m.groff" ]; then
    fail "$m.1: $(cat "$work/$m.groff")"
  fi
done
# The completion offers zrctl's commands and a command's verbs.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _zrctl; echo "${COMPREPLY[*]}"' \
    _ "$root/usr/share/bash-completion/completions/zrctl" "$@"
}
words=$(complete_words "$root/usr/bin/zrctl" gro)
[ "$words" = "groups group" ] || [ "$words" = "group groups" ] || fail "completion of 'gro': '$words'"
words=$(complete_words "$root/usr/bin/zrctl" -port 7100 user m)
[ "$words" = "modify" ] || fail "completion of 'user m': '$words'"

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "package test passed"
