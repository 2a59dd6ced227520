#!/usr/bin/env python3
"""Runs the heavy debris scene in the engine, in raw Bullet (stock settings, and the settings the engine
used to set) and in Godot 3.2, interleaved round by round, and prints each program's step times, the
ratios between them and how the step cost grows with the brick count.

  tools/peer/compare.py [--rounds 5] [--sizes 240,480,960,1920] [--build build]

Builds what it runs: the engine's bench in the given build tree, the Bullet program beside it
(BUILD/peer-bullet), and installs Debian's godot3-server with apt when it is missing. Ratios are taken
within one round (the programs run back to back) and their median is shown, as absolute times on a
shared machine wander from minute to minute. Peak memory is each process's maximum resident size."""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def Run(argv, env=None):
    """Runs a program; returns its standard output and its peak resident size in KB."""
    process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    out = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{argv[0]} failed with exit code {process.returncode}")
    return out, usage.ru_maxrss


def Build(build):
    subprocess.run(["cmake", "--build", build, "--target", "physics_heavy_bench"], check=True,
                   stdout=subprocess.DEVNULL)
    peer = os.path.join(build, "peer-bullet")
    subprocess.run(["cmake", "-S", os.path.join(HERE, "bullet"), "-B", peer, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", peer], check=True, stdout=subprocess.DEVNULL)
    if not shutil.which("godot3-server"):
        apt = ["apt-get", "install", "-y", "godot3-server"]
        if os.geteuid() != 0:
            apt = ["sudo"] + apt
        subprocess.run(apt, check=True, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
    return os.path.join(build, "bench", "physics", "physics_heavy_bench"), os.path.join(peer, "heavy_scene_bullet")


def Programs(bench, bullet, baseline=None):
    """Each program: a name and a function from a brick count to (mean_us, p99_us, awake, peak_kb, cpu_us);
    cpu_us, the step's thread CPU time, is None for Godot, whose script cannot read it."""
    def EngineBench(path):
        def Go(bricks):
            out, peak = Run([path, f"--benchmark_filter=BM_HeavySceneStep/{bricks}/", "--benchmark_format=json"])
            row = json.loads(out)["benchmarks"][0]
            return row["mean_us"], row["p99_us"], int(row["awake"]), peak, row["cpu_us"]
        return Go
    Engine = EngineBench(bench)

    def Bullet(*flags):
        def Go(bricks):
            out, peak = Run([bullet, "--bricks", str(bricks), *flags])
            row = json.loads(out)
            return row["mean_us"], row["p99_us"], row["awake"], peak, row["cpu_us"]
        return Go

    def Godot(bricks):
        out, peak = Run(["godot3-server", "--path", os.path.join(HERE, "godot"), "--fixed-fps", "50"],
                        env=dict(os.environ, BRICKS=str(bricks)))
        line = next(l for l in out.splitlines() if l.startswith("RESULT "))
        row = json.loads(line[len("RESULT "):])
        return row["mean_us"], row["p99_us"], row["awake"], peak, None

    programs = [("engine", Engine), ("godot", Godot), ("bullet", Bullet()),
                ("bullet-engine-settings", Bullet("--engine-settings"))]
    if baseline:
        programs.append(("engine-before", EngineBench(baseline)))
    return programs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--sizes", default="240,480,960,1920")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--baseline", help="another build's physics_heavy_bench, run alongside as engine-before")
    parser.add_argument("--engine-bench", help="the engine's physics_heavy_bench to run instead of the build tree's")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    bench, bullet = Build(args.build)
    programs = Programs(args.engine_bench or bench, bullet, baseline=args.baseline)
    names = [name for name, _ in programs]
    results = {(n, s): [] for n in names for s in sizes}
    for r in range(args.rounds):
        for size in sizes:
            for name, go in programs:
                results[(name, size)].append(go(size))
                mean, p99, awake, peak, cpu = results[(name, size)][-1]
                cpu_text = f"  cpu {cpu / 1000:6.2f} ms" if cpu is not None else ""
                print(f"round {r + 1} {size:5d} bricks  {name:24s} mean {mean / 1000:6.2f} ms  "
                      f"p99 {p99 / 1000:6.2f} ms  awake {awake:4d}  peak {peak / 1024:5.1f} MB{cpu_text}", flush=True)

    median = statistics.median
    base = 480 if 480 in sizes else sizes[0]
    print(f"\nThe scene at {base} bricks (medians over {args.rounds} rounds):")
    print("| program | mean step | p99 step | awake at the end | peak memory |")
    print("|---|---|---|---|---|")
    for n in names:
        rows = results[(n, base)]
        print(f"| {n} | {median(r[0] for r in rows) / 1000:.2f} ms | {median(r[1] for r in rows) / 1000:.2f} ms | "
              f"{median(r[2] for r in rows):.0f} | {max(r[3] for r in rows) / 1024:.1f} MB |")

    def Ratio(a, b, size, field=0):
        return median(x[field] / y[field] for x, y in zip(results[(a, size)], results[(b, size)]))

    print("\nMean step ratios, the median of each round's ratio:")
    for size in sizes:
        print(f"  {size:5d} bricks: engine / godot {Ratio('engine', 'godot', size):.2f}   "
              f"engine / bullet {Ratio('engine', 'bullet', size):.2f}   "
              f"engine / bullet with the engine's old settings {Ratio('engine', 'bullet-engine-settings', size):.2f}")
    if "engine-before" in names:
        for size in sizes:
            print(f"  {size:5d} bricks: engine / engine-before {Ratio('engine', 'engine-before', size):.2f}   "
                  f"engine-before / godot {Ratio('engine-before', 'godot', size):.2f}   "
                  f"engine-before / bullet {Ratio('engine-before', 'bullet', size):.2f}")
    print("\nThread CPU time per step, engine / bullet (steadier when the machine is busy):")
    for size in sizes:
        print(f"  {size:5d} bricks: {Ratio('engine', 'bullet', size, 4):.2f}")

    print(f"\nScaling: mean step at each size over the mean step at {sizes[0]} bricks (median of rounds):")
    for n in names:
        growth = [median(x[0] / y[0] for x, y in zip(results[(n, s)], results[(n, sizes[0])])) for s in sizes]
        print(f"  {n:24s} " + "  ".join(f"{s}: {g:5.2f}" for s, g in zip(sizes, growth)))
    print("Scaling of the thread CPU time per step:")
    for n in ("engine", "bullet"):
        growth = [median(x[4] / y[4] for x, y in zip(results[(n, s)], results[(n, sizes[0])])) for s in sizes]
        print(f"  {n:24s} " + "  ".join(f"{s}: {g:5.2f}" for s, g in zip(sizes, growth)))


if __name__ == "__main__":
    main()
