"""How a walk runs its cases and says how they went: each case on its own,
so that one case's fault is that case's failure and the others still run;
the screen a failing check judged, and the logs, kept in the shot folder."""

import os
import signal
import sys
import traceback

from harness.desktop import CheckFailed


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
        except Exception as e:  # noqa: BLE001 -- no X server: the walk's own failure
            self.report(s, "x-server", f"{type(e).__name__}: {e}", None)
        finally:
            s.down()
        return self.end()

    def end(self):
        """Status 0 if every case passed; a walk that passed keeps no logs."""
        if self.failures:
            print(f"failed: {', '.join(self.failures)}", flush=True)
            return 1
        for name in os.listdir(self.shots):
            if name.endswith(".log"):
                os.remove(os.path.join(self.shots, name))
        print("all checks passed", flush=True)
        return 0
