"""Prints the benchmarks' Google Benchmark JSON files (with --benchmark_repetitions) as one
table of medians: operation, ms per call, multiple of the frame memcpy timed beside it (a
copy of a frame in no cache), and multiple of the peer's time with the peer's name, where a
peer ran. A benchmark that also times its late frames (counters late_ms and x_memcpy_late,
bench_sources) gets a second line for them, marked "(late)"."""
import json
import sys

UNIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def rows(path):
    with open(path) as f:
        text = f.read()
    if not text.strip():
        return  # a program none of whose benchmarks was selected
    data = json.loads(text)
    program = path.rsplit("/", 1)[-1].removesuffix(".json").removeprefix("bench_")
    for b in data.get("benchmarks", []):
        if b.get("aggregate_name", "median") != "median":
            continue
        name = b["run_name"].replace("/manual_time", "").replace("/iterations:1", "")
        ms = b["real_time"] * UNIT[b.get("time_unit", "ns")]
        memcpy = b.get("x_memcpy")
        peer = b.get("x_peer")
        label = b.get("label", "")
        yield program, name, ms, memcpy, peer, label
        if "late_ms" in b:
            yield program, name + " (late)", b["late_ms"], b.get("x_memcpy_late"), None, ""


def main(paths):
    table = [r for p in paths for r in rows(p)]
    width = max([len(f"{p}: {n}") for p, n, *_ in table] + [9])
    print(f"{'operation':<{width}}  {'ms':>9}  {'x memcpy':>9}  {'memcpy ms':>9}  {'x peer':>7}  peer")
    for program, name, ms, memcpy, peer, label in table:
        op = f"{program}: {name}"
        x = f"{memcpy:9.2f}" if memcpy else f"{'':9}"
        copy = f"{ms / memcpy:9.3f}" if memcpy else f"{'':9}"
        p = f"{peer:7.2f}" if peer else f"{'':7}"
        who = label.removeprefix("peer: ") if peer else ""
        print(f"{op:<{width}}  {ms:9.3f}  {x}  {copy}  {p}  {who}")
    print("x memcpy: multiple of a memcpy of a 1280x720 frame in no cache (both buffers flushed first)")


if __name__ == "__main__":
    main(sys.argv[1:])
