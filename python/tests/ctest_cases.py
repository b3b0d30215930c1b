"""Writes one CTest test per pytest case of this folder, as a file CTest reads.

Each case then runs alone in a fresh interpreter: a process keeps the first
virtual board and bus driver it binds, so cases cannot share one. Usage (from
the build): ctest_cases.py --tests DIR --output FILE --python PYTHON
--workdir DIR [--env NAME=VALUE]...
"""

import argparse
import os
import re
import subprocess
import sys


def collect(python, tests):
    done = subprocess.run(
        [python, "-m", "pytest", "--collect-only", "-q", "-p", "no:cacheprovider", tests],
        cwd=tests, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("collecting the korvalab tests failed:\n" + done.stdout + done.stderr)
    return [line for line in done.stdout.splitlines() if "::" in line]


def test_name(nodeid):
    path, _, case = nodeid.partition("::")
    stem = re.sub(r"^test_", "", os.path.splitext(os.path.basename(path))[0])
    return f"python.{stem}.{re.sub(r'^test_', '', case)}"


def bracket(text):
    """A CMake bracket argument holding text as it is."""
    fence = "="
    while f"]{fence}]" in text:
        fence += "="
    return f"[{fence}[{text}]{fence}]"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tests", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--python", required=True)
    parser.add_argument("--workdir", required=True)
    parser.add_argument("--env", action="append", default=[])
    args = parser.parse_args()
    lines = []
    environment = bracket(";".join(args.env))
    for nodeid in collect(args.python, args.tests):
        name = bracket(test_name(nodeid))
        command = [args.python, "-m", "pytest", "-q", "-p", "no:cacheprovider",
                   "--rootdir", args.tests, os.path.join(args.tests, nodeid)]
        lines.append(f"add_test({name} {' '.join(bracket(c) for c in command)})")
        lines.append(f"set_tests_properties({name} PROPERTIES ENVIRONMENT {environment} "
                     f"WORKING_DIRECTORY {bracket(args.workdir)} TIMEOUT 120)")
    with open(args.output + ".new", "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(args.output + ".new", args.output)


if __name__ == "__main__":
    main()
