#!/usr/bin/env bash
# The simulator's own CPU for a failover on a generated domain, and for a storm over it:
#
#   bench/sim/failover_cpu.sh ZRSIMD [GROUPS] [NODES]
#
# Starts ZRSIMD on a generated domain (default 50000 groups on 128 nodes, one process and one
# address each, every group on-line), fails the first node, waits until every group is on-line
# again, and prints the simulator's CPU seconds for the failover (per group that failed over) and
# for a storm of 5000 changes per second for 5 s. Run it on a quiet machine.
set -euo pipefail
sim=${1:?usage: failover_cpu.sh ZRSIMD [GROUPS] [NODES]}
groups=${2:-50000}
nodes=${3:-128}
dir=$(mktemp -d /tmp/zr-failover.XXXXXX)
port=$((20000 + RANDOM % 20000))
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$dir"' EXIT
"$sim" --state "$dir/state.json" --generate "nodes=$nodes,groups=$groups,procs=1,ips=1" --port "$port" \
  --ctl "$dir/ctl" --step-ms 20 --any-user >"$dir/sim.log" 2>&1 &
pid=$!
ctl() { "$sim" ctl --ctl "$dir/ctl" "$@"; }
cpu() { awk '{ print ($14 + $15) }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
until ctl status >/dev/null 2>&1; do sleep 0.2; done
field() { ctl status | tr ' ' '\n' | sed -n "s/^$1=//p"; }
online=$(field online)
first=$(ctl dump | python3 -c 'import json,sys; d=json.load(sys.stdin); n=d.get("nodes",[]); print(n[0]["name"] if isinstance(n,list) else sorted(n)[0])' 2>/dev/null || echo node1)
moving=$(ctl dump | python3 -c "
import json,sys
d=json.load(sys.stdin); r=d.get('rules',[])
r = r if isinstance(r,list) else list(r.values())
print(sum(1 for g in r if g.get('type')==2 and g.get('node')=='$first'))" 2>/dev/null || echo 0)
c0=$(cpu); t0=$(date +%s.%N)
ctl fail "$first" >/dev/null
sleep 1
while [ "$(field online)" -lt "$online" ]; do sleep 0.2; done
c1=$(cpu); t1=$(date +%s.%N)
echo "failover of node $first ($moving groups of $groups on $nodes nodes): simulator CPU $(calc %.2f "($c1 - $c0) / $hz") s, $(calc %.3f "($c1 - $c0) * 1000 / $hz / ($moving > 0 ? $moving : 1)") ms per group, wall $(calc %.1f "$t1 - $t0") s"
c0=$(cpu)
ctl storm 5000 5 >/dev/null
sleep 5.5
while [ "$(field storm)" = 1 ]; do sleep 0.1; done
c1=$(cpu)
echo "storm of 5000 changes/s for 5 s over $groups groups: simulator CPU $(calc %.2f "($c1 - $c0) / $hz") s"
