#!/usr/bin/env python3
"""Plays the sessions of the recorded regression tests afresh and records them.

    tests/recordings/make_recordings.py GAME_DIR [NAME...]

GAME_DIR is a built game folder (build-test/game). Each session starts VT_M
headless in a fresh copy of the folder's data files, steers it through the
runner's standard input (flying by the `world` answers where a mission needs
it) and records it with --record into tests/recordings/NAME.txt. Only needed
when the recorded inputs no longer lead where their names say; to take a
meant change of the pictures into the expected frame hashes, run
`./build.sh update-recordings` instead.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXECUTABLES = {"VT_M", "VX_M", "ZEK2", "ZEK_D"}


class Session:
    def __init__(self, game_dir, folder, record):
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        self.process = subprocess.Popen(
            [os.path.join(game_dir, "VT_M"), "--headless", "--script", "-", "--seed", "1", "--record", record],
            cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env, bufsize=1)

    def send(self, *lines):
        for line in lines:
            self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def world(self):
        """The combat world's scalars and table entries, or None when ZEK2 is not running."""
        self.send("world")
        values = {}
        while True:
            line = self.process.stdout.readline()
            if line == "":
                return None
            line = line.rstrip("\n")
            if line == ".":
                return values if "waypoint_index" in values else None
            fields = line.split()
            if len(fields) == 2:
                try:
                    values[fields[0]] = float(fields[1])
                except ValueError:
                    pass

    def finish(self):
        self.process.stdin.close()
        self.process.wait()
        return self.process.returncode


def clamp(v, lo, hi):
    return min(max(int(round(v)), lo), hi)


def fly(session, steer, done, steps=4000, must_end=True, frames=2):
    """`frames` frames a step, the pointer where steer() puts it, until done() or the flight ends."""
    for _ in range(steps):
        w = session.world()
        if w is None or done(w):
            return
        x, y = steer(w)
        session.send("mouse %d %d" % (clamp(x, 0, 639), clamp(y, 0, 479)), "run %d" % frames)
    if must_end:
        raise RuntimeError("the flight did not end")


# The view turns toward the pointer's side of the centre, upside down in y.
def at_marker(w):
    return w["marker_x"], 480 - w["marker_y"]


def at_first_enemy(w):
    return w.get("enemy_x[1]", 320), 480 - w.get("enemy_y[1]", 240)


def at_live_enemy(w):
    for j in range(1, 11):
        if w.get("enemy_hp[%d]" % j, 0) > 0:
            return w["enemy_x[%d]" % j], 480 - w["enemy_y[%d]" % j]
    return 320, 240


NEW_PILOT = ["run 5", "type ace", "key ENTER", "run 20", "click 400 5", "until VX_M 50", "run 5"]
INSTANT_ACTION_LAUNCH = ["click 50 165", "run 10", "click 50 165", "run 10", "click 50 195", "until ZEK2 100"]
BACK_AND_EXIT = ["until VX_M 200", "run 10", "click 50 5", "until VT_M 50", "run 20"]
EXIT = ["click 318 14", "run 100"]


def first_mission_won(s):
    s.send(*NEW_PILOT, *INSTANT_ACTION_LAUNCH, "key TAB")
    fly(s, at_marker, lambda w: w["combat_active"] == 1)
    # the trigger held on the wave until a kill, then on past the waypoint
    s.send("buttons 1")
    fly(s, at_live_enemy, lambda w: w["kills"] >= 1, steps=1500, must_end=False, frames=1)
    s.send("buttons 0", "key TAB")
    fly(s, at_marker, lambda w: False)
    # the mission's line in the pilot statistics, then EXIT
    s.send(*BACK_AND_EXIT, "click 300 108", "run 30", "click 40 60", "run 20", *EXIT)


def death_and_replay(s):
    s.send(*NEW_PILOT, *INSTANT_ACTION_LAUNCH, "key TAB")
    fly(s, at_marker, lambda w: w["waypoint_index"] >= 1)
    # slow, among the wave, until the shields give out
    s.send("key code 96")
    fly(s, at_first_enemy, lambda w: False)
    s.send("until ZEK_D 200", "run 114", "click 200 100", "until ZEK2 50", "run 60",
           "key ESC", "run 5", "key Y", *BACK_AND_EXIT, *EXIT)


def campaign_briefing_and_launch(s):
    s.send(*NEW_PILOT, "click 50 165", "run 10", "click 250 165", "run 40", "click 300 300", "run 10",
           "click 50 195", "until ZEK2 100", "run 80", "key ESC", "run 5", "key Y", *BACK_AND_EXIT, *EXIT)


SESSIONS = {
    "first_mission_won": first_mission_won,
    "death_and_replay": death_and_replay,
    "campaign_briefing_and_launch": campaign_briefing_and_launch,
}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    game_dir = os.path.abspath(sys.argv[1])
    for name in sys.argv[2:] or SESSIONS:
        folder = tempfile.mkdtemp(prefix="vx-recording-")
        try:
            for f in os.listdir(game_dir):
                if f not in EXECUTABLES and os.path.isfile(os.path.join(game_dir, f)):
                    shutil.copy(os.path.join(game_dir, f), folder)
            session = Session(game_dir, folder, os.path.join(HERE, name + ".txt"))
            SESSIONS[name](session)
            status = session.finish()
            print(name, "ended with status", status)
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    main()
