#!/usr/bin/env python3
"""Staged saving seen from outside the process.

stagedsave_probe runs under strace's fault injector: the Nth call of a file
system call fails with EIO, or the process is killed at it. After each run the
recovery (the probe's "recover", the same function start-up runs) must leave
the save folder all old or all new with nothing else in it, and a failed
commit must have said one of its texts. Then a commit killed in the middle, in
a copy of the runtime folder's savedata/, is whole after the next start of
tavringame, which writes its "Save recovery:" trail line.

usage: blackbox.py PROBE TAVRINGAME RUN_DIR SCRATCH_DIR
exit 77 when the system does not let strace trace (ctest counts it skipped).
"""
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

PROBE, GAME, RUN_DIR, SCRATCH = sys.argv[1:5]
STRACE = shutil.which("strace")

TEXTS = {
    "Cannot create a staged save file",
    "A save target is a directory",
    "Cannot back up an existing save file",
    "Cannot inspect the existing save file",
    "Cannot install a staged save file",
    "Save rollback failed; original backup files were retained",
}

OLD = {"1ge.dat": b"old ge", "savedat.dat": b"cursor"}
GROUP = {"1ge.dat": b"new ge", "1pp2.dat": b"new pp2"}
NEW = {**OLD, **GROUP}

# The calls a commit makes on its files: failed with EIO, or killed at.
FAULT_CALLS = ["openat", "write", "fsync", "renameat2", "unlink", "flock", "close", "newfstatat"]
KILL_CALLS = ["write", "fsync", "renameat2", "unlink"]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def lay(folder, files):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def snapshot(folder):
    files = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as f:
            files[name] = f.read()
    return files


def commit_args(folder):
    """The probe's commit of GROUP into folder, from sources beside it."""
    sources = os.path.join(os.path.dirname(folder), "sources")
    if not os.path.isdir(sources):
        lay(sources, GROUP)
    return [PROBE, "commit", folder] + [f"{name}={os.path.join(sources, name)}" for name in GROUP]


def traced(args, inject=None, count_call=None, log=None):
    cmd = [STRACE, "-f", "-qq"]
    if count_call:
        cmd += ["-y", "-e", f"trace={count_call}", "-o", log]
    else:
        cmd += ["-o", "/dev/null", "-e", f"trace={inject.split(':')[0]}", "-e", f"inject={inject}"]
    return subprocess.run(cmd + args, capture_output=True, timeout=60)


def calls_on(call, folder):
    """The numbers of the calls of one kind that touch the save folder (the
    loader's and the sources' calls are not the commit's)."""
    lay(folder, OLD)
    log = os.path.join(os.path.dirname(folder), "count.log")
    traced(commit_args(folder), count_call=call, log=log)
    numbers = []
    with open(log, encoding="utf-8", errors="replace") as f:
        calls = [line for line in f if f"{call}(" in line and "resumed>" not in line]
    for n, line in enumerate(calls, 1):
        if folder in line:
            numbers.append(n)
    return numbers


def recover(folder):
    r = subprocess.run([PROBE, "recover", folder], capture_output=True, timeout=60)
    check(r.returncode == 0, f"recover exit {r.returncode}")
    return snapshot(folder)


def sweep(call, kind):
    folder = os.path.join(SCRATCH, f"{call}-{kind}", "savedata")
    numbers = calls_on(call, folder)
    seen_new = False
    for n in numbers:
        lay(folder, OLD)
        how = "error=EIO" if kind == "fail" else "signal=SIGKILL"
        r = traced(commit_args(folder), inject=f"{call}:{how}:when={n}")
        stderr = r.stderr.decode("utf-8", "replace").strip()
        after = recover(folder)
        label = f"{call} #{n} ({kind}, exit {r.returncode}, {stderr!r})"
        if kind == "fail" and r.returncode == 0:
            check(after == NEW, f"{label}: committed but not new after recovery")
        elif kind == "fail" and r.returncode == 1:
            check(stderr in TEXTS or stderr.startswith("stagedsave_probe:"), f"{label}: not a staged-save text")
            check(after == OLD, f"{label}: not old after recovery")
        else:
            check(after in (OLD, NEW), f"{label}: mixed or untidy after recovery: {sorted(after)}")
        if kind == "kill":
            check(not (seen_new and after == OLD), f"{label}: old again after a later kill")
            seen_new = seen_new or after == NEW
    return len(numbers)


def copy_runtime(dest):
    shutil.rmtree(dest, ignore_errors=True)
    for root, dirs, files in os.walk(RUN_DIR):
        rel = os.path.relpath(root, RUN_DIR)
        os.makedirs(os.path.join(dest, rel), exist_ok=True)
        for name in files:
            src = os.path.join(root, name)
            dst = os.path.join(dest, rel, name)
            if name.endswith((".dll", ".data", ".so")) or name == "tavringame":
                try:
                    os.link(src, dst)
                    continue
                except OSError:
                    pass
            shutil.copy2(src, dst)


def game_start_mends_a_killed_commit():
    run = os.path.join(SCRATCH, "run")
    copy_runtime(run)
    folder = os.path.join(run, "savedata")
    # Killed at the second move (the install of the first file): the first
    # file is new, the rest still old.
    lay(folder, OLD)
    r = traced(commit_args(folder), inject="renameat2:signal=SIGKILL:when=2")
    check(r.returncode != 0, f"the commit was not killed (exit {r.returncode})")
    crashed = snapshot(folder)
    check(crashed not in (OLD, NEW), "the killed commit left nothing to mend")
    home = os.path.join(SCRATCH, "home")
    shutil.rmtree(home, ignore_errors=True)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", TAVRIN_HEADLESS="1",
               TAVRIN_MESSAGEBOX="yes", TAVRIN_KIT_CLOCK="step", TAVRIN_KIT_FRAMES="5", XDG_DATA_HOME=home)
    g = subprocess.run([os.path.join(run, "tavringame"), "-lang=en"], cwd=run, env=env, capture_output=True,
                       timeout=120)
    check(g.returncode == 0, f"tavringame exit {g.returncode}: {g.stdout[-400:]!r} {g.stderr[-400:]!r}")
    check(snapshot(folder) == OLD, f"savedata after the start: {sorted(snapshot(folder))}")
    trail = os.path.join(home, "tavrin-morvade", "error", "error.txt")
    lines = open(trail, encoding="cp932", errors="replace").read().splitlines() if os.path.exists(trail) else []
    recovery = [line for line in lines if "Save recovery:" in line]
    check(len(recovery) == 1, f"trail lines of the recovery: {recovery}")


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    if STRACE is None or subprocess.run([STRACE, "-f", "-qq", "-o", "/dev/null", "true"]).returncode != 0:
        print("strace cannot trace here")
        return 77
    jobs = [(call, "fail") for call in FAULT_CALLS] + [(call, "kill") for call in KILL_CALLS]
    with ThreadPoolExecutor(max_workers=max(1, min(4, os.cpu_count() or 1))) as pool:
        totals = pool.map(lambda job: sweep(*job), jobs)
    counts = {f"{call} {kind}": total for (call, kind), total in zip(jobs, totals)}
    check(counts["fsync fail"] > 0 and counts["renameat2 kill"] > 0,
          f"the commit makes no flushes or moves: {counts}")
    game_start_mends_a_killed_commit()
    print(f"{sum(counts.values())} injected runs: " + ", ".join(f"{k} {v}" for k, v in counts.items()))
    print(f"{len(failures)} failures")
    if failures:
        return 1
    shutil.rmtree(SCRATCH, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
