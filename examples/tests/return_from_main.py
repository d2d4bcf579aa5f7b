#!/usr/bin/env python3
"""Runs a host that returns from main while its check-in is being delivered, again and again.

    return_from_main.py [--runs N] HOST SDK_BACKEND

Starts SDK_BACKEND (zanthe_sdk_backend) once on loopback, then runs HOST --return against it N
times, each run with a data and caches folder of its own. A run passes when the host exits 0 (it
heard its check-in) and its output holds no sanitizer report. Prints the count of runs and
failures, and exits 1 when any run failed.
"""

import argparse
import os
import subprocess
import sys
import tempfile

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "WARNING: ThreadSanitizer", "SUMMARY: UndefinedBehaviorSanitizer")
RUN_TIMEOUT = 120


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("host")
    parser.add_argument("backend")
    args = parser.parse_args()

    backend = subprocess.Popen([args.backend], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               text=True)
    failures = []
    try:
        line = backend.stdout.readline().split()
        if len(line) != 4:
            print("the SDK backend did not start", file=sys.stderr)
            return 1
        url, key, lat, lon = line
        with tempfile.TemporaryDirectory(prefix="zanthe-return-") as work:
            for run in range(args.runs):
                folder = os.path.join(work, str(run))
                # The host's temporary files (the file log among them) stay in the run's folder.
                scratch = os.path.join(folder, "tmp")
                os.makedirs(scratch)
                environment = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "data"),
                                   XDG_CACHE_HOME=os.path.join(folder, "cache"), TMPDIR=scratch)
                try:
                    done = subprocess.run(
                        [args.host, "--backend", url, "--api-key", key, "--at", f"{lat},{lon}",
                         "--return"],
                        env=environment, capture_output=True, text=True, timeout=RUN_TIMEOUT)
                    output = done.stdout + done.stderr
                    code = done.returncode
                except subprocess.TimeoutExpired as expired:
                    output = str(expired.stdout or "") + str(expired.stderr or "")
                    code = "time-out"
                marks = [mark for mark in SANITIZER_MARKS if mark in output]
                if code != 0 or marks:
                    failures.append(run)
                    print(f"run {run + 1}: exit {code}{', ' + ', '.join(marks) if marks else ''}")
                    print(output[-30000:])
    finally:
        backend.stdin.close()
        try:
            backend.wait(timeout=30)
        except subprocess.TimeoutExpired:
            backend.kill()
    print(f"{args.runs} runs, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
