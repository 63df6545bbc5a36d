#!/usr/bin/env python3
"""Runs a test, then ends every process it started that is still running.

    contained_run.py LIMIT COMMAND [ARG...]

A test's own clean-up may go through the code it tests (pid records, a session's stop); whatever
fault is planted there, this one does not. It makes itself the subreaper of everything the test
starts, so that each process the test leaves, in whatever process group or session, stays its
descendant, and it ends them by that descent. The test fails when it fails, when it has not ended
within LIMIT seconds (a limit only a hang reaches), or when it left processes running, which are
named. At INT, TERM or HUP (a Ctrl-C in a terminal, CTest's own end) the test is asked to end, and
then everything is ended at once.

A process is signalled only while it is a descendant of this one: its id cannot then have been
handed to another process, since a descendant that ends waits to be reaped by its parent, or by
this subreaper, before its id is free.
"""
import ctypes
import os
import signal
import subprocess
import sys
import time

GRACE_SECONDS = 2
PR_SET_CHILD_SUBREAPER = 36


def processes():
    """Every process as pid: (parent, state, name, threads)."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                line = stat.read().decode("utf-8", "replace")
            threads = len(os.listdir(f"/proc/{entry}/task"))
        except OSError:
            continue
        name = line[line.index("(") + 1:line.rindex(")")]
        fields = line[line.rindex(")") + 2:].split()
        found[int(entry)] = (int(fields[1]), fields[0], name, threads)
    return found


def running_descendants(leader):
    """This process's descendants that still run, the test's leader left out, as [(pid, name)].
    A process whose first thread has ended while others run on, whose stat line says Z, runs."""
    table = processes()
    children = {}
    for pid, (parent, _, _, _) in table.items():
        children.setdefault(parent, []).append(pid)
    found, stack = [], list(children.get(os.getpid(), []))
    while stack:
        pid = stack.pop()
        stack.extend(children.get(pid, []))
        _, state, name, threads = table[pid]
        if pid != leader and (state != "Z" or threads > 1):
            found.append((pid, name))
    return found


def kill(pid, signum):
    """Signals PID, which may have ended since it was found."""
    try:
        os.kill(pid, signum)
    except ProcessLookupError:
        pass


def ended(pid):
    """True once PID has ended; it is left unreaped, its id still held."""
    return os.waitid(os.P_PID, pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None


def wait_until(done, seconds, stop=lambda: False):
    """Polls DONE until it holds, STOP holds, or SECONDS have passed; what DONE says last."""
    deadline = time.monotonic() + seconds
    while not done() and not stop() and time.monotonic() < deadline:
        time.sleep(0.1)
    return done()


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: contained_run.py LIMIT COMMAND [ARG...]")
    limit = float(sys.argv[1])
    command = sys.argv[2:]
    name = os.path.basename(command[1] if command[0] in ("bash", "sh") and len(command) > 1
                            else command[0])
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit(f"{name}: FAILED: cannot become a subreaper: {os.strerror(ctypes.get_errno())}")
    stopped_by = []
    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, lambda signum, _frame: stopped_by.append(signum))
    # A session of its own: a terminal's Ctrl-C comes here, and is handed on as above.
    test = subprocess.Popen(command, start_new_session=True)

    test_ended = lambda: ended(test.pid)
    finished = wait_until(test_ended, limit, stop=lambda: bool(stopped_by))
    failure = None
    if stopped_by:
        failure = f"stopped by signal {stopped_by[0]}"
    elif not finished:
        failure = f"still running after {limit:g} s"
    if failure:
        # Asked first, so that its own clean-up may run.
        kill(test.pid, signal.SIGTERM)
        if not wait_until(test_ended, GRACE_SECONDS):
            kill(test.pid, signal.SIGKILL)
    # What the test left, given a moment to finish ending, as a process just signalled may need;
    # at once when this run itself was told to end.
    wait_until(lambda: not running_descendants(test.pid), 0 if stopped_by else GRACE_SECONDS)
    left = running_descendants(test.pid)
    # Each ended while it is still a descendant; a killed parent's children come to this
    # subreaper, and are found on the next round.
    for _ in range(10):
        remaining = running_descendants(test.pid)
        if not remaining:
            break
        for pid, _ in remaining:
            kill(pid, signal.SIGKILL)
        time.sleep(0.1)
    status = test.wait()
    while True:
        try:
            if os.waitpid(-1, os.WNOHANG) == (0, 0):
                break
        except ChildProcessError:
            break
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
