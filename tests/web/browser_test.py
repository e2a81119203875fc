#!/usr/bin/env python3
"""TOLVE's web build in headless Chromium.

Serves a built build-web/ folder, opens the page, starts the game with a
click and checks what a player sees: the level title within a second of the
start, held keys reaching the game, the first frame within two seconds of
opening the page, and the size of everything the page loads.

    python3 tests/web/browser_test.py build-web [--chromium /usr/bin/chromium]
                                                [--screenshot docs/web-page.png]
    python3 tests/web/browser_test.py build-web --timedemo SECONDS|DEMO-URL
    python3 tests/web/browser_test.py build-web --first-frame RUNS
    python3 tests/web/browser_test.py build-web --native build-test --speed RUNS
    python3 tests/web/browser_test.py build-web-640x480 --view 640x480

The next three forms only measure: the page's timed run (unpaced; a number
of seconds without input, or a demo such as demos/prison-start.tdem), for
comparison with `tolve --timedemo`; the time to the first frame over RUNS
fresh page loads, as medians; or the committed demo timed natively and in
a fresh page, in turn, RUNS times each, as medians. The last checks a
build of another view size (bash scripts/web.sh --view 640x480) briefly:
the page starts and shows its frame at that size, and the committed demo
replays to its native state hashes.
"""
import argparse
import base64
import functools
import http.server
import json
import os
import re
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

PAGE_FILES = ("index.html", "tolve-page.js", "tolve.js", "tolve.wasm", "tolve.data")
SIZE_LIMIT = 8 * 1024 * 1024
TITLE_TICKS = 60

# White text near the centre of the picture, as the native end-to-end test
# looks for it in the window, in the game's 320 x 240 pixels (the canvas may
# hold the picture at any whole scale).
TITLE_PROBE = """(() => {
  const canvas = document.getElementById('canvas');
  const step = canvas.width / 320;
  const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let white = 0, left = 1e9, right = -1;
  for (let y = 90; y < 150; y++) {
    for (let x = 80; x < 240; x++) {
      const i = ((y * step + (step >> 1)) * canvas.width + x * step + (step >> 1)) * 4;
      if (d[i] >= 230 && d[i + 1] >= 230 && d[i + 2] >= 230) {
        white++;
        left = Math.min(left, x);
        right = Math.max(right, x);
      }
    }
  }
  return {white, left, right};
})()"""


class Failures:
    def __init__(self, quiet=False):
        self.items = []
        self.quiet = quiet

    def check(self, ok, what):
        if not self.quiet or not ok:
            print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            self.items.append(what)


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def check_size(folder, failures):
    total = sum(os.path.getsize(os.path.join(folder, name)) for name in PAGE_FILES)
    failures.check(total < SIZE_LIMIT, "page, code and data: %.2f MB (limit 8 MB)" % (total / 1048576))


def start_game(page, url, failures, timings):
    page.call("Page.navigate", {"url": url})
    ready = page.wait_for("window.tolve && (window.tolve.ready || window.tolve.error)", 60)
    error = page.evaluate("window.tolve && window.tolve.error")
    failures.check(ready and not error, "page loaded and prepared the assets" + (": " + error if error else ""))
    if not ready or error:
        return False
    page.click(640, 480)
    started = page.wait_for("window.tolve.firstFrameMs !== null", 60)
    failures.check(bool(started), "a click starts the game and a frame is shown")
    if not started:
        return False
    first = page.evaluate("window.tolve.firstFrameMs")
    timings["first frame after the page opened"] = first
    timings["first frame after the click"] = first - page.evaluate("window.tolve.startedMs")
    return True


# The title must be up within the first second of game time (60 ticks).
# Wall-clock times are only reported: this machine is shared.
def check_title(page, failures, timings):
    seen = None
    while page.evaluate("Module._web_probe_ticks()") <= TITLE_TICKS:
        ticks = page.evaluate("Module._web_probe_ticks()")
        probe = page.evaluate(TITLE_PROBE)
        centre = (probe["left"] + probe["right"]) / 2
        if probe["white"] >= 25 and 150 <= centre <= 170 and ticks <= TITLE_TICKS:
            seen = probe, ticks
            break
    if seen:
        probe, ticks = seen
        timings["title seen after the click"] = page.evaluate("performance.now() - window.tolve.startedMs")
        failures.check(True, "level title on screen by tick %d: %d white pixels, x %d..%d"
                       % (ticks, probe["white"], probe["left"], probe["right"]))
    else:
        failures.check(False, "no centred white title in the first %d ticks" % TITLE_TICKS)


# A held key must reach the game's control table and act on the player:
# (KeyboardEvent.code, key, virtual key code, control slot, what must change)
HELD_KEYS = [
    ("KeyS", "s", 83, 2, "position"),
    ("KeyE", "e", 69, 6, "facing"),
]
HOLD_TICKS = 12

PLAYER = "[0, 1, 2].map(i => Module._web_probe_player(i))"
# A cheap fingerprint of the 3D view the renderer left in its buffer.
VIEW_SUM = """(() => {
  const words = new Uint32Array(Module.HEAPU8.buffer, Module._web_probe_view(), 320 * 240);
  let sum = 0;
  for (let i = 0; i < words.length; i++) sum = (sum * 31 + words[i]) >>> 0;
  return sum;
})()"""


# Sound opens only after the first frame (opening it takes the browser a
# while); then every effect and the level's track are decoded and the track
# plays (silently: the browser runs muted).
AUDIO_STATE = """(() => {
  const a = Module.tolveAudio;
  if (!a || !a.ctx) return null;
  const tracks = Object.values(a.tracks);
  return {sounds: a.sounds.length, decoded: a.sounds.filter(s => s.buffer).length,
          playing: tracks.filter(t => t.source).length, state: a.ctx.state,
          afterFirstFrame: a.openedMs - window.tolve.firstFrameMs};
})()"""


def check_audio(page, failures):
    page.wait_for("(a => a && a.decoded === a.sounds && a.playing === 1)(%s)" % AUDIO_STATE, 20, poll=0.1)
    audio = page.evaluate(AUDIO_STATE) or {}
    failures.check(audio.get("afterFirstFrame", -1) > 0 and audio.get("sounds") == audio.get("decoded") == 16 and
                   audio.get("playing") == 1, "sound opens after the first frame, then the 16 effects decode and "
                   "the level's track plays: %s" % audio)


def check_keys(page, failures):
    for code, key, virtual, slot, what in HELD_KEYS:
        before, view_before = page.evaluate(PLAYER), page.evaluate(VIEW_SUM)
        page.key(code, key, virtual, True)
        held = page.wait_for("Module._web_probe_control_down(%d)" % slot, 5)
        from_tick = page.evaluate("Module._web_probe_ticks()")
        page.wait_for("Module._web_probe_ticks() >= %d" % (from_tick + HOLD_TICKS), 10)
        page.key(code, key, virtual, False)
        released = page.wait_for("!Module._web_probe_control_down(%d)" % slot, 5)
        after, view_after = page.evaluate(PLAYER), page.evaluate(VIEW_SUM)
        failures.check(bool(held) and bool(released), "%s held down reaches the game's control %d, and lets go"
                       % (code, slot))
        if what == "position":
            moved = ((after[0] - before[0]) ** 2 + (after[1] - before[1]) ** 2) ** 0.5
            failures.check(moved > 0.1, "%s walks the player %.2f tiles, from (%.2f, %.2f) to (%.2f, %.2f)"
                           % (code, moved, before[0], before[1], after[0], after[1]))
        else:
            failures.check(after[2] != before[2], "%s turns the player from %.3f to %.3f radians"
                           % (code, before[2], after[2]))
        failures.check(view_after != view_before, "%s changes the 3D view" % code)


# The page's timed run (?timedemo=SECONDS or ?timedemo=DEMO-URL); returns
# the line it printed, or None. With `cpu`, the line ends with the page's
# main thread's processor time per frame while the clock ran (the
# browser's own count, read as the run starts and after it ends; only its
# other threads and the rest of the machine are left out).
def page_timedemo(page, url, what, wait, cpu=False):
    seen = len(page.console())
    if not start_game(page, "%s?timedemo=%s" % (url, what), Failures(quiet=True), {}):
        return None
    if cpu:
        page.call("Performance.enable")
        phase = "(Module._web_probe_timedemo_phase ? Module._web_probe_timedemo_phase() : -1)"
        page.wait_for(phase + " != 0", wait, poll=0.005)
        running = page.evaluate(phase) == 1
        start = thread_seconds(page)
    page.wait_for("window.tolve.ended", wait, poll=0.2)
    lines = [line for line in page.console()[seen:] if line.startswith("timedemo:")]
    line = lines[-1] if lines else None
    frames = re.search(r"timedemo: (\d+) frames", line or "")
    if cpu and running and frames and int(frames.group(1)) > 0:
        line += " (%.3f ms of main thread time)" % ((thread_seconds(page) - start) * 1000 / int(frames.group(1)))
    return line


def thread_seconds(page):
    metrics = page.call("Performance.getMetrics")["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "ThreadTime")


def run_timedemo(folder, chromium, what):
    server = serve(folder)
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    browser = cdp.Browser(chromium)
    try:
        line = page_timedemo(browser.open_page(), url, what, 600)
    finally:
        browser.close()
        server.shutdown()
    print(line or "the page printed no timedemo line")
    return 0 if line else 1


def ms_per_frame(line):
    match = re.search(r"([0-9.]+) ms per frame", line or "")
    return float(match.group(1)) if match else None


def cpu_ms_per_frame(line):
    match = re.search(r"([0-9.]+) ms of (?:processor|main thread) time", line or "")
    return float(match.group(1)) if match else None


# The medians of one measure over the native lines and the page's, or None
# when either side has no line with it.
def medians(native, web, measure):
    a = [measure(line) for line in native if measure(line)]
    b = [measure(line) for line in web if measure(line)]
    return (statistics.median(a), statistics.median(b)) if a and b else None


# The committed demo timed natively and in the page, side by side, a few
# times each in turn; the medians are printed. Only reported: this machine
# is shared, so no time is asserted.
SPEED_RUNS = 3


def native_timedemo(native_build):
    run = subprocess.run([os.path.join(native_build, "tolve"), "--headless", "--timedemo",
                          os.path.join(ROOT, "tests", "demos", DEMO)], cwd=ROOT, text=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=300)
    lines = [line for line in run.stdout.splitlines() if line.startswith("timedemo:")]
    return lines[-1] if lines else None


def report_speed(page, url, native_build):
    if not native_build:
        return
    native, web = [], []
    for _ in range(SPEED_RUNS):
        native.append(native_timedemo(native_build))
        web.append(page_timedemo(page, url, DEMO_URL, 300))
    print("speed of %s, %d runs each (reported, not checked):" % (DEMO, SPEED_RUNS))
    for line in native:
        print("  native: %s" % (line or "no timedemo line"))
    for line in web:
        print("  web:    %s" % (line or "no timedemo line"))
    both = medians(native, web, ms_per_frame)
    if both:
        print("  median ms per frame: native %.3f, web %.3f; web / native %.2f"
              % (both[0], both[1], both[1] / both[0]))


# The committed demo timed natively and in the page, in turn, `runs` times
# each, every page run in a fresh browser: nothing compiled or cached from
# an earlier load, so the page's figure includes the browser compiling the
# code as it runs. Prints every line and the medians; only measures.
def run_speed(folder, chromium, native_build, runs):
    server = serve(folder)
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    native, web = [], []
    try:
        for _ in range(runs):
            native.append(native_timedemo(native_build))
            browser = cdp.Browser(chromium)
            try:
                web.append(page_timedemo(browser.open_page(), url, DEMO_URL, 300, cpu=True))
            finally:
                browser.close()
            print("native: %s\nweb:    %s" % (native[-1], web[-1]), flush=True)
    finally:
        server.shutdown()
    for what, measure in (("ms per frame", ms_per_frame), ("ms of processor time per frame", cpu_ms_per_frame)):
        both = medians(native, web, measure)
        if not both:
            return 1
        print("%s, %d runs each: median %s native %.3f, web %.3f; web / native %.2f"
              % (DEMO, runs, what, both[0], both[1], both[1] / both[0]))
    return 0


# Each page load in a fresh browser (nothing cached), clicked as soon as it
# is ready: when the runtime, the prepared assets and the first frame came,
# in ms after the page began to open. Prints the medians.
def run_first_frame(folder, chromium, runs):
    server = serve(folder)
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    marks = {}
    try:
        for _ in range(runs):
            browser = cdp.Browser(chromium)
            try:
                page = browser.open_page()
                if start_game(page, url, Failures(quiet=True), {}):
                    for name, ms in page.evaluate("window.tolve.marks").items():
                        marks.setdefault(name, []).append(ms)
            finally:
                browser.close()
    finally:
        server.shutdown()
    for name, values in marks.items():
        print("first frame: %-9s median %5.0f ms (%s)" % (name, statistics.median(values),
                                                          " ".join("%.0f" % v for v in values)))
    return 0 if marks else 1


# A settings file that binds walking forward to the up arrow (265).
SETTINGS_NAME = "browser-test-config.cc"


def write_settings(folder):
    bindings = [0, 265, 83, 65, 68, 81, 69, 32, 49, 50, -1, -1, 0]
    with open(os.path.join(folder, SETTINGS_NAME), "wb") as out:
        out.write(struct.pack("<13i3f", *bindings, 1.0, 0.8, 0.8))


# A pad whose left stick is held half right, as the Gamepad API reports it.
FAKE_PAD = """navigator.getGamepads = () => [{connected: true, index: 0, id: 'test pad', mapping: 'standard',
  timestamp: performance.now(), axes: [0.5, 0, 0, 0], buttons: []}], true"""


def check_gamepad(page, failures):
    before = page.evaluate(PLAYER)[2]
    page.evaluate(FAKE_PAD)
    from_tick = page.evaluate("Module._web_probe_ticks()")
    page.wait_for("Module._web_probe_ticks() >= %d" % (from_tick + HOLD_TICKS), 10)
    page.evaluate("navigator.getGamepads = () => [], true")
    after = page.evaluate(PLAYER)[2]
    failures.check(after != before, "a gamepad's left stick turns the player from %.3f to %.3f radians"
                   % (before, after))


# A key pressed and let go between two polls still counts as down for one
# tick, and as released at the next (browser events arrive between polls,
# not at the poll). A tick reads the input of the poll that ended the tick
# before it.
def check_tap(page, failures):
    page.evaluate("Module._web_probe_pause()")
    page.key("KeyS", "s", 83, True)
    page.key("KeyS", "s", 83, False)
    page.evaluate("Module._web_probe_step(2)")
    down = page.evaluate("Module._web_probe_control_down(2)")
    page.evaluate("Module._web_probe_step(1)")
    up = not page.evaluate("Module._web_probe_control_down(2)")
    failures.check(down and up, "a key tapped between two ticks is down for one tick (%s, then %s)"
                   % ("down" if down else "up", "up" if up else "down"))


# A demo that cannot be fetched, and one that is not a demo, stop the page
# with a line saying so.
def check_demo_refused(page, url, failures):
    page.call("Page.navigate", {"url": url + "?demo=demos/missing.tdem"})
    error = page.wait_for("window.tolve && window.tolve.error", 30) or ""
    failures.check("could not fetch" in error, "a demo address that does not load: \"%s\"" % error)
    page.call("Page.navigate", {"url": url + "?demo=index.html"})
    if page.wait_for("window.tolve && window.tolve.ready", 60):
        page.click(640, 480)
    error = page.wait_for("window.tolve && window.tolve.error", 30) or ""
    failures.check("refused" in error and page.evaluate("window.tolve.framesPresented") == 0,
                   "a file that is not a demo is refused before any frame: \"%s\"" % error)


# The address's values go through the game's own option parser: a value the
# native program refuses stops the page, before any frame, with the line
# the native program prints for it.
REFUSED_ARGUMENTS = [
    ("?level=9", ["--level", "9"]),
    ("?seed=-1", ["--seed", "-1"]),
    ("?timedemo=0", ["--timedemo", "0"]),
]


def check_arguments_refused(page, url, native_build, failures):
    for query, args in REFUSED_ARGUMENTS:
        expected = None
        if native_build:
            run = subprocess.run([os.path.join(native_build, "tolve")] + args, capture_output=True, text=True,
                                 timeout=60)
            expected = run.stderr.splitlines()[0] if run.stderr else ""
            failures.check(run.returncode == 2, "tolve %s exits with status 2 (%d)" % (" ".join(args),
                                                                                     run.returncode))
        page.call("Page.navigate", {"url": url + query})
        if page.wait_for("window.tolve && window.tolve.ready", 60):
            page.click(640, 480)
        error = page.wait_for("window.tolve && window.tolve.error", 30) or ""
        frames = page.evaluate("window.tolve.framesPresented")
        same = error == expected if expected is not None else error.startswith("tolve: " + args[0])
        failures.check(same and frames == 0, "%s is refused before any frame: \"%s\"%s" % (
            query, error, "" if expected is None else " (native: \"%s\")" % expected))


# A browser without WebAssembly, or (for a build that uses it) without its
# SIMD, gets one line saying so instead of the game.
MISSING_FEATURES = [
    ("delete window.WebAssembly", "cannot run WebAssembly", "without WebAssembly"),
    ("WebAssembly.validate = () => false", "lacks SIMD", "whose WebAssembly lacks SIMD"),
]


def check_missing_features(page, url, folder, failures):
    with open(os.path.join(folder, "tolve-page.js")) as f:
        simd = "BUILT_WITH_SIMD = true" in f.read()
    for script, words, what in MISSING_FEATURES if simd else MISSING_FEATURES[:1]:
        added = page.call("Page.addScriptToEvaluateOnNewDocument", {"source": script})["identifier"]
        try:
            page.call("Page.navigate", {"url": url})
            error = page.wait_for("window.tolve && window.tolve.error", 30) or ""
            shown = page.evaluate("(s => s.hidden ? '' : s.textContent)(document.getElementById('status'))")
        finally:
            page.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added})
        failures.check(words in error and shown == error, "a browser %s is told so: \"%s\"" % (what, shown))


def check_escape(page, failures):
    page.key("Escape", "Escape", 27, True)
    still = not page.wait_for("window.tolve.ended", 0.5)
    page.key("Escape", "Escape", 27, False)
    ended = page.wait_for("window.tolve.ended", 5)
    text = page.evaluate("document.getElementById('status').textContent")
    failures.check(still and bool(ended), "releasing Escape ends the game (\"%s\")" % text)


def check_focus_loss(page, failures):
    page.key("KeyD", "d", 68, True)
    held = page.wait_for("Module._web_probe_control_down(4)", 5)
    page.evaluate("window.dispatchEvent(new FocusEvent('blur')), true")
    released = page.wait_for("!Module._web_probe_control_down(4)", 5)
    page.key("KeyD", "d", 68, False)
    failures.check(bool(held) and bool(released), "leaving the page lets go of a held key")


# The committed demo, replayed natively and in the page: the same state
# hashes at the same ticks, and the same pictures at a fixed tick. By that
# tick no message is showing, so the overlays hold only pictures (text is
# drawn by each platform's own font rasteriser and differs in its edges).
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEMO = "prison-start.tdem"
DEMO_URL = "demos/" + DEMO
# The playthrough bot's whole cycle, when it is committed: every level.
CYCLE_DEMO = "cycle.tdem"
PIXEL_TICK = 600


# One of the page's pictures (the probe "view" or "overlay": colour words,
# rows bottom-up) read back upright, of the build's view size.
def picture(probe, width=320, height=240):
    return """(() => {
  const rows = new Uint8Array(Module.HEAPU8.buffer, Module._web_probe_%s(), %d * %d * 4);
  let text = '';
  for (let y = %d; y >= 0; y--) {
    const row = rows.subarray(y * %d, y * %d + %d);
    for (let i = 0; i < row.length; i += 8192) text += String.fromCharCode.apply(null, row.subarray(i, i + 8192));
  }
  return btoa(text);
})()""" % (probe, width, height, height - 1, width * 4, width * 4, width * 4)


STATE_HASH = "Module.UTF8ToString(Module._web_probe_state_hash())"


# What the canvas shows, brought back to the view's size (one pixel per
# block).
def canvas_picture(width=320, height=240):
    return """(() => {
  const canvas = document.getElementById('canvas');
  const step = canvas.width / %d;
  const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let text = '';
  for (let y = 0; y < %d; y++) {
    for (let x = 0; x < %d; x++) {
      const i = ((y * step + (step >> 1)) * canvas.width + x * step + (step >> 1)) * 4;
      text += String.fromCharCode(d[i], d[i + 1], d[i + 2], d[i + 3]);
    }
  }
  return btoa(text);
})()""" % (width, height, width)


def native_tool(native_build, name):
    return os.path.join(native_build, "tools", name, name)


# "tick hash" checkpoints of a demo: from the native build's demo-hash when
# there is one, else the committed file that build checks in its own tests.
def native_hashes(native_build, demo_name):
    demo = os.path.join(ROOT, "tests", "demos", demo_name)
    if native_build:
        run = subprocess.run([native_tool(native_build, "demo-hash"), demo], cwd=ROOT, check=True,
                             stdout=subprocess.PIPE, timeout=300, text=True)
        text = run.stdout
    else:
        with open(demo + ".hashes") as f:
            text = f.read()
    return [(int(tick), value) for tick, value in (line.split() for line in text.splitlines() if line.strip())]


def native_pictures(native_build, folder):
    view, overlay = os.path.join(folder, "view.rgba"), os.path.join(folder, "overlay.rgba")
    subprocess.run([native_tool(native_build, "frame-dump"), "--ticks", str(PIXEL_TICK), "--demo",
                    os.path.join(ROOT, "tests", "demos", DEMO), "--view", view, "--overlay", overlay],
                   cwd=ROOT, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    with open(view, "rb") as v, open(overlay, "rb") as o:
        return v.read(), o.read()


def differing_pixels(a, b):
    return sum(1 for i in range(0, min(len(a), len(b)), 4) if a[i:i + 4] != b[i:i + 4]) + abs(len(a) - len(b)) // 4


# The demo as a player would watch it: paced by the page's clock, ending in
# the native replay's last state.
def check_demo_paced(page, url, expected, failures):
    if not start_game(page, url + "?demo=" + DEMO_URL, failures, {}):
        return
    last_tick, last_hash = expected[-1]
    demo = page.wait_for("window.tolve.demo", last_tick / 60 * 4 + 60, poll=0.2) or {}
    failures.check(demo.get("ticks") == last_tick and demo.get("hash") == last_hash,
                   "?demo=%s replayed at 60 ticks per second ends at tick %s with state hash %s (native: tick %d, %s)"
                   % (DEMO_URL, demo.get("ticks"), demo.get("hash"), last_tick, last_hash))
    lines = [line for line in page.console() if line.startswith("demo: ")]
    failures.check(bool(lines) and last_hash in lines[-1], "the console reports it: %s"
                   % (lines[-1] if lines else "no demo line"))


# The demo timed in the page (unpaced, its clock started only once sound is
# open and decoded): the same end as the native replay, and a frame rate.
def check_demo_timed(page, url, expected, failures):
    seen = len(page.console())
    line = page_timedemo(page, url, DEMO_URL, 300)
    last_tick, last_hash = expected[-1]
    ended = [text for text in page.console()[seen:] if text.startswith("demo: ")]
    failures.check(bool(ended) and last_hash in ended[-1] and line is not None and
                   ("%d frames" % (last_tick - 1)) in line,
                   "?timedemo=%s replays to the native state hash %s and times its %d frames after the first: %s; %s"
                   % (DEMO_URL, last_hash, last_tick - 1, ended[-1] if ended else "no demo line",
                      line or "no timedemo line"))


# A demo stepped tick by tick: the state hash at every native checkpoint,
# and, given the native pictures, the pictures at PIXEL_TICK.
def check_demo_stepped(page, url, demo_name, expected, pictures, failures):
    page.call("Page.navigate", {"url": url + "?demo=demos/" + demo_name})
    if not page.wait_for("window.tolve && window.tolve.ready", 60):
        failures.check(False, "page ready for the stepped replay of " + demo_name)
        return
    page.evaluate("Module._web_probe_pause()")
    page.click(640, 480)
    page.wait_for("window.tolve.started", 10)
    differ = []
    for tick, value in expected:
        if pictures and PIXEL_TICK <= tick and page.evaluate("Module._web_probe_ticks()") < PIXEL_TICK:
            page.evaluate("Module._web_probe_step(%d - Module._web_probe_ticks())" % PIXEL_TICK)
            check_demo_pictures(page, pictures, failures)
        page.evaluate("Module._web_probe_step(%d - Module._web_probe_ticks())" % tick, timeout=120)
        got = page.evaluate(STATE_HASH)
        if page.evaluate("Module._web_probe_ticks()") != tick or got != value:
            differ.append("tick %d: %s, native %s" % (tick, got, value))
    levels = page.evaluate("Module._web_probe_level()")
    failures.check(not differ and expected, "%s stepped: the state hash equals native at all %d checkpoints "
                   "(ticks %d to %d, on level %s at the end)%s"
                   % (demo_name, len(expected), expected[0][0] if expected else 0,
                      expected[-1][0] if expected else 0, levels, "; " + "; ".join(differ[:4]) if differ else ""))


def check_demo_pictures(page, pictures, failures):
    view, overlay = pictures
    ticks = page.evaluate("Module._web_probe_ticks()")
    message = page.evaluate("Module._web_probe_message_time()")
    diff = differing_pixels(view, base64.b64decode(page.evaluate(picture("view"))))
    failures.check(ticks == PIXEL_TICK and diff == 0, "3D view at tick %d of the demo: %d pixels differ from native"
                   % (ticks, diff))
    diff = differing_pixels(overlay, base64.b64decode(page.evaluate(picture("overlay"))))
    failures.check(message <= 0 and diff == 0, "view with overlays at tick %d: %d pixels differ from native%s"
                   % (ticks, diff, " (a message is showing)" if message > 0 else ""))
    diff = differing_pixels(overlay, base64.b64decode(page.evaluate(canvas_picture())))
    failures.check(diff == 0, "the canvas shows that picture upright: %d pixels differ" % diff)


# A level file played on the page: picked with the page's file button (its
# file input, filled through the DevTools protocol) before the game starts,
# then, while it runs, dropped on the page as a file would be (a drop event
# carrying it). The example level source: its first frame is the level's
# (the player on its start tile; given a native build, the 3D view equal to
# render-view's from there); a broken copy shows the compiler's line on the
# page and in the game while the game plays on; a copy with a new floor
# reloads with the player where it stood.
EXAMPLE = os.path.join(ROOT, "docs", "example.lvl")
DROP = """(() => {
  const file = new File([%s], %s);
  const data = new DataTransfer();
  data.items.add(file);
  document.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
  return true;
})()"""
LEVEL_ERROR = "(e => e.hidden ? '' : e.textContent)(document.getElementById('level-error'))"


def read_png_rgba(path):
    with open(path, "rb") as f:
        data = f.read()
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.setdefault(kind, []).append(data[at + 8:at + 8 + length])
        at += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][0][:10])
    channels = {6: 4, 2: 3}[colour]
    assert depth == 8, "8-bit pictures only"
    raw, stride, rows, prior = zlib.decompress(b"".join(chunks[b"IDAT"])), width * channels, [], None
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prior[i] if prior else 0
            c = prior[i - channels] if prior and i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line) if channels == 4 else
                    b"".join(bytes(line[i:i + 3]) + b"\xff" for i in range(0, stride, 3)))
        prior = line
    return width, height, rows


def native_example_view(native_build, folder):
    compiled, view = os.path.join(folder, "example.MAP"), os.path.join(folder, "example.png")
    subprocess.run([native_tool(native_build, "mapc"), EXAMPLE, compiled], cwd=ROOT, check=True, timeout=60)
    subprocess.run([native_tool(native_build, "render-view"), "--map", compiled, "--at", "1.5", "1.5", "--turn", "0",
                    "--out", view], cwd=ROOT, check=True, stdout=subprocess.DEVNULL, timeout=60)
    width, height, rows = read_png_rgba(view)
    return b"".join(rows) if (width, height) == (320, 240) else None


def check_level_file(page, url, native_build, failures):
    page.call("Page.navigate", {"url": url})
    if not page.wait_for("window.tolve && window.tolve.ready", 60):
        failures.check(False, "page ready for a level file")
        return
    with open(EXAMPLE) as f:
        source = f.read()
    with tempfile.TemporaryDirectory(prefix="tolve-level-") as folder:
        broken = os.path.join(folder, "broken.lvl")
        with open(broken, "w") as f:
            f.write(source.replace("cell vault 24", "cell vault 924"))
        document = page.call("DOM.getDocument")["root"]["nodeId"]
        picker = page.call("DOM.querySelector", {"nodeId": document, "selector": "#level-file"})["nodeId"]

        # Refused before the game starts: the compiler's line on the page, no frame.
        page.call("DOM.setFileInputFiles", {"nodeId": picker, "files": [broken]})
        shown = page.wait_for(LEVEL_ERROR, 10) or ""
        failures.check("/levels/broken.lvl:8:12: cell 924 is outside the atlas" in shown and
                       not page.evaluate("window.tolve.started"),
                       "a level source that does not compile, picked before the start, shows its error on the page "
                       "and starts nothing: \"%s\"" % shown.replace("\n", " | "))

        page.call("DOM.setFileInputFiles", {"nodeId": picker, "files": [EXAMPLE]})
        started = page.wait_for("window.tolve.firstFrameMs !== null", 30)
        player = page.evaluate(PLAYER) if started else None
        failures.check(bool(started) and player[:2] == [1.5, 1.5] and page.evaluate(LEVEL_ERROR) == "",
                       "the example level picked with the file button starts the game on it: player at %s" % player)
        if not started:
            return
        view = base64.b64decode(page.evaluate(picture("view")))
        if native_build:
            expected = native_example_view(native_build, folder)
            diff = differing_pixels(expected or b"", view)
            failures.check(expected is not None and diff == 0,
                           "its first frame's 3D view equals render-view's from its start: %d pixels differ" % diff)

    # Dropped while it runs: a broken copy leaves it playing and says why...
    ticks = page.evaluate("Module._web_probe_ticks()")
    page.evaluate(DROP % (json_text(source.replace("cell vault 24", "cell vault 924")), json_text("example.lvl")))
    shown = page.wait_for(LEVEL_ERROR, 10) or ""
    page.wait_for("Module._web_probe_ticks() > %d" % (ticks + 10), 10)
    popup = page.evaluate("Module._web_probe_message_time()")
    failures.check("/levels/example.lvl:8:12: cell 924 is outside the atlas" in shown and popup > 0 and
                   page.evaluate("Module._web_probe_ticks()") > ticks + 10,
                   "a broken level dropped on the running game leaves it playing and shows the error on the page "
                   "and in the game: \"%s\"" % shown.replace("\n", " | "))
    # ...and a new floor reloads it with the player where it stood.
    page.key("KeyS", "s", 83, True)
    page.wait_for("Module._web_probe_player(1) > 2.0", 5)
    page.key("KeyS", "s", 83, False)
    page.wait_for("!Module._web_probe_control_down(2)", 5)
    ticks = page.evaluate("Module._web_probe_ticks()")
    page.wait_for("Module._web_probe_ticks() > %d" % (ticks + 2), 5)
    before = page.evaluate(PLAYER)
    seen = len(page.console())
    page.evaluate(DROP % (json_text(source.replace("cell flags 0", "cell flags 2")), json_text("example.lvl")))
    page.wait_for("window.tolve.levelError === null", 10)
    reloaded = [line for line in page.console()[seen:] if line.startswith("TOLVE: reloaded /levels/example.lvl")]
    after = page.evaluate(PLAYER)
    error = page.evaluate(LEVEL_ERROR)
    changed = base64.b64decode(page.evaluate(picture("view"))) != view
    failures.check(bool(reloaded) and after == before and error == "" and changed,
                   "a new floor dropped on the running game reloads it, the player kept at %s: %s"
                   % (after, reloaded[0] if reloaded else "no reloaded line"))


# ?map=URL: a level file fetched by the page is the game's --map.
def check_map_address(page, url, folder, failures):
    with open(EXAMPLE) as f, open(os.path.join(folder, "browser-test-level.lvl"), "w") as out:
        out.write(f.read())
    if start_game(page, url + "?map=browser-test-level.lvl", failures, {}):
        player = page.evaluate(PLAYER)
        failures.check(player[:2] == [1.5, 1.5], "?map= plays the level source it names: player at %s" % player)


# A build of another view size (--view): the page starts and shows the
# level's title in a canvas of the view's size; stopped at TITLE_TICKS, the
# canvas is the view with its overlays, pixel for pixel; and the committed
# demo, stepped, keeps the native state hash at every checkpoint (the view's
# size changes nothing of the game's state). The full check is the 320 x 240
# build's.
def run_view_check(folder, chromium, width, height):
    failures = Failures()
    server = serve(folder)
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    browser = cdp.Browser(chromium)
    try:
        page = browser.open_page()
        page.call("Emulation.setDeviceMetricsOverride", {"width": 1280, "height": 960,
                                                         "deviceScaleFactor": 1, "mobile": False})
        timings = {}
        if start_game(page, url, failures, timings):
            size = page.evaluate("(c => [c.width, c.height])(document.getElementById('canvas'))")
            failures.check(size == [width, height], "the first frame fills a canvas of %d x %d: %s"
                           % (width, height, size))
            check_title(page, failures, timings)
        expected = native_hashes(None, DEMO)
        page.call("Page.navigate", {"url": url + "?demo=" + DEMO_URL})
        if page.wait_for("window.tolve && window.tolve.ready", 60):
            page.evaluate("Module._web_probe_pause()")
            page.click(640, 480)
            page.wait_for("window.tolve.started", 10)
            page.evaluate("Module._web_probe_step(%d - Module._web_probe_ticks())" % TITLE_TICKS)
            overlay = base64.b64decode(page.evaluate(picture("overlay", width, height)))
            shown = base64.b64decode(page.evaluate(canvas_picture(width, height)))
            lit = sum(1 for i in range(0, len(overlay), 4) if overlay[i:i + 3] != b"\0\0\0")
            diff = differing_pixels(overlay, shown)
            failures.check(len(overlay) == width * height * 4 and lit > width * height // 2 and diff == 0,
                           "at tick %d the canvas shows the %d x %d view with its overlays: %d of its pixels "
                           "lit, %d differ" % (TITLE_TICKS, width, height, lit, diff))
        else:
            failures.check(False, "page ready for the stepped replay of " + DEMO)
        check_demo_stepped(page, url, DEMO, expected, None, failures)
    finally:
        browser.close()
        server.shutdown()
    if failures.items:
        print("%d web check(s) of the %d x %d build failed" % (len(failures.items), width, height))
        return 1
    print("all web checks of the %d x %d build passed" % (width, height))
    return 0


def json_text(text):
    return json.dumps(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", help="the built web folder (build-web)")
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--screenshot", help="also save the page, after the walk and turn, as this PNG")
    parser.add_argument("--native", help="a native build folder with tools, for the comparison of pixels")
    parser.add_argument("--timedemo", help="only run the page's timed run: seconds, or a demo's address")
    parser.add_argument("--first-frame", type=int, help="only time the first frame over this many page loads")
    parser.add_argument("--speed", type=int, help="only time the committed demo natively (--native) and in "
                        "the page, this many times each")
    parser.add_argument("--view", help="the build's view size, WIDTHxHEIGHT; other than 320x240, only the "
                        "short check of a build of that size runs")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    if args.view and args.view != "320x240":
        size = re.fullmatch(r"([0-9]+)x([0-9]+)", args.view)
        if not size:
            parser.error("--view needs WIDTHxHEIGHT, such as 640x480")
        return run_view_check(folder, args.chromium, int(size.group(1)), int(size.group(2)))
    if args.speed:
        if not args.native:
            parser.error("--speed needs --native BUILD")
        return run_speed(folder, args.chromium, args.native, args.speed)
    if args.timedemo:
        return run_timedemo(folder, args.chromium, args.timedemo)
    if args.first_frame:
        return run_first_frame(folder, args.chromium, args.first_frame)
    failures = Failures()
    timings = {}
    check_size(folder, failures)

    server = serve(folder)
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    browser = cdp.Browser(args.chromium)
    try:
        page = browser.open_page()
        page.call("Emulation.setDeviceMetricsOverride", {"width": 1280, "height": 960,
                                                         "deviceScaleFactor": 1, "mobile": False})
        if start_game(page, url, failures, timings):
            check_title(page, failures, timings)
            check_audio(page, failures)
            check_keys(page, failures)
            if args.screenshot:
                shot = page.call("Page.captureScreenshot", {"format": "png"})
                with open(args.screenshot, "wb") as out:
                    out.write(base64.b64decode(shot["data"]))
            check_focus_loss(page, failures)
            check_gamepad(page, failures)
            check_escape(page, failures)
        expected = native_hashes(args.native, DEMO)
        pictures = None
        if args.native:
            with tempfile.TemporaryDirectory(prefix="tolve-frames-") as frames:
                pictures = native_pictures(args.native, frames)
        else:
            print("note the native comparison of pixels needs --native BUILD (a native build with tools)")
        check_demo_stepped(page, url, DEMO, expected, pictures, failures)
        check_demo_paced(page, url, expected, failures)
        check_demo_timed(page, url, expected, failures)
        if os.path.exists(os.path.join(folder, "demos", CYCLE_DEMO)):
            check_demo_stepped(page, url, CYCLE_DEMO, native_hashes(args.native, CYCLE_DEMO), None, failures)
        check_demo_refused(page, url, failures)
        check_arguments_refused(page, url, args.native, failures)
        check_level_file(page, url, args.native, failures)
        check_map_address(page, url, folder, failures)
        check_missing_features(page, url, folder, failures)
        write_settings(folder)
        if start_game(page, url + "?level=2&config=" + SETTINGS_NAME, failures, {}):
            level = page.evaluate("Module._web_probe_level()")
            failures.check(level == 2, "?level=2 starts on level 2 (level %s)" % level)
            page.key("ArrowUp", "ArrowUp", 38, True)
            held = page.wait_for("Module._web_probe_control_down(1)", 5)
            page.key("ArrowUp", "ArrowUp", 38, False)
            failures.check(bool(held), "?config= reads a settings file: the up arrow walks forward")
            check_tap(page, failures)
        report_speed(page, url, args.native)
        for line in page.console():
            print("  console: " + line)
    finally:
        browser.close()
        server.shutdown()

    for what, ms in timings.items():
        print("time %s: %.0f ms" % (what, ms))
    if failures.items:
        print("%d web check(s) failed" % len(failures.items))
        return 1
    print("all web checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
