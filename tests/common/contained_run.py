#!/usr/bin/env python3
"""Runs a test, then ends every process it started that is still running.

    contained_run.py LIMIT COMMAND [ARG...]

A test's own clean-up may go through the code it tests (pid records, a session's stop); whatever
fault is planted there, this one does not. It is the subreaper of everything the test starts
(process_tree.py), so that each process the test leaves, in whatever process group or session,
stays its descendant, and it ends them by that descent. The test fails when it fails, when it has
not ended within LIMIT seconds (a limit only a hang reaches, set short of CTest's own TIMEOUT,
which kills without a word), or when it left processes running, which are named.

At INT, TERM or HUP (a Ctrl-C in a terminal, a caller's TERM) the test is asked to end, then
everything left is ended at once, and this one dies of the signal it got, as its caller expects.
"""
import os
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import process_tree  # noqa: E402

GRACE_SECONDS = 2


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: contained_run.py LIMIT COMMAND [ARG...]")
    limit = float(sys.argv[1])
    command = sys.argv[2:]
    name = os.path.basename(command[1] if command[0] in ("bash", "sh") and len(command) > 1
                            else command[0])
    try:
        process_tree.become_subreaper()
    except OSError as error:
        sys.exit(f"{name}: FAILED: cannot become a subreaper: {error.strerror}")
    stopped_by = []
    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, lambda signum, _frame: stopped_by.append(signum))
    # A session of its own: a terminal's Ctrl-C comes here, and is handed on as above. The
    # supervisors' folders of the scripts it runs go inside this run's, whatever ends them.
    folder = process_tree.run_folder()
    test = subprocess.Popen(command, start_new_session=True,
                            env=dict(os.environ, MORVEL_RUN_FOLDER=folder))

    # Left unreaped until the end, its number held: it is signalled by that number only meanwhile.
    test_ended = lambda: os.waitid(os.P_PID, test.pid,
                                   os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None
    finished = process_tree.wait_until(test_ended, limit, stop=lambda: bool(stopped_by))
    failure = None
    if stopped_by:
        failure = f"stopped by signal {stopped_by[0]}"
    elif not finished:
        failure = f"still running after {limit:g} s"
    if failure and not test_ended():
        # Asked first, so that its own clean-up may run; not when this run itself is to end.
        test.send_signal(signal.SIGTERM)
        if stopped_by or not process_tree.wait_until(test_ended, GRACE_SECONDS):
            test.kill()
    # What the test left, given a moment to finish ending, as a process just signalled may need;
    # none when this run itself was told to end.
    others = lambda: {pid: found for pid, found in process_tree.descendants().items()
                      if pid != test.pid}
    process_tree.wait_until(lambda: not others(), 0 if stopped_by else GRACE_SECONDS)
    left = others()
    process_tree.kill_descendants()
    status = test.wait()
    process_tree.reap_all()
    shutil.rmtree(folder, ignore_errors=True)
    if left:
        failure = failure or "left processes running"
        print(f"{name}: FAILED: left running, now killed: "
              + ", ".join(f"{comm} ({pid})" for pid, (comm, _) in left.items()), flush=True)
    if failure:
        print(f"{name}: FAILED: {failure}", flush=True)
        if stopped_by:
            process_tree.die_of(stopped_by[0])
        sys.exit(1)
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
