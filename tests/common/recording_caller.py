#!/usr/bin/env python3
"""A caller that keeps how its command ended, which bash cannot tell: a death by signal N from an
exit with code 128 + N.

    recording_caller.py PREFIX SECONDS COMMAND [ARG...]

Writes PREFIX.pid, the command's number, which stays its own until the command has ended and been
waited for here, so a test may signal it by that number meanwhile; then PREFIX.ended: its exit
code, or minus the signal it died of. One still running after SECONDS (a limit only a hang
reaches) is killed, and PREFIX.ended says so.
"""
import subprocess
import sys

prefix, seconds, command = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
called = subprocess.Popen(command)
with open(prefix + ".pid", "w") as pid:
    pid.write(str(called.pid))
try:
    ended = str(called.wait(timeout=seconds))
except subprocess.TimeoutExpired:
    called.kill()
    called.wait()
    ended = f"still running after {seconds:g} s"
with open(prefix + ".ended", "w") as record:
    record.write(ended)
