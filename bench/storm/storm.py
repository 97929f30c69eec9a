#!/usr/bin/env python3
"""The storm benchmark: zrsimd plays a generated domain of 128 nodes and 10,000 resource groups (half
of them off-line) and pushes a storm of group state changes (default 5000 per second for 10 s) to one client at a time.
For each client it measures the client's CPU time over the storm and the second after it, per
change, and whether every change had been taken off the socket and handled within 1 s of the
storm's end:

  (a) reader    a bare reader: drains the socket and splits frames (bench_storm_client reader)
  (b) pump      the library's pump: decodes and dispatches (bench_storm_client pump)
  (c) zrctl     zrctl watch --json writing to /dev/null
  (d) console   the console with its main window listing every group, offscreen, and on Xvfb
                where Xvfb exists
  (e) filtered  the same with the main window showing "On-line Groups": the storm's off-line
                groups flip through their pending state, which counts as on-line, so half of the
                changes make a group enter the list and leave it again
  (f) filtered  "Groups Not On-line": the same groups leave the list and come back
  (g) one node  the node chooser on node001 (its 79 groups shown)

Every figure is also given as a ratio to (a) of the same run. Goals: (b) at most 2 x (a); the
console on Xvfb at most 10 % of one core at 5000 changes per second; filtered (e), (f) and (g) at most
1.2 x the unfiltered console (d) on the same platform.

  bench_storm [--rate N] [--seconds T] [--only a,b,c,d,e,f,g] [--keep DIR]
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

PATHS = {
    "zrsimd": "@ZRSIMD@",
    "client": "@CLIENT@",
    "zrctl": "@ZRCTL@",
    "console": "@CONSOLE@",
    "bundle": "@BUNDLE@",
}
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """CPU time of a process so far, every thread (nanoseconds from the scheduler where it keeps
    them, else user plus system time in clock ticks)."""
    total = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        return total / 1e9
    except (OSError, ValueError, IndexError):
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def tcp_queues(port):
    """(bytes unread by the client, bytes unsent by the simulator) on connections to port."""
    unread = unsent = 0
    with open("/proc/net/tcp") as f:
        next(f)
        for line in f:
            p = line.split()
            local, remote = int(p[1].split(":")[1], 16), int(p[2].split(":")[1], 16)
            tx, rx = (int(x, 16) for x in p[4].split(":"))
            if remote == port:
                unread += rx
            if local == port:
                unsent += tx
    return unread, unsent


class Sim:
    def __init__(self, work, rate_port):
        self.work = work
        self.port = rate_port
        self.ctl_path = os.path.join(work, "ctl")
        self.log = open(os.path.join(work, "zrsimd.log"), "w")
        self.proc = subprocess.Popen(
            [PATHS["zrsimd"], "--state", os.path.join(work, "state.json"), "--generate",
             "nodes=128,groups=10000,procs=1,ips=1,offline=50,domain=bench", "--port", str(self.port),
             "--ctl", self.ctl_path, "--any-user"],
            stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 180
        while time.time() < deadline:
            if self.proc.poll() is not None:
                sys.exit("bench_storm: zrsimd ended; see " + self.log.name)
            with open(self.log.name) as f:
                if "zrsimd: domain" in f.read():
                    return
            time.sleep(0.2)
        sys.exit("bench_storm: zrsimd did not start")

    def ctl(self, cmd):
        s = socket.socket(socket.AF_UNIX)
        s.connect(self.ctl_path)
        s.sendall((cmd + "\n").encode())
        out = b""
        while True:
            b = s.recv(65536)
            if not b:
                break
            out += b
        return out.decode().strip()

    def stop(self):
        self.proc.terminate()
        self.proc.wait(30)


def wait_idle(pid, limit=120, quiet=0.05):
    """Waits until the process uses less than quiet seconds of CPU in a second (its start-up done)."""
    end = time.time() + limit
    last = cpu_seconds(pid)
    while time.time() < end:
        time.sleep(1)
        now = cpu_seconds(pid)
        if now - last < quiet:
            return True
        last = now
    return False


def run_storm(sim, pid, rate, seconds, extra_pids=()):
    """Storm against one client; returns (cpu per change in s, total cpu, drained within 1 s, extra cpu)."""
    c0 = cpu_seconds(pid)
    e0 = [cpu_seconds(p) for p in extra_pids]
    answer = sim.ctl(f"storm {rate} {seconds}")
    if not answer.startswith("OK"):
        sys.exit("bench_storm: storm refused: " + answer)
    t0 = time.time()
    while True:
        time.sleep(0.1)
        st = sim.ctl("status")
        if "storm=0" in st:
            break
        if time.time() - t0 > seconds + 30:
            sys.exit("bench_storm: the storm did not end")
    sent = int(st.rsplit("sent=", 1)[1].split()[0])
    # Within 1 s of the end everything must be off the socket and handled (the client idle again).
    time.sleep(1.0)
    unread, unsent = tcp_queues(sim.port)
    c1 = cpu_seconds(pid)
    e1 = [cpu_seconds(p) for p in extra_pids]
    time.sleep(0.3)
    settled = cpu_seconds(pid) - c1 < 0.03
    drained = unread == 0 and unsent == 0 and settled
    extra = sum(b - a for a, b in zip(e0, e1))
    return sent, (c1 - c0), drained, extra


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rate", type=int, default=5000)
    ap.add_argument("--seconds", type=int, default=10)
    ap.add_argument("--only", default="a,b,c,d,e,f,g")
    ap.add_argument("--keep", help="work directory to keep (logs)")
    args = ap.parse_args()
    only = set(args.only.split(","))
    work = args.keep or tempfile.mkdtemp(prefix="bench_storm.")
    os.makedirs(work, exist_ok=True)
    sim = Sim(work, free_port())
    results = []  # (label, sent, cpu, drained, note)
    try:
        for kind in ("a", "b"):
            if kind not in only:
                continue
            mode = "reader" if kind == "a" else "pump"
            p = subprocess.Popen([PATHS["client"], mode, str(sim.port), str(args.seconds + 40)],
                                 stdout=subprocess.PIPE, text=True)
            if p.stdout.readline().strip() != "ready":
                sys.exit(f"bench_storm: the {mode} client did not start")
            sent, cpu, drained, _ = run_storm(sim, p.pid, args.rate, args.seconds)
            p.terminate()  # the client ends its run and reports
            out = p.communicate(timeout=60)[0]
            frames = int(out.split("frames", 1)[1].split()[0]) if "frames" in out else -1
            results.append((f"({kind}) {mode}", sent, cpu, drained and frames >= sent,
                            f"{frames} frames"))
        if "c" in only:
            env = dict(os.environ, ZR_DOMAIN="bench")
            p = subprocess.Popen([PATHS["zrctl"], "-domain", "bench", "-connect", "node001:127.0.0.1", "-port",
                                  str(sim.port), "--json", "watch"], stdout=subprocess.DEVNULL, env=env)
            time.sleep(2)
            if p.poll() is not None:
                sys.exit("bench_storm: zrctl watch ended")
            sent, cpu, drained, _ = run_storm(sim, p.pid, args.rate, args.seconds)
            p.terminate()
            p.wait(30)
            results.append(("(c) zrctl watch --json", sent, cpu, drained, ""))
        shows = {"d": ("all", [], "console"), "e": ("online", [], "on-line only"),
                 "f": ("offline", [], "not on-line only"), "g": ("all", ["--node", "node001"], "node001 only")}
        consoles = [(k, shows[k]) for k in "defg" if k in only]
        if consoles:
            console_dir = os.path.join(work, "console")
            os.makedirs(os.path.join(console_dir, "help"), exist_ok=True)
            shutil.copy(PATHS["bundle"], os.path.join(console_dir, "zrconsole.znc"))
            platforms = [("offscreen", None)]
            if shutil.which("Xvfb"):
                platforms.append(("Xvfb", ":%d" % (300 + os.getpid() % 300)))
            for name, display in platforms:
                xvfb = None
                env = dict(os.environ, ZR_DIR=work + "/", ZR_CONSOLE_DIR=console_dir + "/", ZR_DOMAIN="bench")
                if display:
                    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    time.sleep(1)
                    env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
                else:
                    env.update(QT_QPA_PLATFORM="offscreen")
                for kind, (show, more, what) in consoles:
                    log = open(os.path.join(work, f"console-{kind}-{name}.log"), "w")
                    p = subprocess.Popen([PATHS["console"], "--show", show] + more + ["-devo", "-domain", "bench", "-connect",
                                          "node001:127.0.0.1", "-port", str(sim.port)],
                                         stdout=log, stderr=subprocess.STDOUT, env=env, cwd=work)
                    time.sleep(3)
                    if p.poll() is not None or not wait_idle(p.pid):
                        sys.exit(f"bench_storm: the console did not settle ({name}); see {log.name}")
                    extra = [xvfb.pid] if xvfb else []
                    sent, cpu, drained, xcpu = run_storm(sim, p.pid, args.rate, args.seconds, extra)
                    note = f"Xvfb itself {xcpu / args.seconds * 100:.1f} % of a core" if xvfb else ""
                    label = f"({kind}) {what}, {name}"
                    results.append((label, sent, cpu, drained, note))
                    p.terminate()
                    p.wait(30)
                if xvfb:
                    xvfb.terminate()
                    xvfb.wait(10)
    finally:
        sim.stop()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    base = next((r for r in results if r[0].startswith("(a)")), None)
    base_per = base[2] / max(base[1], 1) if base else None
    print(f"storm: {args.rate} changes/s for {args.seconds} s, 128 nodes, 10,000 groups")
    print(f"{'client':32} {'changes':>8} {'CPU s':>7} {'µs/change':>10} {'% core':>7} {'x (a)':>7}  all shown <= 1 s")
    ok = True
    for label, sent, cpu, drained, note in results:
        per = cpu / max(sent, 1)
        ratio = f"{per / base_per:7.2f}" if base_per else "      -"
        print(f"{label:32} {sent:8d} {cpu:7.3f} {per * 1e6:10.2f} {cpu / args.seconds * 100:7.1f} {ratio}  "
              f"{'yes' if drained else 'NO'}{'  (' + note + ')' if note else ''}")
        ok = ok and drained
    goals = []
    pump = next((r for r in results if r[0].startswith("(b)")), None)
    if pump and base_per:
        r = pump[2] / max(pump[1], 1) / base_per
        goals.append(("(b) at most 2 x (a)", r <= 2.0, f"{r:.2f} x"))
    xvfb = next((r for r in results if r[0] == "(d) console, Xvfb"), None)
    if xvfb:
        share = xvfb[2] / args.seconds * 100 * 5000 / args.rate
        goals.append(("console on Xvfb at most 10 % of a core at 5000/s", share <= 10.0, f"{share:.1f} %"))
    for name in ("offscreen", "Xvfb"):
        d = next((r for r in results if r[0] == f"(d) console, {name}"), None)
        for e in (r for r in results if r[0][:3] in ("(e)", "(f)", "(g)") and r[0].endswith(", " + name)):
            if d:
                r = (e[2] / max(e[1], 1)) / (d[2] / max(d[1], 1))
                goals.append((f"{e[0][:3]} at most 1.2 x (d), {name}", r <= 1.2, f"{r:.2f} x"))
    for text, met, value in goals:
        print(f"goal: {text}: {value} {'met' if met else 'NOT met'}")
        ok = ok and met
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
