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
  ./usr/share/zrsimd/scenarios/demo.json ./lib/systemd/system/zrctl-metrics.service ./etc/zrconsole/metrics.conf \
  ./usr/share/doc/zrconsole/examples/zrctl-metrics.rules.yml \
  ./usr/share/doc/zrconsole/examples/zrctl-metrics.grafana.json; do
  grep -qxF "$f" <<<"$listing" || fail "package lacks $f"
done

# The service's configuration is a conffile; the maintainer scripts are shell that parses.
dpkg-deb -e "$deb" "$work/control" || fail "control area"
grep -qxF /etc/zrconsole/metrics.conf "$work/control/conffiles" 2>/dev/null || fail "metrics.conf is not a conffile"
for s in postinst prerm postrm; do
  [ -x "$work/control/$s" ] && sh -n "$work/control/$s" || fail "maintainer script $s"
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

# zrctl metrics as a service. The unit passes systemd-analyze verify (pointed at the unpacked zrctl;
# any complaint fails, also the warnings verify's status ignores).
unit=$root/lib/systemd/system/zrctl-metrics.service
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$work/unit"
  sed "s|/usr/bin/zrctl|$root/usr/bin/zrctl|" "$unit" >"$work/unit/zrctl-metrics.service"
  out=$(systemd-analyze verify --man=no "$work/unit/zrctl-metrics.service" 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || [ -n "$out" ]; then fail "systemd-analyze verify (exit $rc): $out"; else echo "ok: systemd-analyze verify"; fi
else
  echo "skipped: systemd-analyze is not installed"
fi
grep -qxF 'DynamicUser=yes' "$unit" && grep -qxF 'Restart=on-failure' "$unit" &&
  grep -qxF 'EnvironmentFile=/etc/zrconsole/metrics.conf' "$unit" || fail "the unit's user, restart or configuration"

# The service's command line as systemd forms it (${VAR} one word, $VAR split into words), with the
# shipped configuration's defaults and a domain and proxies set as an operator would, against the
# simulator; the metrics it serves are the names the examples may use.
examples=$root/usr/share/doc/zrconsole/examples
exec_line=$(sed -n 's/^ExecStart=//p' "$unit")
[[ $exec_line == '/usr/bin/zrctl metrics --listen ${ZR_METRICS_LISTEN} $ZR_METRICS_PROXIES $ZR_METRICS_OPTIONS' ]] ||
  fail "ExecStart is not what this test forms: $exec_line"
sim_pid=""
srv_pid=""
for attempt in 1 2 3; do
  simport=$((20000 + RANDOM % 40000))
  rm -f "$work/sim.json"
  "$root/usr/bin/zrsimd" --state "$work/sim.json" --scenario "$root/usr/share/zrsimd/scenarios/demo.json" \
    --port $simport --any-user >"$work/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do
    grep -q '^zrsimd: domain' "$work/sim.out" && break
    kill -0 $sim_pid 2>/dev/null || break
    sleep 0.1
  done
  grep -q '^zrsimd: domain' "$work/sim.out" && break
  kill $sim_pid 2>/dev/null
  wait $sim_pid 2>/dev/null
  sim_pid=""
done
names=""
if [ -z "$sim_pid" ]; then
  fail "zrsimd did not start: $(cat "$work/sim.out")"
else
  conf=$root/etc/zrconsole/metrics.conf
  # The shipped file sets nothing: every line is a comment or blank; the unit holds the defaults.
  grep -vqE '^(#.*)?$' "$conf" && fail "metrics.conf sets a value; its defaults are commented"
  default_listen=$(sed -n 's/^#ZR_METRICS_LISTEN=//p' "$conf")
  grep -qxF "Environment=ZR_METRICS_LISTEN=$default_listen" "$unit" || fail "the conffile's listen default is not the unit's"
  cp "$conf" "$work/metrics.conf"
  cat >>"$work/metrics.conf" <<EOF
ZR_DOMAIN=demo
ZR_METRICS_PROXIES="-connect alpha:127.0.0.1,bravo:127.0.0.2 -port $simport"
ZR_METRICS_LISTEN=127.0.0.1:0
EOF
  (
    set -a
    ZR_METRICS_LISTEN=$default_listen ZR_METRICS_PROXIES="" ZR_METRICS_OPTIONS=""
    . "$work/metrics.conf"
    # shellcheck disable=SC2086
    exec "$root/usr/bin/zrctl" metrics --listen "${ZR_METRICS_LISTEN}" $ZR_METRICS_PROXIES $ZR_METRICS_OPTIONS
  ) >/dev/null 2>"$work/srv.err" &
  srv_pid=$!
  url=""
  for _ in $(seq 100); do
    url=$(sed -n 's/.*serving metrics at \(http[^ ]*\).*/\1/p' "$work/srv.err")
    [ -n "$url" ] && break
    kill -0 $srv_pid 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$url" ]; then
    fail "the service's command line did not serve: $(cat "$work/srv.err")"
  else
    page=$(/usr/bin/python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1], timeout=30).read().decode())' "$url")
    grep -qx 'zr_up 1' <<<"$page" || fail "the service's page does not say zr_up 1: $(head -n5 <<<"$page")"
    names=$(sed -n 's/^# TYPE \([^ ]*\) .*/\1/p' <<<"$page")
    echo "ok: the service's command line serves $(wc -l <<<"$names") metric families at $url"
  fi
fi
[ -n "$srv_pid" ] && { kill $srv_pid 2>/dev/null; wait $srv_pid 2>/dev/null; }
[ -n "$sim_pid" ] && { kill $sim_pid 2>/dev/null; wait $sim_pid 2>/dev/null; }

# The alert rules: promtool (Debian's prometheus package) when installed, else their structure.
rules=$examples/zrctl-metrics.rules.yml
if command -v promtool >/dev/null; then
  promtool check rules "$rules" >"$work/promtool.log" 2>&1 || fail "promtool check rules: $(cat "$work/promtool.log")"
  cat "$work/promtool.log"
else
  echo "promtool is not installed (scripts/setup-deps installs prometheus): checking the rules' structure only"
  /usr/bin/python3 - "$rules" <<'EOF' || fail "the alert rules' structure"
import sys, yaml
doc = yaml.safe_load(open(sys.argv[1]))
rules = [r for g in doc["groups"] for r in g["rules"]]
assert rules and all(set(r) <= {"alert", "expr", "for", "labels", "annotations"} and r["alert"] and r["expr"] for r in rules)
EOF
fi
# Every metric the rules' and the dashboard's queries name is one the service served ("up" is
# Prometheus' own, per scrape target), and the rules cover what they are for.
if [ -n "$names" ]; then
  /usr/bin/python3 - "$rules" "$examples/zrctl-metrics.grafana.json" "$names" <<'EOF' || fail "the examples' metric names"
import json, re, sys, yaml
rules = [r for g in yaml.safe_load(open(sys.argv[1]))["groups"] for r in g["rules"]]
dash = json.load(open(sys.argv[2]))
served = set(sys.argv[3].split()) | {"up"}
queries = [("rule " + r["alert"], r["expr"]) for r in rules]
queries += [("panel " + p["title"], t["expr"]) for p in dash["panels"] for t in p["targets"]]
queries += [("variable " + v["name"], m) for v in dash["templating"]["list"]
            for m in re.findall(r"label_values\((\w+)", v["query"])]
keywords = {"by", "without", "on", "ignoring", "group_left", "group_right", "and", "or", "unless",
            "bool", "offset", "inf", "nan"}
bad = []
for where, q in queries:
    q = re.sub(r'"(\\.|[^"\\])*"', '""', q)  # strings
    q = re.sub(r"\{[^}]*\}|\[[^\]]*\]", " ", q)  # label matchers, ranges
    q = re.sub(r"\b(by|without|on|ignoring|group_left|group_right)\s*\([^)]*\)", " ", q)
    q = re.sub(r"\$\w+", " ", q)  # dashboard variables
    names = set(re.findall(r"(?<![\w.])([A-Za-z_:][\w:]*)\b(?!\s*\()", q)) - keywords
    if not names:
        bad.append(f"{where}: names no metric: {q}")
    bad += [f"{where}: {n} is not a metric zrctl metrics serves" for n in sorted(names - served)]
alerts = " ".join(r["expr"] for r in rules)
for need in ("zr_node_state", "zr_group_state", "zr_group_start_time_seconds", "up{", "zr_up"):
    if need not in alerts:
        bad.append(f"no alert rule uses {need}")
print("\n".join(bad) if bad else f"ok: {len(queries)} queries name only served metrics")
sys.exit(1 if bad else 0)
EOF
fi

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "package test passed"
