#!/usr/bin/env python3
"""Checks two rules of the shape of src/ that the build cannot.

  check_source_shape.py includes SRC
      No folder of SRC has an include cycle between its files. A .h and the
      .cpp (or .inc) of the same name are one piece, so a header that
      includes a header whose .cpp includes it back is a cycle too.

  check_source_shape.py complexity SRC PMCCABE [LIMIT]
      No function in SRC has a cyclomatic complexity above LIMIT (15), as
      pmccabe counts it (the larger of its two counts).

Prints each fault and exits 1; exits 0 when there is none.
"""
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/([^"/]+)"', re.M)
SOURCE_ENDINGS = ('.h', '.cpp', '.inc')


def pieces(folder_path):
    """The pieces of one folder: stem -> the stems of the same folder it includes."""
    graph = {}
    for name in sorted(os.listdir(folder_path)):
        stem, ending = os.path.splitext(name)
        if ending not in SOURCE_ENDINGS:
            continue
        with open(os.path.join(folder_path, name), encoding='utf-8') as f:
            text = f.read()
        folder = os.path.basename(folder_path)
        targets = graph.setdefault(stem, set())
        for inc_folder, inc_name in INCLUDE.findall(text):
            inc_stem = os.path.splitext(inc_name)[0]
            if inc_folder == folder and inc_stem != stem:
                targets.add(inc_stem)
    return graph


def find_cycle(graph):
    """One cycle of the graph as a list of stems, or None."""
    state = {}
    path = []

    def visit(node):
        state[node] = 'open'
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 'open':
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        path.pop()
        state[node] = 'done'
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def check_includes(src):
    faults = 0
    for folder in sorted(os.listdir(src)):
        folder_path = os.path.join(src, folder)
        if not os.path.isdir(folder_path):
            continue
        cycle = find_cycle(pieces(folder_path))
        if cycle:
            print('include cycle in src/%s: %s' % (folder, ' -> '.join(cycle)))
            faults += 1
    return faults


def check_complexity(src, pmccabe, limit):
    files = []
    for folder, _, names in os.walk(src):
        files += [os.path.join(folder, n) for n in sorted(names) if n.endswith(('.h', '.cpp'))]
    run = subprocess.run([pmccabe] + sorted(files), capture_output=True, text=True)
    if run.returncode != 0 and not run.stdout:
        print('pmccabe failed: ' + run.stderr.strip())
        return 1
    faults = 0
    for line in run.stdout.splitlines():
        fields = line.split('\t')
        if len(fields) < 6:
            continue
        # The modified count takes a switch as one; the traditional one counts
        # each case. The larger of the two is held to the limit.
        complexity = max(int(fields[0]), int(fields[1]))
        if complexity > limit:
            print('complexity %d above %d: %s' % (complexity, limit, fields[5]))
            faults += 1
    return faults


def main(argv):
    if len(argv) >= 3 and argv[1] == 'includes':
        faults = check_includes(argv[2])
    elif len(argv) >= 4 and argv[1] == 'complexity':
        limit = int(argv[4]) if len(argv) > 4 else 15
        faults = check_complexity(argv[2], argv[3], limit)
    else:
        print(__doc__.strip())
        return 2
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
