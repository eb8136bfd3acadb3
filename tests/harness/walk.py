"""How a walk runs its cases and says how they went: each case on its own,
so that one case's fault is that case's failure and the others still run;
the screen a failing check judged, and the logs, kept in the shot folder."""

import os
import signal
import sys
import traceback

from harness import SKIPPED
from harness.desktop import TALLY, CheckFailed, Unavailable, skip


class Walk:
    def __init__(self, usage, argc=2):
        if len(sys.argv) < argc + 1:
            sys.exit(usage)
        self.game, self.shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
        self.args = sys.argv[3:]
        self.failures = []
        os.makedirs(self.shots, exist_ok=True)
        for old in os.listdir(self.shots):  # an earlier run's
            if old.endswith((".png", ".log")):
                os.remove(os.path.join(self.shots, old))

        def interrupted(signum, _frame):
            raise SystemExit(f"stopped by signal {signum}")

        # A signal ends the walk through the usual clean-up of what it started.
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(sig, interrupted)

    def case(self, d, run, *args):
        """Runs run(d, *args); a failure in it is reported as its own. True if it passed."""
        try:
            run(d, *args)
            return True
        except Unavailable as e:
            skip(run.__name__, str(e))
            return False
        except CheckFailed as e:
            shot = e.shot if e.shot and e.shot.x == e.shot.y == 0 and \
                getattr(d, "x", None) and e.shot.w == d.x.width else d.screen()
            self.report(d, e.check, str(e), shot)
        except Exception as e:  # a tool or the X server let us down: still leave what we saw
            traceback.print_exc()
            self.report(d, run.__name__, f"{type(e).__name__}: {e}", d.screen())
        finally:
            d.stop_game()
        return False

    def report(self, d, check, message, shot):
        print(f"FAIL {message}", flush=True)
        self.failures.append(check)
        if shot:
            path = d.name(f"FAIL-{check}", ".png")
            shot.save_png(path)
            print(f"     screen left in {path}", flush=True)
        print(f"     logs of the X server and the game in {self.shots}", flush=True)

    def play(self, s, cases):
        """Brings session s up, runs each case on it in turn, takes it down:
        the walk's status."""
        try:
            s.up()
            print(f"Xvfb on :{s.display}", flush=True)
            for run in cases:
                self.case(s, run)
        except Unavailable as e:
            skip("x-session", str(e))
        except Exception as e:  # noqa: BLE001 -- no X server: the walk's own failure
            self.report(s, "x-server", f"{type(e).__name__}: {e}", None)
        finally:
            s.down()
        return self.end()

    def end(self):
        """The summary, and the status: 1 if a check failed, SKIPPED if none
        failed but one could not run, 0 if every check ran and passed. A walk
        that failed nothing keeps no logs."""
        counts = f"{len(TALLY.passed)} passed, {len(TALLY.skipped)} skipped"
        if TALLY.not_checked:
            counts += f", {len(TALLY.not_checked)} not checked"
        if self.failures:
            print(f"failed: {', '.join(self.failures)}; {counts}", flush=True)
            return 1
        for name in os.listdir(self.shots):
            if name.endswith(".log"):
                os.remove(os.path.join(self.shots, name))
        if TALLY.skipped:
            print(f"no check failed; {counts}: "
                  + "; ".join(f"{check} ({why})" for check, why in TALLY.skipped), flush=True)
            return SKIPPED
        print(f"all checks passed ({counts})", flush=True)
        return 0
