"""How the release checks end: each problem on a line of its own naming what was checked, or one
line saying all is as expected; the exit code 1 or 0 to match."""
import sys


def report(subject, problems, as_expected):
    found = list(problems)
    for problem in found:
        print(f"{subject}: {problem}")
    if not found:
        print(f"{subject}: {as_expected}")
    sys.exit(1 if found else 0)
