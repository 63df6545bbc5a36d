#!/usr/bin/env python3
"""Runs a script so that it ends at a signal as whatever runs it expects.

    supervisor.py COMMAND [ARG...]

The scripts start themselves again under this (tests/common/supervised.sh), which then stands in
their place: the caller's process is this one. The script runs in the caller's process group, where
a terminal's Ctrl-C reaches every step of it as before. At the first INT, TERM or HUP, whether sent
to the group or to this process alone, this one:
  - hands the signal to every process below it in its own process group (what a signal to the
    group would reach, the caller left out), so the step in progress ends, a bounded one within
    its grace; and TERM to the script itself, which bash obeys at once, where at INT it would
    wait for its step and carry on with the next if that step did not die of it;
  - waits, up to GRACE_SECONDS, for the script, and for the supervisors of the scripts it runs
    in its group to finish their own clean-ups; then kills the script if it still runs;
  - runs what the script asked to be run at its end (at_end, at_signal), in a session of its own
    where no further Ctrl-C reaches it, while further signals here are only noted;
  - kills whatever is left below it, in any group or session: it is their subreaper;
  - dies of the signal it got, so that a caller without traps (bash, make, CTest, a CI runner)
    stops too. A child that merely exits 130 is taken for one that handled the Ctrl-C itself.
A script that ends by itself has its at_end commands run, and its status is this one's; where it
died of a signal, or a signal came meanwhile, this one dies of it after the same clean-up.
"""
import os
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import process_tree  # noqa: E402

# The script's own end after the signal: a bounded step's grace (up to 5 s), and more.
GRACE_SECONDS = 10
# The clean-ups: a session's stop takes tens of seconds at its worst.
CLEAN_UP_SECONDS = 60
SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def run_clean_ups(files):
    """Runs each file's commands, the last asked for first, in a session of its own."""
    commands = []
    for name in files:
        try:
            with open(name, encoding="utf-8", errors="replace") as listed:
                commands += reversed(listed.read().splitlines())
        except FileNotFoundError:
            pass
    if not commands:
        return
    try:
        subprocess.run(["bash", "-c", "\n".join(commands)], start_new_session=True,
                       stdin=subprocess.DEVNULL, timeout=CLEAN_UP_SECONDS, check=False)
    except subprocess.TimeoutExpired:
        print(f"{os.path.basename(sys.argv[1])}: the clean-up did not end within "
              f"{CLEAN_UP_SECONDS} s, and was killed", file=sys.stderr, flush=True)


def supervisors_below():
    """The supervisors of scripts below this one in its own process group, which had the signal
    too, each still ending its own. One in another group had none: what is left of it is killed."""
    found = []
    for pid in process_tree.descendants(group=os.getpgid(0)):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                argv = cmdline.read().split(b"\0")
        except OSError:
            continue
        if len(argv) > 1 and argv[1].endswith(b"/supervisor.py"):
            found.append(pid)
    return found


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: supervisor.py COMMAND [ARG...]")
    try:
        process_tree.become_subreaper()
    except OSError as error:
        sys.exit(f"supervisor: cannot become a subreaper: {error.strerror}")
    received = []
    for signum in SIGNALS:
        signal.signal(signum, lambda signum, _frame: received.append(signum))
    folder = process_tree.run_folder()
    at_end, at_signal = os.path.join(folder, "at-end"), os.path.join(folder, "at-signal")
    env = dict(os.environ, MORVEL_SUPERVISOR=str(os.getpid()), MORVEL_AT_END=at_end,
               MORVEL_AT_SIGNAL=at_signal, MORVEL_RUN_FOLDER=folder)
    try:
        script = subprocess.Popen(sys.argv[1:], env=env)
        process_tree.wait_until(lambda: script.poll() is not None, float("inf"),
                                stop=lambda: bool(received))
        if received:
            process_tree.signal_each(process_tree.descendants(group=os.getpgid(0)), received[0])
            # Unreaped until it is waited for below: its number is still its own.
            script.send_signal(signal.SIGTERM)
            process_tree.wait_until(lambda: script.poll() is not None and not supervisors_below(),
                                    GRACE_SECONDS)
            if script.poll() is None:
                script.kill()
        status = script.wait()
        signum = received[0] if received else -status if status < 0 else None
        run_clean_ups([at_signal, at_end] if signum else [at_end])
        signum = signum or (received[0] if received else None)
        if signum:
            process_tree.kill_descendants()
        process_tree.reap_all()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if signum:
        process_tree.die_of(signum)
    sys.exit(status)


if __name__ == "__main__":
    main()
