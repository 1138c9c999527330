#!/usr/bin/env python3
"""Checks quivern --csv against quivern --json over the same files.

Runs the program twice with the same arguments, once with --json and once
with --csv, reads the table with Python's csv module and checks, row by
row and column by column, that each cell holds what the record of the same
file says (the cell's value worked out from the record's member, never a
piece of the text compared). Then builds the whole table from the records
by the table's quoting rule and compares it with the output byte for byte,
so that a cell quoted where it need not be, or a row ended by CR LF, fails
too.

    compare_csv_records.py --quivern BINARY ARG...

Exit status: 0 when the table and the records agree, 1 otherwise, 2 for a
usage error.
"""

import argparse
import csv
import io
import json
import subprocess
import sys

COLUMNS = [
    "path", "path_base64", "size", "md5", "fingerprint", "valid", "message", "format",
    "tracks", "ticks_per_quarter", "frames_per_second", "ticks_per_frame", "time",
    "duration_us", "encoding", "name", "tempo_first", "tempo_min", "tempo_max",
    "tempo_count", "time_signature", "key_signature", "notes", "channels", "texts",
    "lyrics", "programs", "drum_notes",
]

LYRIC = 5


def shown(text):
    """A string as a cell shows it: controls but tab, LF and CR as U+FFFD."""
    return "".join("\ufffd" if ord(c) < 0x20 and c not in "\t\n\r" else c for c in text)


def value(v):
    if v is None:
        return ""
    if v is True:
        return "true"
    if v is False:
        return "false"
    if isinstance(v, int):
        return str(v)
    return shown(v)


def expected_cells(record):
    """The cells of a record's row, by column name."""
    division = record["division"] or {}
    tempo = record["tempo"] or {}
    cells = {
        "ticks_per_quarter": division.get("ticks_per_quarter"),
        "frames_per_second": division.get("frames_per_second"),
        "ticks_per_frame": division.get("ticks_per_frame"),
        "tempo_first": tempo.get("first"),
        "tempo_min": tempo.get("min"),
        "tempo_max": tempo.get("max"),
        "tempo_count": tempo.get("count"),
        "channels": " ".join(str(c) for c in record["channels"]),
        "texts": len(record["texts"]),
        "lyrics": sum(1 for t in record["texts"] if t["type"] == LYRIC),
        "programs": len(record["programs"]),
        "drum_notes": sum(len(kit["notes"]) for kit in record["drums"]),
    }
    for name in COLUMNS:
        if name not in cells:
            # md5 and fingerprint are empty where the record has no such
            # member.
            cells[name] = record.get(name)
    return {name: value(v) for name, v in cells.items()}


def quoted(cell):
    if any(c in cell for c in ',"\n\r'):
        return '"' + cell.replace('"', '""') + '"'
    return cell


def run(binary, option, args):
    result = subprocess.run([binary, option] + args, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, check=False)
    return result.stdout, result.stderr, result.returncode


def compare(binary, args):
    errors = []
    json_out, json_err, json_status = run(binary, "--json", args)
    csv_out, csv_err, csv_status = run(binary, "--csv", args)
    if (json_err, json_status) != (csv_err, csv_status):
        errors.append("standard error or status differ: %r %d against %r %d"
                      % (json_err, json_status, csv_err, csv_status))
    records = [json.loads(line) for line in json_out.decode("utf-8").splitlines()]
    text = csv_out.decode("utf-8")
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    if not rows or rows[0] != COLUMNS:
        errors.append("header row %r" % (rows[:1],))
        return errors, 0
    body = rows[1:]
    if len(body) != len(records):
        errors.append("%d rows for %d records" % (len(body), len(records)))
    for number, (row, record) in enumerate(zip(body, records), start=1):
        if len(row) != len(COLUMNS):
            errors.append("row %d has %d cells" % (number, len(row)))
            continue
        want = expected_cells(record)
        for name, cell in zip(COLUMNS, row):
            if cell != want[name]:
                errors.append("row %d (%r), column %s: %r, the record says %r"
                              % (number, record["path"], name, cell, want[name]))
    table = ",".join(COLUMNS) + "\n"
    for record in records:
        want = expected_cells(record)
        table += ",".join(quoted(want[name]) for name in COLUMNS) + "\n"
    if table != text:
        errors.append("the table is not the records' table, byte for byte")
    return errors, len(records)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quivern", required=True)
    parser.add_argument("args", nargs="+")
    options = parser.parse_args()
    errors, count = compare(options.quivern, options.args)
    for e in errors[:40]:
        print("compare_csv_records.py: " + e, file=sys.stderr)
    if not errors and count < 10:
        print("compare_csv_records.py: only %d records" % count, file=sys.stderr)
        return 1
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
