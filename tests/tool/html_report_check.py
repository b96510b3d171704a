#!/usr/bin/env python3
"""diff --summary --format html and stats --format html, rendered by headless
Chromium: each page's figures (read from the DOM Chromium built) are those of
--format json for the same files, the screenshot is not blank, and the page
fetches nothing.

    html_report_check.py UNITRATE

Exits 77 (skipped) when no chromium is on PATH (or in UNITRATE_CHROMIUM).
"""
import html.parser
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SKIP = 77


def record(category, subcategory, code, selector, text, value1, value2=-999.0):
    def field(value, width):
        return value.encode().ljust(width, b"\0")

    r = bytearray(153)
    struct.pack_into("<i", r, 0, category)
    r[4:29] = field("Label", 25)
    struct.pack_into("<i", r, 29, subcategory)
    struct.pack_into("<i", r, 33, code)
    r[37:41] = field(selector, 4)
    r[110:139] = field(text, 29)
    struct.pack_into("<ff", r, 145, value1, value2)
    return bytes(r)


def write_rate_file(path, records):
    with open(path, "wb") as f:
        f.write(b"SMP\0MET\0" + b"".join(records))


def rate_files(work):
    """An update over three categories: rises, falls, a tenfold outlier, a
    deletion, an addition, a removal, a value that was 0."""
    old, new = [], []
    for n in range(40):
        old.append(record(12, 3, 1000 + n, "C30", "Concrete", 100.0 + n, 5.0))
        new.append(record(12, 3, 1000 + n, "C30", "Concrete", (100.0 + n) * (1.0 + (n % 7 - 3) / 100.0), 5.0))
    old.append(record(12, 3, 2000, "C30", "Outlier", 12.5))
    new.append(record(12, 3, 2000, "C30", "Outlier", 125.0))
    for n in range(10):
        old.append(record(7, 1, n, "S", "Steel", 1450.0))
        new.append(record(7, 1, n, "S", "Steel" if n else "DELETE", 1500.0 if n else -999.0))
    old.append(record(7, 1, 50, "S", "Gone", 1.0))
    new.append(record(9, 0, 1, "Z", "New", 3.0))
    old.append(record(9, 0, 2, "Z", "Zero", 0.0))
    new.append(record(9, 0, 2, "Z", "Zero", 2.0))
    write_rate_file(os.path.join(work, "old.dat"), old)
    write_rate_file(os.path.join(work, "new.dat"), new)


class Figures(html.parser.HTMLParser):
    """The data-field cells of each table row, by table id and row group."""

    def __init__(self):
        super().__init__()
        self.tables = {}
        self.table = None
        self.row = None
        self.field = None
        self.fetches = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag in ("script", "link", "img", "iframe") or "src" in a or "href" in a:
            self.fetches.append((tag, a))
        if tag == "table":
            self.table = self.tables.setdefault(a.get("id"), [])
        elif tag == "tr" and self.table is not None:
            self.row = {"group": a.get("data-group")}
            self.table.append(self.row)
        elif tag == "td" and self.row is not None and "data-field" in a:
            self.field = a["data-field"]
            self.row[self.field] = ""

    def handle_endtag(self, tag):
        if tag == "td":
            self.field = None
        elif tag == "table":
            self.table = None
            self.row = None

    def handle_data(self, data):
        if self.field is not None:
            self.row[self.field] += data


def png_pixels(path):
    """Width, height and the RGBA rows of an 8-bit RGB(A) PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    assert depth == 8 and colour in (2, 6), (depth, colour)
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, bpp, rows


def chromium_command(browser, profile):
    command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium does not start as root otherwise
    return command


def page_faults(text):
    """What makes a page unfit to mail to a reviewer: its size, references out."""
    faults = []
    if len(text.encode()) >= 2 * 1024 * 1024:
        faults.append("the page is 2 MiB or more")
    for word in ("http://", "https://", "url(", "@import"):
        if word in text:
            faults.append("the page refers to something outside it: " + word)
    return faults


def rendered_figures(base, page, failures):
    """The page's tables as Chromium built its DOM."""
    dom = subprocess.run(base + ["--dump-dom", "file://" + page], capture_output=True,
                         text=True, timeout=120)
    figures = Figures()
    figures.feed(dom.stdout)
    if figures.fetches:
        failures.append("%s fetches: %r" % (page, figures.fetches))
    return figures


def screenshot_faults(base, page, picture):
    subprocess.run(base + ["--window-size=1280,1600", "--screenshot=" + picture, "file://" + page],
                   capture_output=True, timeout=120)
    width, height, bpp, rows = png_pixels(picture)
    colours = set()
    inked = 0
    for line in rows[::4]:
        for x in range(0, width * bpp, bpp * 4):
            pixel = line[x:x + 3]
            colours.add(pixel)
            inked += 1 if min(pixel) < 200 else 0
    if len(colours) < 8 or inked < 500:
        return ["%s: the screenshot looks blank: %d colours, %d dark samples" % (page, len(colours), inked)]
    # The page is one centred column on white: nothing may reach further
    # right than the left margin leaves, as a table wider than the text
    # does.
    drawn = [line for line in rows if line.strip(b"\xff")]
    left = min((len(line) - len(line.lstrip(b"\xff"))) // bpp for line in drawn)
    right = max((len(line.rstrip(b"\xff")) - 1) // bpp for line in drawn)
    if right > width - 1 - left + 2:
        return ["%s: at %d pixels the page is drawn from x %d to %d, beyond its column (%d to %d)"
                % (page, width, left, right, left, width - 1 - left)]
    return []


def stats_faults(tool, base, work, failures):
    """stats --format html of the new file against stats --format json."""
    counted = subprocess.run([tool, "stats", "--format", "json", "new.dat"],
                             capture_output=True, text=True, cwd=work)
    assert counted.returncode == 0, counted.stderr
    expected = json.loads(counted.stdout)
    page = os.path.join(work, "stats.html")
    with open(page, "w") as out:
        made = subprocess.run([tool, "stats", "--format", "html", "new.dat"], stdout=out,
                              stderr=subprocess.PIPE, text=True, cwd=work)
    assert made.returncode == 0, made.stderr
    failures += page_faults(open(page, encoding="utf-8").read())
    tables = rendered_figures(base, page, failures).tables
    rows = {name: {row["group"]: row for row in table if row["group"]} for name, table in tables.items()}
    shown = rows.get("file", {}).get("file", {})
    for field in ("bytes", "fragment_bytes", "records", "keys"):
        if shown.get(field) != str(expected[field]):
            failures.append("stats %s: page %r, JSON %r" % (field, shown.get(field), expected[field]))
    for field in ("dataset_tag", "unit_system"):
        if shown.get(field) != '"%s"' % expected[field]:
            failures.append("stats %s: page %r, JSON %r" % (field, shown.get(field), expected[field]))
    if shown.get("max") != str(expected["records_per_key"]["max"]):
        failures.append("stats max records per key: page %r, JSON %r" % (shown.get("max"), expected["records_per_key"]))
    page_counts = {"keys_with": {k: r.get("keys") for k, r in rows.get("keys_with", {}).items()}}
    json_counts = {"keys_with": {k: str(n) for k, n in expected["records_per_key"]["keys_with"].items()}}
    for name in ("categories", "subcategories", "statuses"):
        page_counts[name] = {k: r.get("records") for k, r in rows.get(name, {}).items()}
        json_counts[name] = {k: str(n) for k, n in expected[name].items()}
    page_counts["texts"] = {k: {f: r.get(f) for f in ("width", "filled", "full", "without_nul")}
                            for k, r in rows.get("texts", {}).items()}
    json_counts["texts"] = {k: {f: str(n) for f, n in t.items()} for k, t in expected["texts"].items()}
    for name in json_counts:
        if page_counts[name] != json_counts[name]:
            failures.append("stats %s: page %r, JSON %r" % (name, page_counts[name], json_counts[name]))
    failures += screenshot_faults(base, page, os.path.join(work, "stats.png"))
    return len(json_counts) + 1


def main():
    tool = sys.argv[1]
    browser = os.environ.get("UNITRATE_CHROMIUM") or shutil.which("chromium")
    if not browser:
        print("chromium not found on PATH (scripts/install-deps.sh installs it): skipped")
        return SKIP
    failures = []
    with tempfile.TemporaryDirectory() as work:
        rate_files(work)
        files = ["old.dat", "new.dat"]  # named as a reviewer names them
        summary = subprocess.run([tool, "diff", "--summary", "--format", "json", *files],
                                 capture_output=True, text=True, cwd=work)
        assert summary.returncode == 1, summary.stderr
        expected = json.loads(summary.stdout)
        page = os.path.join(work, "report.html")
        made = subprocess.run([tool, "diff", "--summary", "--format", "html", "-o", page, *files],
                              capture_output=True, text=True, cwd=work)
        assert made.returncode == 1, made.stderr
        failures += page_faults(open(page, encoding="utf-8").read())

        base = chromium_command(browser, os.path.join(work, "profile"))
        figures = rendered_figures(base, page, failures)

        groups = {str(g["category"]): g for g in expected["groups"]}
        groups["all"] = expected["all"]
        answers = {row["group"]: row for row in figures.tables.get("answers", []) if row["group"]}
        if set(answers) != set(groups):
            failures.append("answer rows %s, JSON groups %s" % (sorted(answers), sorted(groups)))
        for name, group in groups.items():
            row = answers.get(name, {})
            for field in ("added", "removed", "changed", "newly_deleted"):
                if row.get(field) != str(group[field]):
                    failures.append("%s %s: page %r, JSON %r" % (name, field, row.get(field), group[field]))
            for value in ("value1", "value2"):
                value_row = {r["group"]: r for r in figures.tables.get(value, [])}.get(name, {})
                for field in ("rises", "falls", "unchanged", "from_zero", "appeared", "vanished", "not_finite"):
                    if value_row.get(field) != str(group[value][field]):
                        failures.append("%s %s %s: page %r, JSON %r" % (name, value, field, value_row.get(field), group[value][field]))
                spread = group[value]["relative_change_percent"]
                shown = value_row.get("median")
                if (spread is None) != (shown == "\u2013") or (spread and shown != "%+.2f%%" % spread["median"]):
                    failures.append("%s %s median: page %r, JSON %r" % (name, value, shown, spread))
        top = [row for row in figures.tables.get("top", []) if "percent" in row]
        if [row.get("percent") for row in top] != ["%+.2f%%" % t["percent"] for t in expected["top"]]:
            failures.append("top changes: page %r, JSON %r" % (top, expected["top"]))

        picture = os.path.join(work, "report.png")
        failures += screenshot_faults(base, page, picture)
        if os.environ.get("UNITRATE_KEEP_REPORT_PNG"):
            shutil.copy(picture, os.environ["UNITRATE_KEEP_REPORT_PNG"])
        stats_tables = stats_faults(tool, base, work, failures)
    for failure in failures:
        print("FAIL: " + failure)
    print("%d groups and %d top changes compared; %d stats tables" % (len(groups), len(top), stats_tables))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
