#!/usr/bin/env python3
"""Frame times of one run, second by second: the median and the 99th percentile of each second's
60 frames, from the CSVs the run benchmark writes with QUORREL_FRAME_LOG.

    frame-plot.py OUT.png TITLE LABEL=run.csv [LABEL=other.csv ...]
"""
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def seconds(path):
    frames, start = [], None
    with open(path) as f:
        for row in csv.DictReader(f):
            frames.append(float(row["ms"]))
            if start is None and row["count_in_started"] == "1":
                start = int(row["frame"])
    out = []
    for i in range(0, len(frames), 60):
        chunk = sorted(frames[i:i + 60])
        if not chunk:
            continue
        p50 = chunk[len(chunk) // 2]
        p99 = chunk[min(len(chunk) - 1, int(0.99 * len(chunk)))]
        out.append((i / 60.0, p50, p99))
    return out, (start or 0) / 60.0


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    out, title = sys.argv[1], sys.argv[2]
    fig, ax = plt.subplots(figsize=(9, 4.5), dpi=110)
    colours = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd"]
    count_in = None
    runs = []
    for series in sys.argv[3:]:
        label, path = series.split("=", 1)
        rows, count_in = seconds(path)
        runs.append((label, rows))
    # Seconds that loaded pictures reach hundreds of milliseconds: the axis stops short of them
    # and their figures are written at its top edge, so the rest stays readable.
    p99s = sorted(r[2] for _, rows in runs for r in rows)
    top = max(8.0, 1.5 * p99s[int(0.9 * (len(p99s) - 1))]) if p99s else 8.0
    for k, (label, rows) in enumerate(runs):
        t = [r[0] for r in rows]
        c = colours[k % len(colours)]
        ax.plot(t, [min(r[2], top) for r in rows], color=c, linewidth=1.6, label=f"{label}: p99")
        ax.plot(t, [min(r[1], top) for r in rows], color=c, linewidth=1.0, linestyle="--", label=f"{label}: p50")
        for r in rows:
            if r[2] > top:
                ax.annotate(f"{r[2]:.0f} ms", (r[0], top), xytext=(3, -12 - 10 * k), textcoords="offset points",
                            fontsize=7, color=c)
    ax.axhline(1.5, color="grey", linewidth=0.8, linestyle=":")
    ax.text(0.2, 1.55, "1.5 ms", color="grey", fontsize=8)
    if count_in is not None:
        ax.axvline(count_in, color="black", linewidth=0.8, linestyle=":")
        ax.text(count_in + 0.3, top * 0.55, "count-in", fontsize=8)
    ax.set_xlabel("second of the run")
    ax.set_ylabel("update + draw, ms (each second's 60 frames)")
    ax.set_title(title)
    ax.set_ylim(0, top * 1.02)
    ax.grid(alpha=0.3)
    ax.legend(fontsize=8, loc="upper center", ncol=2)
    fig.tight_layout()
    fig.savefig(out)


if __name__ == "__main__":
    main()
