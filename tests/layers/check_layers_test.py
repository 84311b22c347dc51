#!/usr/bin/env python3
"""The layer check on a copy of the source tree: the copy as it is passes; one planted include
that breaks the order makes it fail and name the file and line.

Usage: check_layers_test.py CHECK_SCRIPT SRC_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile

# file (relative to src), planted include, whether the check must refuse it
CASES = [
    ("datastore/planted.cpp", '#include "frame/dispatchers.h"', True),   # a layer above
    ("app/planted.h", '#include "datastore/mv_backup.h"', True),          # a layer above
    ("engine/planted.cpp", '#include "program/start.h"', True),           # the top from the bottom
    ("members/planted.cpp", '#include "dues/x.h"', True),                 # a sibling subsystem
    ("forms/planted.cpp", '#include "datastore/area_schema.h"', True),    # the same layer
    ("frame/planted.cpp", '#include "app/app.h"', False),                 # a layer below
    ("program/planted.cpp", '#include "frame/frm_start.h"', False),       # the top sees all
    ("forms/planted.cpp", '#include "forms/controls.h"', False),          # its own folder
    ("forms/planted.cpp", '// #include "frame/app.h" once lived here', False),  # not an include
]


def run(check, src):
    done = subprocess.run([sys.executable, check, src], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main():
    check, src = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "src")
        shutil.copytree(src, copy)
        code, out = run(check, copy)
        if code != 0:
            failures.append(f"the unchanged tree is refused:\n{out}")
        for relative, line, refused in CASES:
            planted = os.path.join(copy, relative)
            os.makedirs(os.path.dirname(planted), exist_ok=True)
            with open(planted, "w") as f:
                f.write("// planted\n\n" + line + "\n")
            code, out = run(check, copy)
            os.remove(planted)
            where = f"src/{relative}:3"
            if refused and (code != 1 or where not in out):
                failures.append(f"{relative} with {line!r}: exit {code}, expected 1 naming {where}:\n{out}")
            if not refused and code != 0:
                failures.append(f"{relative} with {line!r}: exit {code}, expected 0:\n{out}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
