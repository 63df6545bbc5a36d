#!/usr/bin/env python3
"""Runs a test as a process group of its own, then ends whatever of that group is left.

    in_own_group.py LIMIT COMMAND [ARG...]

A test's own clean-up may go through the code it tests (pid records, a session's stop); whatever
fault is planted there, this one does not: every process the test started and did not move out of
its group is ended here, by the group. The test fails when it fails, when it has not ended within
LIMIT seconds (a limit only a hang reaches), or when it left processes running, which are named.
At INT, TERM or HUP (a Ctrl-C in a terminal, CTest's own end) the group is ended at once.

The group's leader, the test itself, is waited for without being reaped: until it is, its id, and
with it the group's, cannot be handed to another process, so the signals reach this test's
processes only.
"""
import os
import signal
import subprocess
import sys
import time

GRACE_SECONDS = 2


def members(group):
    """The processes of GROUP other than its leader, as (pid, name), zombies left out: but for a
    process whose first thread has ended while others run on, which its stat line also calls Z."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == group:
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                line = stat.read().decode("utf-8", "replace")
        except OSError:
            continue
        name, rest = line[line.index("(") + 1:line.rindex(")")], line[line.rindex(")") + 2:].split()
        if int(rest[2]) != group:
            continue
        try:
            if rest[0] != "Z" or len(os.listdir(f"/proc/{entry}/task")) > 1:
                found.append((int(entry), name))
        except OSError:
            pass
    return found


def signal_group(group, sig):
    try:
        os.killpg(group, sig)
    except ProcessLookupError:
        pass


def ended(pid):
    """True once PID has ended; it is left unreaped."""
    info = os.waitid(os.P_PID, pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
    return info is not None


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: in_own_group.py LIMIT COMMAND [ARG...]")
    limit = float(sys.argv[1])
    test = subprocess.Popen(sys.argv[2:], start_new_session=True)
    stopped_by = []

    def stop(signum, _frame):
        stopped_by.append(signum)

    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, stop)

    deadline = time.monotonic() + limit
    while not ended(test.pid) and not stopped_by and time.monotonic() < deadline:
        time.sleep(0.1)
    failure = None
    if stopped_by:
        failure = f"stopped by signal {stopped_by[0]}"
    elif not ended(test.pid):
        failure = f"still running after {limit:g} s"
    if failure:
        # Asked first, so that the test's own clean-up may run; then the whole group is killed.
        signal_group(test.pid, signal.SIGTERM)
        grace = time.monotonic() + GRACE_SECONDS
        while not ended(test.pid) and time.monotonic() < grace:
            time.sleep(0.1)
    # What the test left: given a moment to finish ending, as a process just signalled may need.
    grace = time.monotonic() + GRACE_SECONDS
    while members(test.pid) and time.monotonic() < grace:
        time.sleep(0.1)
    left = members(test.pid)
    signal_group(test.pid, signal.SIGKILL)
    status = test.wait()
    command = sys.argv[2:]
    name = os.path.basename(command[1] if command[0] in ("bash", "sh") and len(command) > 1
                            else command[0])
    if left:
        failure = failure or "left processes running"
        print(f"{name}: FAILED: left running, now killed: "
              + ", ".join(f"{comm} ({pid})" for pid, comm in left), flush=True)
    if failure:
        print(f"{name}: FAILED: {failure}", flush=True)
        sys.exit(1)
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
