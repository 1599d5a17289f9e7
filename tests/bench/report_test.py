#!/usr/bin/env python3
"""bench/report.py: figures read back from kv_bench's JSON and the scripts'
lines, set against their baselines and goals."""
import importlib.util
import json
import os
import sys
import tempfile
import unittest

REPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "report.py")
spec = importlib.util.spec_from_file_location("report", REPORT)
report = importlib.util.module_from_spec(spec)
spec.loader.exec_module(report)


def aggregate(name, kind, time, unit="ns", **extra):
    run_name = f"{name}/repeats:5"
    return dict(name=f"{run_name}_{kind}", run_name=run_name, run_type="aggregate", aggregate_name=kind,
                real_time=time, cpu_time=time, time_unit=unit, **extra)


def written(text):
    f = tempfile.NamedTemporaryFile("w", delete=False)
    f.write(text)
    f.close()
    return f.name


class ReadingTest(unittest.TestCase):
    def test_takes_the_median_in_ns_and_leaves_failed_runs_out(self):
        path = written(json.dumps({"benchmarks": [
            aggregate("BM_A", "mean", 9.0, "us"),
            aggregate("BM_A", "median", 2.5, "us", round_trips=9),
            aggregate("BM_A", "stddev", 1.0, "us"),
            aggregate("BM_B/page:1", "median", 3.0, "ms"),
            aggregate("BM_C", "median", 0.0, error_occurred=True, error_message="no daemon"),
        ]}))
        found = report.medians(path)
        os.unlink(path)
        self.assertEqual(sorted(found), ["BM_A", "BM_B/page:1"])
        self.assertEqual(found["BM_A"][0], 2500.0)
        self.assertEqual(found["BM_A"][1]["round_trips"], 9)
        self.assertEqual(found["BM_B/page:1"][0], 3e6)

    def test_reads_the_scripts_lines(self):
        path = written("panel_start_ms 812.5\nfirst_picture_ms 500\n")
        found = report.script_figures(path)
        os.unlink(path)
        self.assertEqual(found, {"panel_start_ms": 812.5, "first_picture_ms": 500.0})


def bench_run(**medians_in_ns):
    """Benchmark name -> (ns, counters), round trips given as (ns, trips)."""
    found = {}
    for name, value in medians_in_ns.items():
        ns, trips = value if isinstance(value, tuple) else (value, None)
        found[name] = (ns, {} if trips is None else {"round_trips": trips})
    return found


def row(lines, figure):
    header = lines[0]
    for line in lines[1:]:
        if line[0] == figure:
            return dict(zip(header, line))
    raise AssertionError(f"no row {figure!r}")


# The spinning floor is the faster here.
FLOOR_2US = {"BM_UnixSocketRoundTrip/spin:0": 3000.0, "BM_UnixSocketRoundTrip/spin:1": 2000.0}


class TableTest(unittest.TestCase):
    def test_daemon_figures_against_the_floor_per_round_trip(self):
        bench = bench_run(**FLOOR_2US, BM_DaemonRoundTrip=5000.0,
                          BM_RegisterWriteThroughOpenHidDevice=(36000.0, 9),
                          BM_EqualizerDragStep=(80000.0, 14),
                          BM_SpeakerRotationTick=(24000.0, 2))
        lines = report.cells(bench, {})
        # (figure, baseline, base value in us, ratio)
        cases = [
            ("daemon round trip (SetEvent)", "floor", "2", "2.50"),
            ("register write (open, write, clear, close)", "floor x 9 round trips", "18", "2.00"),
            # The SDK library's three calls add two round trips each.
            ("EQ drag step", "floor x 20 round trips", "40", "2.00"),
            # Its two calls, two each.
            ("virtual 7.1 rotation tick", "floor x 6 round trips", "12", "2.00"),
        ]
        for figure, baseline, base_value, ratio in cases:
            with self.subTest(figure):
                cells = row(lines, figure)
                self.assertEqual((cells["baseline"], cells["base value"], cells["ratio"]),
                                 (baseline, base_value, ratio))

    def test_goals(self):
        # (benchmarks, script figures, figure, met)
        cases = [
            (dict(BM_EqualizerDragStep=(499000.0, 1)), {}, "EQ drag step", "yes"),
            (dict(BM_EqualizerDragStep=(501000.0, 1)), {}, "EQ drag step", "NO"),
            (dict(BM_SpeakerRotationTick=(600000.0, 1)), {}, "virtual 7.1 rotation tick", "NO"),
            ({}, dict(panel_start_ms=750, first_picture_ms=500), "panel start to first frame", "yes"),
            ({}, dict(panel_start_ms=751, first_picture_ms=500), "panel start to first frame", "NO"),
            ({}, dict(panel_start_ms=751), "panel start to first frame", "n/a"),
            ({}, dict(idle_panel_tray_pct=0.4), "idle CPU, panel in the tray", "yes"),
            ({}, dict(idle_panel_window_pct=0.6), "idle CPU, panel window shown", "NO"),
            ({}, dict(idle_panel_turning_pct=1.9), "CPU, 7.1 speakers turning", "yes"),
            ({}, dict(install_ms=3600, install_waits_ms=1700), "install minus its waits", "yes"),
            ({}, dict(install_ms=3800, install_waits_ms=1700), "install minus its waits", "NO"),
            ({}, dict(install_ms=3800), "install minus its waits", "n/a"),
        ]
        for bench, scripts, figure, met in cases:
            with self.subTest(figure=figure, bench=bench, scripts=scripts):
                self.assertEqual(row(report.cells(bench_run(**bench), scripts), figure)["met"], met)

    def test_the_repaint_is_its_slowest_page_and_needs_all_eight(self):
        pages = {f"BM_MainFormFullRepaint/page:{page}": page * 0.4e6 for page in range(1, 9)}
        cells = row(report.cells(bench_run(**pages), {}), "main-form repaint, slowest page")
        self.assertEqual((cells["value"], cells["ratio"], cells["met"]), ("3.2", "0.80", "yes"))
        del pages["BM_MainFormFullRepaint/page:3"]
        cells = row(report.cells(bench_run(**pages), {}), "main-form repaint, slowest page")
        self.assertEqual((cells["value"], cells["met"]), ("n/a", "n/a"))

    def test_the_floor_is_the_faster_socket_round_trip(self):
        # (plain, spinning, floor in us)
        cases = [(3000.0, 2000.0, "2"), (1500.0, 2000.0, "1.5"), (1500.0, None, "1.5")]
        for plain, spinning, floor in cases:
            with self.subTest(plain=plain, spinning=spinning):
                bench = {"BM_UnixSocketRoundTrip/spin:0": plain}
                if spinning is not None:
                    bench["BM_UnixSocketRoundTrip/spin:1"] = spinning
                cells = row(report.cells(bench_run(**bench), {}), "Unix-socket round trip (floor)")
                self.assertEqual(cells["value"], floor)

    def test_a_missing_floor_leaves_the_ratios_out_but_not_the_figures(self):
        lines = report.cells(bench_run(BM_RegisterWriteThroughOpenHidDevice=(36000.0, 9)), {})
        cells = row(lines, "register write (open, write, clear, close)")
        self.assertEqual((cells["value"], cells["base value"], cells["ratio"]), ("36", "n/a", "-"))


if __name__ == "__main__":
    sys.exit(unittest.main())
