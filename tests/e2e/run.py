#!/usr/bin/python3
"""Drives the real program through its windows with the keyboard and checks
what a screen reader reads back.

Usage: run.py SCENARIO --exe vokarel --tool vokarel-tool --out FOLDER
Exits 0 when the scenario passed, 1 when it failed, 77 when this machine
lacks the desktop tools (CTest shows the test as skipped).
"""

import argparse
import importlib
import os
import signal
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import SKIP, Failure, missing_tools  # noqa: E402
from session import Session  # noqa: E402

NAMES = ("editor", "testing", "learning", "accessibility")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("scenario", choices=NAMES)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--out", required=True, help="folder for screenshots and logs")
    parser.add_argument("--limit", type=int, default=240, help="seconds before the scenario gives up")
    args = parser.parse_args()

    missing = missing_tools()
    if missing:
        print(f"SKIP: this machine lacks {' '.join(missing)} (scripts/install-deps.sh installs them)")
        return SKIP

    def give_up(signum, _frame):
        raise Failure(f"stopped by signal {signum}" if signum != signal.SIGALRM
                      else f"the scenario ran past its limit of {args.limit} s")

    # Whatever ends the run, the finally below takes every process down.
    for sig in (signal.SIGALRM, signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, give_up)
    signal.alarm(args.limit)

    session = Session(args.scenario, os.path.abspath(args.exe), os.path.abspath(args.tool),
                      os.path.join(os.path.abspath(args.out), args.scenario))
    began = time.monotonic()
    failed = True
    try:
        session.desktop.start()
        scenarios = importlib.import_module("scenarios")  # only now: it needs the buses
        scenarios.SCENARIOS[args.scenario](session)
        failed = False
    except Failure as error:
        print(f"FAIL: {error}")
    except Exception:
        print("FAIL: the harness broke down:")
        traceback.print_exc(file=sys.stdout)
    finally:
        signal.alarm(0)
        session.finish(failed)
    print(f"{args.scenario}: {'FAILED' if failed else 'passed'} in {time.monotonic() - began:.1f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
