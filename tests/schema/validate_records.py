#!/usr/bin/env python3
"""Checks JSON Lines records against docs/record.schema.json.

Each line must be one compact JSON object (no blanks between tokens) with
the escapes the records use (\\" \\\\ \\b \\f \\n \\r \\t, \\u00XX in upper-case
hex for the other characters below U+0020, nothing else escaped), valid by
the schema, and with the members of every object in the order of the
schema's properties.

    validate_records.py [--schema FILE] [--expect-invalid] [FILE | -]

With --expect-invalid every line must fail one of these checks instead: a
file of records that are wrong on purpose shows that the checks can fail.
There a line that begins with "# " says what is wrong with the next one.
Exit status: 0 when every line is as expected, 1 otherwise, 2 for a usage
error, 77 when the jsonschema module is missing.
"""

import argparse
import json
import os
import sys

try:
    import jsonschema
except ImportError:
    print("validate_records.py: the jsonschema module is missing "
          "(Debian: python3-jsonschema)", file=sys.stderr)
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SCHEMA = os.path.join(HERE, "..", "..", "docs", "record.schema.json")

SHORT_ESCAPES = set('"\\bfnrt')
SHORT_FORM_CODES = {0x08, 0x09, 0x0A, 0x0C, 0x0D}
UPPER_HEX = set("0123456789ABCDEF")


def form_errors(line):
    """Blanks between tokens, and escapes other than the records' own."""
    in_string = False
    i = 0
    while i < len(line):
        c = line[i]
        if not in_string:
            if c in " \t\r\n":
                return "a blank outside a string at column %d" % i
            if c == '"':
                in_string = True
            i += 1
            continue
        if c == '"':
            in_string = False
        elif c == "\\":
            e = line[i + 1:i + 2]
            if e == "u":
                digits = line[i + 2:i + 6]
                if len(digits) != 4 or not set(digits) <= UPPER_HEX:
                    return "\\u%s at column %d is not upper-case hex" % (digits, i)
                code = int(digits, 16)
                if code >= 0x20 or code in SHORT_FORM_CODES:
                    return "\\u%s at column %d needs no \\u escape" % (digits, i)
                i += 6
                continue
            if e not in SHORT_ESCAPES:
                return "the escape \\%s at column %d" % (e, i)
            i += 2
            continue
        i += 1
    return None


def resolve(schema, root):
    while "$ref" in schema:
        ref = schema["$ref"]
        if not ref.startswith("#/"):
            raise ValueError("only local references: " + ref)
        schema = root
        for name in ref[2:].split("/"):
            schema = schema[name]
    return schema


def order_errors(value, schema, validator, where):
    """Members in the order of the schema's properties, at every level."""
    schema = resolve(schema, validator.schema)
    for branch_key in ("oneOf", "anyOf"):
        if branch_key in schema:
            # The branch that the value matches; evolve keeps the whole
            # schema's references resolvable.
            for branch in schema[branch_key]:
                if validator.evolve(schema=branch).is_valid(value):
                    return order_errors(value, branch, validator, where)
            return None
    if isinstance(value, list) and "items" in schema:
        for n, item in enumerate(value):
            error = order_errors(item, schema["items"], validator, "%s[%d]" % (where, n))
            if error:
                return error
        return None
    if not isinstance(value, dict) or "properties" not in schema:
        return None
    keys = list(value.keys())
    expected = [k for k in schema["properties"] if k in value]
    if keys != expected:
        return "%s: members %s, expected %s" % (where or "record", keys, expected)
    for k in keys:
        error = order_errors(value[k], schema["properties"][k], validator, where + "." + k)
        if error:
            return error
    return None


def pairs_without_duplicates(pairs):
    out = {}
    for k, v in pairs:
        if k in out:
            raise ValueError("the member %r twice" % k)
        out[k] = v
    return out


def line_errors(line, validator):
    if not line.endswith("\n"):
        return "the record does not end with a line feed"
    text = line[:-1]
    error = form_errors(text)
    if error:
        return error
    try:
        record = json.loads(text, object_pairs_hook=pairs_without_duplicates)
    except ValueError as e:
        return "not JSON: %s" % e
    problems = sorted(validator.iter_errors(record), key=lambda e: list(e.absolute_path))
    if problems:
        p = problems[0]
        return "%s: %s" % ("/".join(str(x) for x in p.absolute_path) or "record", p.message)
    return order_errors(record, validator.schema, validator, "")


def main():
    parser = argparse.ArgumentParser(description="Validate quivern --json records.")
    parser.add_argument("--schema", default=DEFAULT_SCHEMA)
    parser.add_argument("--expect-invalid", action="store_true")
    parser.add_argument("records", nargs="?", default="-")
    args = parser.parse_args()

    with open(args.schema, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)

    if args.records == "-":
        stream = sys.stdin.buffer
    else:
        stream = open(args.records, "rb")
    failures = 0
    count = 0
    what = ""
    with stream:
        for number, raw in enumerate(stream, 1):
            if args.expect_invalid and raw.startswith(b"# "):
                what = raw[2:].decode("utf-8").strip()
                continue
            count += 1
            try:
                line = raw.decode("utf-8")
            except UnicodeDecodeError as e:
                error = "not UTF-8: %s" % e
            else:
                error = line_errors(line, validator)
            if args.expect_invalid and not error:
                print("line %d: accepted, but it is wrong on purpose: %s" % (number, what))
                failures += 1
            elif not args.expect_invalid and error:
                print("line %d: %s" % (number, error))
                failures += 1
    if count == 0:
        print("no records")
        return 1
    verdict = "rejected" if args.expect_invalid else "valid"
    print("%d of %d records %s" % (count - failures, count, verdict))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
