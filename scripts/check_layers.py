#!/usr/bin/env python3
"""Checks the layer order of the source folders.

Every `#include "<folder>/..."` between folders of src/ must point to a lower layer:

    engine, platform -> ui, report -> app -> datastore, forms -> frame
        -> members, reference, dues, lists, competitions, exchange -> program

A folder never includes one above it, and folders of the same layer never include each other.
Prints one line per offending include (file:line: what is wrong) and exits with 1 when there is
any; exits with 0 on a clean tree.

Usage: check_layers.py [SRC_DIR]   (default: the src folder beside this script's folder)
"""

import os
import re
import sys

LAYERS = [
    ["engine", "platform"],
    ["ui", "report"],
    ["app"],
    ["datastore", "forms"],
    ["frame"],
    ["members", "reference", "dues", "lists", "competitions", "exchange"],
    ["program"],
]
RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def check(src):
    problems = []
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        for root, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                file = os.path.join(root, name)
                shown = os.path.relpath(file, os.path.dirname(os.path.abspath(src)))
                problems += check_file(file, shown, folder, src)
    for name in sorted(os.listdir(src)):
        if name.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(src, name)):
            problems.append(f"{os.path.join(os.path.basename(os.path.abspath(src)), name)}:1: "
                            "source file outside the layer folders")
    return problems


def check_file(file, shown, folder, src):
    problems = []
    with open(file, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if target == folder or not os.path.isdir(os.path.join(src, target)):
                continue
            where = f"{shown}:{number}"
            if folder not in RANK:
                problems.append(f"{where}: folder '{folder}' has no place in the layer order")
            elif target not in RANK:
                problems.append(f"{where}: includes '{target}', which has no place in the layer order")
            elif RANK[target] > RANK[folder]:
                problems.append(f"{where}: '{folder}' includes '{target}', a layer above it")
            elif RANK[target] == RANK[folder]:
                problems.append(f"{where}: '{folder}' includes '{target}' of its own layer")
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    if not os.path.isdir(src):
        print(f"{src}: no such folder", file=sys.stderr)
        return 2
    problems = check(src)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
