#!/usr/bin/env bash
# One `zrctl metrics` scrape of a generated domain: zrctl's CPU and maximum resident size, the size
# of the text, and the simulator's CPU for answering it.
#
#   bench/zrctl/metrics_scrape.sh ZRSIMD ZRCTL [GROUPS] [NODES]
#
# Starts ZRSIMD on a generated domain (default 50,000 groups on 128 nodes, one process and one
# address each), scrapes it once with ZRCTL under /usr/bin/time -v and prints the figures. Run it
# on a quiet machine.
set -euo pipefail
sim=${1:?usage: metrics_scrape.sh ZRSIMD ZRCTL [GROUPS] [NODES]}
zrctl=${2:?usage: metrics_scrape.sh ZRSIMD ZRCTL [GROUPS] [NODES]}
groups=${3:-50000}
nodes=${4:-128}
[ -x /usr/bin/time ] || { echo "metrics_scrape.sh: /usr/bin/time is needed (Debian package time)" >&2; exit 2; }
dir=$(mktemp -d /tmp/zr-metrics.XXXXXX)
port=$((20000 + RANDOM % 20000))
pid=
trap '[ -n "$pid" ] && { kill $pid 2>/dev/null; wait $pid 2>/dev/null; }; rm -rf "$dir"' EXIT
"$sim" --state "$dir/state.json" --generate "nodes=$nodes,groups=$groups,procs=1,ips=1,domain=bench" \
  --port "$port" --ctl "$dir/ctl" --any-user >"$dir/sim.log" 2>&1 &
pid=$!
until "$sim" ctl --ctl "$dir/ctl" status >/dev/null 2>&1; do sleep 0.2; done
hz=$(getconf CLK_TCK)
cpu() { awk '{ print ($14 + $15) }' "/proc/$pid/stat"; }
run() {
  /usr/bin/time -v -o "$dir/time" "$zrctl" -domain bench -connect "node001:127.0.0.1" -port "$port" \
    metrics >"$dir/metrics.txt"
}
# A first scrape settles the simulator (its journal after the generation); the second is measured.
run
sleep 1
c0=$(cpu)
run
c1=$(cpu)
tv() { sed -n "s/^[[:space:]]*$1: //p" "$dir/time"; }
user=$(tv "User time (seconds)")
sys=$(tv "System time (seconds)")
wall=$(tv "Elapsed (wall clock) time (h:mm:ss or m:ss)")
rss=$(tv "Maximum resident set size (kbytes)")
bytes=$(stat -c %s "$dir/metrics.txt")
lines=$(grep -vc '^#' "$dir/metrics.txt" || true)
awk -v u="$user" -v s="$sys" -v w="$wall" -v r="$rss" -v b="$bytes" -v l="$lines" -v c="$((c1 - c0))" \
  -v hz="$hz" -v g="$groups" -v n="$nodes" 'BEGIN {
  printf "zrctl metrics, %d groups on %d nodes: zrctl CPU %.2f s (user %.2f, sys %.2f), max resident %.1f MB, wall %s\n", g, n, u + s, u, s, r / 1024, w
  printf "text: %.1f MB in %d samples; simulator CPU for the scrape %.2f s\n", b / 1048576, l, c / hz
}'
