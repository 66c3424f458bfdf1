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
    for k, spec in enumerate(sys.argv[3:]):
        label, path = spec.split("=", 1)
        rows, count_in = seconds(path)
        t = [r[0] for r in rows]
        c = colours[k % len(colours)]
        ax.plot(t, [r[2] for r in rows], color=c, linewidth=1.6, label=f"{label}: p99")
        ax.plot(t, [r[1] for r in rows], color=c, linewidth=1.0, linestyle="--", label=f"{label}: p50")
    ax.axhline(1.5, color="grey", linewidth=0.8, linestyle=":")
    ax.text(0.2, 1.55, "1.5 ms", color="grey", fontsize=8)
    if count_in is not None:
        ax.axvline(count_in, color="black", linewidth=0.8, linestyle=":")
        ax.text(count_in + 0.3, ax.get_ylim()[1] * 0.9, "count-in", fontsize=8)
    ax.set_xlabel("second of the run")
    ax.set_ylabel("update + draw, ms (each second's 60 frames)")
    ax.set_title(title)
    ax.set_ylim(bottom=0)
    ax.grid(alpha=0.3)
    ax.legend(fontsize=8, loc="upper right")
    fig.tight_layout()
    fig.savefig(out)


if __name__ == "__main__":
    main()
