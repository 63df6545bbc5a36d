"""The processes below this one, held as their subreaper, and ended by that descent.

Shared by the supervisor of the scripts (supervisor.py) and the test runner (contained_run.py).
As the subreaper, every process started below this one stays its descendant, in whatever process
group or session it moved to, once its own parent has ended: none can slip out of reach by
daemonizing. Each is signalled through a pidfd opened while it was checked to be the descendant
found, so a number handed on to another process since the scan is never signalled.
"""
import ctypes
import os
import signal
import sys
import tempfile
import time

PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    """Fails with the system's reason where the kernel refuses."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), os.strerror(ctypes.get_errno()))


def _stat(pid):
    """(parent, state, name, process group, start time, threads) of PID, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            line = stat.read().decode("utf-8", "replace")
        threads = len(os.listdir(f"/proc/{pid}/task"))
    except OSError:
        return None
    name = line[line.index("(") + 1:line.rindex(")")]
    # The fields after the name, which may itself hold spaces and parentheses: the state is
    # field 3 of the line, the start time field 22.
    fields = line[line.rindex(")") + 2:].split()
    return int(fields[1]), fields[0], name, int(fields[2]), fields[19], threads


def descendants(group=None):
    """This process's descendants that still run, as {pid: (name, start time)}; only those in
    process GROUP where one is given. A process whose first thread has ended while others run on,
    whose stat line says Z, runs."""
    table = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            found = _stat(int(entry))
            if found:
                table[int(entry)] = found
    children = {}
    for pid, found in table.items():
        children.setdefault(found[0], []).append(pid)
    running, stack = {}, list(children.get(os.getpid(), []))
    while stack:
        pid = stack.pop()
        stack.extend(children.get(pid, []))
        _, state, name, pgid, start, threads = table[pid]
        if (state != "Z" or threads > 1) and (group is None or pgid == group):
            running[pid] = (name, start)
    return running


def signal_each(found, signum):
    """Sends SIGNUM to each process FOUND by descendants() that is still that process."""
    for pid, (_, start) in found.items():
        try:
            pidfd = os.pidfd_open(pid)
        except OSError:
            continue
        try:
            # The pidfd holds whichever process had the number when it was opened: the one found,
            # where it still starts at the same time. One that has ended since cannot be signalled.
            now = _stat(pid)
            if now and now[4] == start:
                signal.pidfd_send_signal(pidfd, signum)
        except OSError:
            pass
        finally:
            os.close(pidfd)


def wait_until(done, seconds, stop=lambda: False):
    """Polls DONE until it holds, STOP holds, or SECONDS have passed; what DONE says last."""
    deadline = time.monotonic() + seconds
    while not done() and not stop() and time.monotonic() < deadline:
        time.sleep(0.05)
    return done()


def kill_descendants():
    """KILLs every descendant, round after round: a killed parent's children come to this
    subreaper and are found on the next."""
    for _ in range(20):
        left = descendants()
        if not left:
            return
        signal_each(left, signal.SIGKILL)
        time.sleep(0.05)


def reap_all():
    """Reaps every child of this process that has ended: whatever was handed to this subreaper."""
    while True:
        try:
            if os.waitpid(-1, os.WNOHANG) == (0, 0):
                return
        except ChildProcessError:
            return


def run_folder():
    """A folder of this run's own, handed to what it runs as MORVEL_RUN_FOLDER: inside the folder
    of the run around it where there is one, so that one killed before it could remove its own
    is removed with the one around it."""
    around = os.environ.get("MORVEL_RUN_FOLDER")
    return tempfile.mkdtemp(prefix="morvel-run-", dir=around if around and os.path.isdir(around)
                            else None)


def die_of(signum):
    """Ends this process by SIGNUM, as a caller without traps expects of a child stopped by it."""
    sys.stdout.flush()
    sys.stderr.flush()
    signal.signal(signum, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, [signum])
    os.kill(os.getpid(), signum)
    # Not reached: a signal whose default is to end the process ends it here.
    os._exit(128 + signum)
