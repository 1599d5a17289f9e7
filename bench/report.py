#!/usr/bin/env python3
"""The figures of one `./kv bench` run in one table, each beside its baseline.

    bench/report.py KV_BENCH_JSON RESULTS

KV_BENCH_JSON is kv_bench's --benchmark_out (JSON, median aggregates);
RESULTS holds the scripts' figures, one "NAME VALUE" a line (the scripts
write them to $KV_BENCH_RESULTS). A figure missing from either (a benchmark
skipped, a script not run) shows as "n/a".

The ratio is the figure divided by its baseline. A daemon figure's baseline
is the Unix-socket round trip between two processes times the round
trips the figure makes, so its ratio says what one of its round trips costs
over the bare socket. A figure without a yardstick of its own has its goal
as the baseline: a ratio under 1 meets it.
"""
import json
import re
import sys

# The SDK library carries a copy of the daemon client of its own, whose
# requests kv_bench's round_trips counter does not see: two for each call.
SDK_ROUND_TRIPS_PER_CALL = 2
EQ_STEP_SDK_CALLS = 3  # ConfigEQ, SetEQ_OnOff, IsEQ_Enable
ROTATION_TICK_SDK_CALLS = 2  # SetVirtual7ch1_OnOff, SetVirtual7ch1

NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def medians(path):
    """Benchmark name (without its "/repeats:N") -> (median real time in ns, its run)."""
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    found = {}
    for run in runs:
        if run.get("aggregate_name") != "median" or run.get("error_occurred"):
            continue
        ns = run["real_time"] * NS_PER_UNIT[run["time_unit"]]
        found[re.sub(r"/repeats:\d+$", "", run["run_name"])] = (ns, run)
    return found


def script_figures(path):
    found = {}
    with open(path) as f:
        for line in f:
            name, value = line.split()
            found[name] = float(value)
    return found


def rows(bench, scripts):
    """(figure, value, unit, baseline, its value, goal, test of value and ratio)."""
    # The faster of the plain socket round trip and the one spinning as the
    # daemon's ends do.
    floors = [bench[name][0] for name in ("BM_UnixSocketRoundTrip/spin:0", "BM_UnixSocketRoundTrip/spin:1")
              if name in bench]
    floor = min(floors) if floors else None

    def ns(name):
        return bench.get(name, (None,))[0]

    def round_trips(name, sdk_calls):
        if name not in bench or "round_trips" not in bench[name][1]:
            return None
        return bench[name][1]["round_trips"] + sdk_calls * SDK_ROUND_TRIPS_PER_CALL

    def on_floor(times):
        return None if floor is None or times is None else floor * times

    def us(value):
        return None if value is None else value / 1e3

    yield ("Unix-socket round trip (floor)", us(floor), "us", "-", None, "-", None)
    yield ("daemon round trip (SetEvent)", us(ns("BM_DaemonRoundTrip")), "us",
           "floor", us(floor), "-", None)
    yield ("sent message, other thread's window", us(ns("BM_SendMessageRoundTrip")), "us",
           "floor", us(floor), "-", None)
    write_trips = round_trips("BM_RegisterWriteThroughOpenHidDevice", 0)
    yield ("register write (open, write, clear, close)",
           us(ns("BM_RegisterWriteThroughOpenHidDevice")), "us",
           f"floor x {write_trips:g} round trips" if write_trips else "floor x round trips",
           us(on_floor(write_trips)), "-", None)
    eq_trips = round_trips("BM_EqualizerDragStep", EQ_STEP_SDK_CALLS)
    yield ("EQ drag step", us(ns("BM_EqualizerDragStep")), "us",
           f"floor x {eq_trips:g} round trips" if eq_trips else "floor x round trips",
           us(on_floor(eq_trips)), "< 500 us", lambda v, r: v < 500)
    tick_trips = round_trips("BM_SpeakerRotationTick", ROTATION_TICK_SDK_CALLS)
    yield ("virtual 7.1 rotation tick", us(ns("BM_SpeakerRotationTick")), "us",
           f"floor x {tick_trips:g} round trips" if tick_trips else "floor x round trips",
           us(on_floor(tick_trips)), "< 500 us", lambda v, r: v < 500)
    yield ("panel start to first frame", scripts.get("panel_start_ms"), "ms",
           "first_picture", scripts.get("first_picture_ms"), "ratio <= 1.5",
           lambda v, r: None if r is None else r <= 1.5)
    repaints = [ns(f"BM_MainFormFullRepaint/page:{page}") for page in range(1, 9)]
    slowest = None if None in repaints else max(repaints) / 1e6
    yield ("main-form repaint, slowest page", slowest, "ms", "goal", 4.0, "< 4 ms", lambda v, r: v < 4)
    for name, label, goal in (("idle_panel_tray_pct", "idle CPU, panel in the tray", 0.5),
                              ("idle_panel_window_pct", "idle CPU, panel window shown", 0.5),
                              ("idle_panel_turning_pct", "CPU, 7.1 speakers turning", 2.0)):
        yield (label, scripts.get(name), "% core", "goal", goal, f"< {goal:g} %",
               lambda v, r, goal=goal: v < goal)
    install = scripts.get("install_ms")
    waits = scripts.get("install_waits_ms")
    yield ("install, all", None if install is None else install / 1e3, "s", "-", None, "-", None)
    yield ("install, its fixed waits", None if waits is None else waits / 1e3, "s", "-", None, "-", None)
    work = None if install is None or waits is None else (install - waits) / 1e3
    yield ("install minus its waits", work, "s", "goal", 2.0, "< 2 s", lambda v, r: v < 2)


def number(value):
    return "n/a" if value is None else f"{value:.3g}" if value < 100 else f"{value:.0f}"


def cells(bench, scripts):
    """The table's rows as text, the header first."""
    lines = [("figure", "value", "unit", "baseline", "base value", "ratio", "goal", "met")]
    for figure, value, unit, baseline, base_value, goal, test in rows(bench, scripts):
        ratio = None if value is None or not base_value else value / base_value
        if test is None:
            met = "-"
        else:
            met = "n/a" if value is None else {None: "n/a", True: "yes", False: "NO"}[test(value, ratio)]
        lines.append((figure, number(value), unit, baseline, number(base_value),
                      "-" if ratio is None else f"{ratio:.2f}", goal, met))
    return lines


def print_table(lines):
    widths = [max(len(line[i]) for line in lines) for i in range(len(lines[0]))]
    right = {1, 4, 5}
    for line in lines:
        print("  ".join(cell.rjust(w) if i in right else cell.ljust(w)
                        for i, (cell, w) in enumerate(zip(line, widths))).rstrip())


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.splitlines()[2].strip())
    print_table(cells(medians(sys.argv[1]), script_figures(sys.argv[2])))


if __name__ == "__main__":
    main()
