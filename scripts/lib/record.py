#!/usr/bin/env python3
"""Runs the scene record's finder of each build and compares what they found. Called by scripts/record.

    record.py short|full --photos FOLDER --jobs N --out FOLDER NAME=FINDER...   the record; the first build is judged
    record.py table --photos FOLDER --jobs N --out FOLDER NAME=FINDER           the guide's accuracy table

A copy counts as found when an occurrence (of its model, in a pooled find) lies within 2 pixels of its true centre.
"""
import argparse
import concurrent.futures
import math
import os
import subprocess
import sys
from collections import defaultdict

PLACES = ["left", "right", "top", "bottom", "top left", "top right", "bottom left", "bottom right"]
# How many scenes each length finds; how many of them the lower instruction sets find and the cost runs take; how
# many turns the timing takes.
LENGTHS = {
    "short": {"scenes": 1500, "more_edges": 0, "other_caps": 200, "cost_scenes": 120, "costly": 2, "turns": 3},
    "full": {"scenes": 10000, "more_edges": 20000, "other_caps": 2000, "cost_scenes": 400, "costly": 6, "turns": 5},
}
# The full record also finds the scenes beside edges among the next numbers, for more copies in each edge cell.
EDGE_KINDS = "edge,ramp,small"
COSTLY_FIRST, COSTLY_KINDS = 900000, 6  # the finder's costly cases: ten numbers each from 900000
CHUNK = 100
HANG_SECONDS = 1800  # a range of scenes that takes longer than this has a find that does not end
FOUND_WITHIN = 2.0
MARGIN = 0.75  # the default least gap of two occurrences, as a fraction of the model's size


class Find:
    __slots__ = ("number", "kind", "place", "offset", "accuracy", "cap", "size", "model", "count", "errors", "ns",
                 "truths", "reports", "line")

    def key(self):
        return (self.number, self.accuracy, self.cap)


def parse(line):
    left, truths, reports = line.split("|")
    f = left.split()
    find = Find()
    find.number, find.kind, find.place, find.offset = int(f[0]), f[1], int(f[2]), float(f[3])
    find.accuracy, find.cap = int(f[4]), int(f[5])
    find.size = (int(f[6]), int(f[7]))
    find.model = (int(f[8]), int(f[9]))
    find.count, find.errors, find.ns = int(f[10]), (int(f[11]), int(f[12])), float(f[13])
    t = truths.split()
    find.truths = [tuple(float(v) for v in t[1 + 4 * i:5 + 4 * i]) for i in range(int(t[0]))]
    r = reports.split()
    find.reports = [tuple(float(v) for v in r[1 + 5 * i:6 + 5 * i]) for i in range(int(r[0]))]
    if len(t) != 1 + 4 * len(find.truths) or len(r) != 1 + 5 * len(find.reports):
        raise ValueError("a line cut short: " + line)
    find.line = line
    return find


def run_finder(finder, photos, mode, first, count, accuracies, caps, kinds=""):
    """Runs one range of scenes; a scene whose find kills the finder is recorded as a crash and the rest go on."""
    finds, crashes = [], []
    while count > 0:
        try:
            proc = subprocess.run([finder, photos, mode, str(first), str(count), accuracies, caps, kinds],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=False,
                                  timeout=HANG_SECONDS)
            output, code, message = proc.stdout, proc.returncode, proc.stderr
        except subprocess.TimeoutExpired as hung:
            output = hung.stdout.decode() if isinstance(hung.stdout, bytes) else hung.stdout or ""
            code, message = "hung", "no end after %d s" % HANG_SECONDS
        last = None
        for line in output.splitlines():
            if line.startswith("# "):
                last = int(line[2:])
            elif line.strip():
                try:
                    finds.append(parse(line))
                except (ValueError, IndexError):
                    pass  # a line cut short by a crash, which is reported below
        if code == 0:
            break
        number = last if last is not None else first
        crashes.append((number, code, message.strip()[-200:]))
        count -= number + 1 - first
        first = number + 1
    return finds, crashes



def run_parallel(builds, photos, jobs, ranges):
    """ranges: (mode, first, count, accuracies, caps). Returns {build: (finds, crashes)}."""
    results = {name: ([], []) for name, _ in builds}
    work = []
    for name, finder in builds:
        for mode, first, count, accuracies, caps, *kinds in ranges:
            for start in range(first, first + count, CHUNK):
                work.append((name, finder, mode, start, min(CHUNK, first + count - start), accuracies, caps, *kinds))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(run_finder, w[1], photos, *w[2:]): w[0] for w in work}
        for future in concurrent.futures.as_completed(futures):
            finds, crashes = future.result()
            results[futures[future]][0].extend(finds)
            results[futures[future]][1].extend(crashes)
    return results


# ---- Judging one find -------------------------------------------------------------------------------------------


def matches(find):
    """For each planted copy: (error, score, report) of the nearest report of its model, or None."""
    out = []
    pooled = find.kind.startswith("pool")
    for tx, ty, _, model in find.truths:
        best = None
        for report in find.reports:
            x, y, score, _, m = report
            if pooled and int(m) != int(model):
                continue
            d = math.hypot(x - tx, y - ty)
            if best is None or d < best[0]:
                best = (d, score, report)
        out.append(best)
    return out


def outward_steps(find, truth, report):
    """How far a report lies outward of the copy along each axis on which the copy touches an edge (negative: inward)."""
    side = PLACES[find.place]
    dx, dy = report[0] - truth[0], report[1] - truth[1]
    steps = []
    if "left" in side:
        steps.append(-dx)
    if "right" in side:
        steps.append(dx)
    if side.startswith("top"):
        steps.append(-dy)
    if side.startswith("bottom"):
        steps.append(dy)
    return steps


def beyond(find, truth, report):
    """How far a report lies outward of the copy, past the edges that the copy touches; 0 if not."""
    if find.place < 0:
        return 0.0
    return max([0.0] + outward_steps(find, truth, report))


def inward(find, truth, report):
    """How far a report lies inward of the copy, away from the edges that the copy touches; 0 if not."""
    if find.place < 0:
        return 0.0
    return max([0.0] + [-step for step in outward_steps(find, truth, report)])


def pairs_within_margins(find):
    mx, my = MARGIN * find.model[0] - 1e-3, MARGIN * find.model[1] - 1e-3
    r = find.reports
    return sum(1 for i in range(len(r)) for j in range(i + 1, len(r))
               if abs(r[i][0] - r[j][0]) < mx and abs(r[i][1] - r[j][1]) < my)


def cell_of(find):
    place = PLACES[find.place] if find.place >= 0 else "-"
    if find.kind in ("edge", "small") and find.place >= 0:
        place += " over" if find.offset < 0 else " flush" if find.offset == 0 else " inside"
    return (find.kind, place, find.accuracy)


def percentile(values, p):
    if not values:
        return float("nan")
    v = sorted(values)
    return v[min(len(v) - 1, int(math.ceil(p / 100 * len(v))) - 1)]


def summary(errors):
    if not errors:
        return "     -      -      -"
    return "%6.3f %6.3f %6.2f" % (sum(errors) / len(errors), percentile(errors, 95), max(errors))


# ---- The record ----------------------------------------------------------------------------------------------------


def tally(finds):
    """Per cell (kind, place, accuracy) at cap 3: copies, found, errors, > 0.5 px off, beyond, refused."""
    cells = defaultdict(lambda: {"copies": 0, "found": 0, "errors": [], "off": 0, "beyond": 0, "inward": 0,
                                 "refused": 0})
    for f in finds:
        if f.cap != 3:
            continue
        c = cells[cell_of(f)]
        c["refused"] += f.errors != (0, 0)
        for truth, m in zip(f.truths, matches(f)):
            c["copies"] += 1
            if m is None or m[0] > FOUND_WITHIN:
                continue
            c["found"] += 1
            c["errors"].append(m[0])
            c["off"] += m[0] > 0.5
            c["beyond"] += f.offset >= 0 and beyond(f, truth, m[2]) > 0.25
            c["inward"] += f.offset >= 0 and inward(f, truth, m[2]) > 0.25
    return cells


def print_cells(results, names):
    """One row per cell, the builds side by side."""
    tallies = {name: tally(results[name][0]) for name in names}
    print("\n## per kind, place and accuracy, cap 3: copies, then per build: found; mean, 95th percentile and worst "
          "error (px); copies more than 0.5 px off; copies that do not overhang reported more than 0.25 px beyond "
          "where they lie (edges and corners)")
    head = "%-9s %-20s %3s %6s" % ("kind", "place", "acc", "copies")
    for name in names:
        head += " | %-8s %5s %5s %5s %5s %4s" % (name[:8], "mean", "95%", "worst", ">0.5", "out")
    print(head)
    keys = sorted(set().union(*(t.keys() for t in tallies.values())))
    for key in keys:
        line = "%-9s %-20s %3d %6d" % (key[0], key[1], key[2], tallies[names[0]][key]["copies"])
        for name in names:
            c = tallies[name][key]
            e = c["errors"]
            figures = ("%5.3f %5.3f %5.2f" % (sum(e) / len(e), percentile(e, 95), max(e))) if e else "    -     -     -"
            line += " | %-8d %s %5d %4d" % (c["found"], figures, c["off"], c["beyond"])
        print(line)
    if len(names) > 1:
        print("\ncells where the tree has more copies more than 0.5 px off than the best of the other builds, or "
              "more copies reported beyond where they lie than one of them:")
        for key in keys:
            t = tallies[names[0]][key]
            best_off = min(tallies[n][key]["off"] for n in names[1:])
            fewer_beyond = [n for n in names[1:] if tallies[n][key]["beyond"] < t["beyond"]]
            if t["off"] > best_off or fewer_beyond:
                print("  %-9s %-20s acc %d: > 0.5 px %d (best other %d); beyond %d (%s); inward %d (%s)" % (
                    key[0], key[1], key[2], t["off"], best_off, t["beyond"],
                    ", ".join("%s %d" % (n, tallies[n][key]["beyond"]) for n in names[1:]), t["inward"],
                    ", ".join("%s %d" % (n, tallies[n][key]["inward"]) for n in names[1:])))
        print_each_against_the_others(tallies, names, keys)
    for name in names:
        refused = sum(c["refused"] for c in tallies[name].values())
        pairs = sum(pairs_within_margins(f) for f in results[name][0])
        print("%s: %d finds refused with an error code; %d pairs of occurrences within each other's margins" % (
            name, refused, pairs))


def print_each_against_the_others(tallies, names, keys):
    """The same test for every build against the others, over the cells beside edges, with the sums of those cells: a
    build that reports fewer copies beyond where they lie by leaning inward shows it in its inward count and its
    copies more than 0.5 px off."""
    edge_keys = [key for key in keys if key[1] != "-"]
    print("\neach build against the others, over the %d cells beside edges: cells with more copies more than 0.5 px "
          "off than the best other build (and by how many in all); cells with more copies reported beyond than the "
          "fewest of the others; then found, more than 0.5 px off, beyond and more than 0.25 px inward in all" %
          len(edge_keys))
    for name in names:
        others = [n for n in names if n != name]
        mine = tallies[name]
        best_off = {key: min(tallies[n][key]["off"] for n in others) for key in edge_keys}
        over_off = [key for key in edge_keys if mine[key]["off"] > best_off[key]]
        over_beyond = [key for key in edge_keys if mine[key]["beyond"] > min(tallies[n][key]["beyond"] for n in others)]
        total = {field: sum(mine[key][field] for key in edge_keys) for field in ("found", "off", "beyond", "inward")}
        print("  %-8s off: %2d cells (by %d); beyond: %2d cells; found %d, off %d, beyond %d, inward %d" % (
            name, len(over_off), sum(mine[key]["off"] - best_off[key] for key in over_off), len(over_beyond),
            total["found"], total["off"], total["beyond"], total["inward"]))


def scores_as_high(find, ref_match, tree_match):
    """Whether the tree, where it lost a copy that a reference found, reports a place that scores at least as high as the
    reference's: its report within 2 px of the copy, or in a scene of one copy any report. There the scores cannot tell
    the two places apart, as on a texture whose scores run along a ridge."""
    if find is None:
        return False
    if tree_match is not None and tree_match[0] <= FOUND_WITHIN:
        rival = tree_match[1]
    elif len(find.truths) == 1 and find.reports:
        rival = max(report[2] for report in find.reports)
    else:
        return False
    return rival >= ref_match[1] - 0.005  # both printed to two places


def compare(tree, ref_name, ref):
    """What the reference finds and the tree does not, and where the tree is placed much worse."""
    by_key = {f.key(): f for f in tree}
    lost, worse = [], []
    for r in ref:
        t = by_key.get(r.key())
        found = matches(t) if t is not None else [None] * len(r.truths)  # none where the tree crashed
        for i, (rm, tm) in enumerate(zip(matches(r), found)):
            if rm is None:
                continue
            if rm[0] <= 1 and rm[1] >= 90 and (tm is None or tm[0] > 1):
                lost.append((r, i, rm, tm))
            elif rm[0] <= 0.2 and tm is not None and tm[0] <= FOUND_WITHIN and tm[0] > 0.5:
                worse.append((r, i, rm, tm))
    tied = [e for e in lost if scores_as_high(by_key.get(e[0].key()), e[2], e[3])]
    print("\n## copies that %s finds (within 1 px, score at least 90) and the tree does not: %d, of which %d where the "
          "tree reports a place that scores at least as high (marked *)" % (ref_name, len(lost), len(tied)))
    for r, i, rm, tm in sorted(lost, key=lambda e: e[0].key()):
        print("  scene %d %s %s acc %d cap %d copy %d: %s (%.3f, %.3f) %.2f; tree %s%s" % (
            r.number, r.kind, cell_of(r)[1], r.accuracy, r.cap, i, ref_name, rm[2][0], rm[2][1], rm[1],
            "nothing within 2 px" if tm is None or tm[0] > FOUND_WITHIN else "(%.3f, %.3f) %.2f, %.2f px off" % (
                tm[2][0], tm[2][1], tm[1], tm[0]), " *" if (r, i, rm, tm) in tied else ""))
    print("\n## placed more than 0.5 px off where %s was within 0.2 px: %d" % (ref_name, len(worse)))
    for r, i, rm, tm in sorted(worse, key=lambda e: e[0].key()):
        print("  scene %d %s %s acc %d cap %d copy %d: %s %.3f px, tree %.3f px" % (
            r.number, r.kind, cell_of(r)[1], r.accuracy, r.cap, i, ref_name, rm[0], tm[0]))


def print_beyond(name, finds):
    listed = []
    for f in sorted(finds, key=Find.key):
        if f.cap != 3 or f.offset < 0:
            continue
        for i, (truth, m) in enumerate(zip(f.truths, matches(f))):
            if m is not None and m[0] <= FOUND_WITHIN and beyond(f, truth, m[2]) > 0.25:
                listed.append((f, i, m))
    print("\n## %s: copies that do not overhang, reported more than 0.25 px beyond where they lie: %d" % (name,
                                                                                                       len(listed)))
    for f, i, m in listed[:60]:
        print("  scene %d %s %s acc %d: (%.3f, %.3f), truth (%.3f, %.3f)" % (f.number, f.kind, cell_of(f)[1],
                                                                          f.accuracy, m[2][0], m[2][1],
                                                                          f.truths[i][0], f.truths[i][1]))
    if len(listed) > 60:
        print("  ... and %d more" % (len(listed) - 60))


def print_caps(name, finds):
    """How far the lower instruction sets place a copy from where the highest does."""
    by_key = {f.key(): f for f in finds}
    most, counted, differ = 0.0, 0, 0
    for f in finds:
        if f.cap == 3:
            continue
        top = by_key.get((f.number, f.accuracy, 3))
        if top is None:
            continue
        for a, b in zip(matches(f), matches(top)):
            counted += 1
            if (a is None) != (b is None):
                differ += 1
            elif a is not None:
                most = max(most, math.hypot(a[2][0] - b[2][0], a[2][1] - b[2][1]))
    print("%s: caps 1 and 2 against cap 3: %d copies, %d found by one and not the other, positions apart by at most "
          "%.3f px" % (name, counted, differ, most))


def least_times(builds, photos, sample, turns):
    """Thread time of each find, least of several turns in which the builds take turns one after another."""
    least = {name: {} for name, _ in builds}
    finds = {}
    for turn in range(turns):
        # Each turn starts with another build, so that none is always first after the scene maker warms up.
        for name, finder in builds[turn % len(builds):] + builds[:turn % len(builds)]:
            for first, count in sample:
                for f in run_finder(finder, photos, "run", first, count, "123", "3")[0]:
                    finds[f.key()] = f
                    if f.errors == (0, 0):
                        least[name][f.key()] = min(least[name].get(f.key(), math.inf), f.ns)
    return least, finds


def instructions(finder, photos, first, count, accuracy, kind, path):
    """The instructions that the finds of one kind and accuracy execute, counted by callgrind, or None."""
    proc = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + path, "--collect-atstart=no",
                           "--toggle-collect=KpatFindModel", "--toggle-collect=KpatFindMultipleModel", finder, photos,
                           "run", str(first), str(count), str(accuracy), "3", kind],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    if proc.returncode != 0 or not os.path.exists(path):
        return None
    with open(path) as counts:
        for line in counts:
            if line.startswith("summary:"):
                return int(line.split()[1])
    return None


def costs(builds, photos, lengths, jobs, out):
    sample = [(0, lengths["cost_scenes"])]
    sample += [(COSTLY_FIRST + 10 * c, lengths["costly"]) for c in range(COSTLY_KINDS)]
    least, finds = least_times(builds, photos, sample, lengths["turns"])
    groups = defaultdict(list)
    for key, f in finds.items():
        groups[(f.kind, f.accuracy)].append(key)
    counted = {}
    folder = os.path.join(out, "callgrind")
    os.makedirs(folder, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, finder in builds:
            for kind, accuracy in groups:
                first, count = next(r for r in sample if r[0] <= groups[(kind, accuracy)][0][0] < r[0] + r[1])
                path = os.path.join(folder, "%s.%s.%d" % (name, kind, accuracy))
                counted[(name, kind, accuracy)] = pool.submit(instructions, finder, photos, first, count, accuracy,
                                                              kind, path)
    tree = builds[0][0]
    print("\n## costs per find, cap 3, one worker: instructions of the find (callgrind; millions), and the least thread "
          "time of %d turns in which the builds take turns (ms); ratios are the tree's to each build's" %
          lengths["turns"])
    head = "%-10s %3s %5s %9s" % ("kind", "acc", "finds", tree[:9])
    for name, _ in builds[1:]:
        head += " %9s %6s" % (name[:9], "ratio")
    head += " | %8s" % tree[:8]
    for name, _ in builds[1:]:
        head += " %8s %6s" % (name[:8], "ratio")
    print(head)
    with open(os.path.join(out, "costs.txt"), "w") as saved:
        for group in sorted(groups):
            keys = groups[group]
            n = len(keys)
            ir = {name: counted[(name,) + group].result() for name, _ in builds}
            line = "%-10s %3d %5d %9s" % (group[0], group[1], n, "%.3f" % (ir[tree] / n / 1e6) if ir[tree] else "failed")
            for name, _ in builds[1:]:
                line += " %9s %6s" % ("%.3f" % (ir[name] / n / 1e6) if ir[name] else "failed",
                                      "%.2fx" % (ir[tree] / ir[name]) if ir[tree] and ir[name] else "-")
            timed = [k for k in keys if all(k in least[name] for name, _ in builds)]
            total = {name: sum(least[name][k] for k in timed) for name, _ in builds}
            line += " | %8.3f" % (total[tree] / max(1, len(timed)) / 1e6)
            for name, _ in builds[1:]:
                line += " %8.3f %6s" % (total[name] / max(1, len(timed)) / 1e6,
                                        "%.2fx" % (total[tree] / total[name]) if total[name] else "-")
            print(line)
            saved.write(line + "\n")


def record(args, lengths):
    builds = [tuple(b.split("=", 1)) for b in args.builds]
    n = lengths["scenes"]
    ranges = [("run", 0, n, "123", "3"), ("run", 0, lengths["other_caps"], "123", "12")]
    if lengths["more_edges"]:
        ranges.append(("run", n, lengths["more_edges"], "123", "3", EDGE_KINDS))
    results = run_parallel(builds, args.photos, args.jobs, ranges)
    print("# scene record: scenes 0 to %d at accuracies 1, 2, 3 on cap 3, and 0 to %d on caps 1 and 2; one worker" % (
        n - 1, lengths["other_caps"] - 1))
    print("# replay a scene: scripts/record --scene N [--build COMMIT]")
    for name, _ in builds:
        finds, crashes = results[name]
        print("%s: %d finds, %d refused (error codes), %d scenes crashed" % (
            name, len(finds), sum(f.errors != (0, 0) for f in finds), len(crashes)))
        for number, code, message in crashes:
            print("  scene %d crashed (exit %s): %s" % (number, code, message))
        with open(os.path.join(args.out, name + ".txt"), "w") as saved:
            for f in sorted(finds, key=Find.key):
                saved.write(f.line + "\n")
    print_cells(results, [name for name, _ in builds])
    tree = builds[0][0]
    print_beyond(tree, results[tree][0])
    for name, _ in builds[1:]:
        compare(results[tree][0], name, results[name][0])
    print()
    for name, _ in builds:
        print_caps(name, results[name][0])
    costs(builds, args.photos, lengths, args.jobs, args.out)


# ---- The guide's table ---------------------------------------------------------------------------------------------

BANDS = [(8, 11), (12, 31), (32, 63), (64, 131)]
TABLE_SCENES = 20000


def table(args):
    name, finder = args.builds[0].split("=", 1)
    results = run_parallel([(name, finder)], args.photos, args.jobs, [("run", 0, TABLE_SCENES, "23", "3")])
    moved = defaultdict(list)
    whole = defaultdict(list)
    missed = defaultdict(lambda: [0, 0])
    whole_copies = defaultdict(int)
    for f in results[name][0]:
        if f.kind != "interior":
            continue
        side = min(f.model)
        band = next((b for b in BANDS if b[0] <= side <= b[1]), None)
        if band is None:
            continue
        tx, ty = f.truths[0][0], f.truths[0][1]
        on_whole = (tx - (f.model[0] - 1) / 2) % 1 == 0 and (ty - (f.model[1] - 1) / 2) % 1 == 0
        m = matches(f)[0]
        found = m is not None and m[0] <= FOUND_WITHIN
        if on_whole:
            whole_copies[f.accuracy] += 1
        else:
            missed[(band, f.accuracy)][1] += 1
            missed[(band, f.accuracy)][0] += not found
        if found:
            (whole if on_whole else moved)[(band, f.accuracy)].append(m[0])

    def figures(values):
        return "%.2f, %.2f, %.2f" % (sum(values) / len(values), percentile(values, 95), max(values)) if values else "-"

    print("| Shorter side of the model | `K_ACCURACY_FINE`: mean, 95 %, worst | Default accuracy: mean, 95 %, worst "
          "| Whole-pixel copies, fine: mean, worst | Moved copies not found within 2 px, fine / default |")
    print("|---|---|---|---|---|")
    for band in BANDS:
        w = whole[(band, 3)]
        print("| %d to %d | %s | %s | %s | %s |" % (
            band[0], band[1], figures(moved[(band, 3)]), figures(moved[(band, 2)]),
            "%.2f, %.2f" % (sum(w) / len(w), max(w)) if w else "-",
            " / ".join("%.0f %%" % (100.0 * missed[(band, a)][0] / max(1, missed[(band, a)][1])) for a in (3, 2))))
    print("\nFrom the interior scenes among numbers 0 to %d, with the highest instruction set: %d moved copies "
          "(by band %s) and %d on whole pixels at each accuracy." % (
              TABLE_SCENES - 1, sum(missed[(b, 3)][1] for b in BANDS),
              ", ".join("%d" % missed[(b, 3)][1] for b in BANDS), whole_copies[3]))
    print("At fine accuracy, 1 %% of the moved copies found lie more than %s px off (by band)." % ", ".join(
        "%.2f" % percentile(moved[(b, 3)], 99) for b in BANDS))
    print("Mean error of moved copies over that of whole-pixel ones, fine: %s." % ", ".join(
        "%.1f" % (sum(moved[(b, 3)]) / len(moved[(b, 3)]) / (sum(whole[(b, 3)]) / len(whole[(b, 3)])))
        if whole[(b, 3)] and sum(whole[(b, 3)]) > 0 else "-" for b in BANDS))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["short", "full", "table"])
    parser.add_argument("--photos", required=True)
    parser.add_argument("--jobs", type=int, default=5)
    parser.add_argument("--out", required=True)
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    if args.mode == "table":
        table(args)
    else:
        record(args, LENGTHS[args.mode])
    return 0


if __name__ == "__main__":
    sys.exit(main())
