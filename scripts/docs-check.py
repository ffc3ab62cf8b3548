#!/usr/bin/env python3
"""Runs the commands of README.md and docs/*.md as the pages write them.

Every command of a page's code blocks (indented or fenced) must be named in
TABLE below: run here as written, run in a form the page itself gives as the
same (a scratch wine prefix or folder, a smaller repetition count, wine in
front of a Windows program), shown as the output of a command that is run
and checked against it, or not runnable here with the reason. A command the
table does not name fails the check, so a command added to a page is never
skipped silently. Each command prints RUN/PASS, RUN/FAIL or SKIP; the check
passes only when every command it ran passed. The installing page's setup
and uninstall commands are followed by a check of that page's tables of
files and registry values, row by row, against the prefix they ran in
(installing_claims.py).

usage: docs-check.py --build BUILD_DIR [--work DIR] [--pages PAGE...] [--extra-table FILE]
  --build        the 32-bit Windows build (build/win32) the commands use
  --work         scratch folder (default: BUILD_DIR/docs-check), emptied first
  --pages        pages to read instead of README.md and docs/*.md
  --extra-table  JSON list of more entries: {"page", "command", "run": "sh"}
                 runs the command with sh in the scratch folder,
                 {"page", "command", "skip": REASON} lists it as not runnable
The check runs itself on a virtual display of its own (xvfb-run -a).
"""
import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import time

import installing_claims

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAMILY = "Vexelor TWAIN Platform"
OVERRIDES = "sane.ds=n;gphoto2.ds=d"


# ---------------------------------------------------------------- extraction

LIST_ITEM = re.compile(r"^( *)([-*+]|\d+\.) +")


def code_blocks(path):
    """Yields (first line number, [lines]) of the page's code blocks."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    container = 0  # content column of the list item or paragraph being read
    blank_before = True
    block, start, code_indent, fence = None, 0, 0, None
    for number, line in enumerate(lines, 1):
        if fence is not None:
            if line.strip().startswith(fence):
                yield start, block
                fence, block = None, None
            else:
                block.append(line)
            continue
        if not line.strip():
            if block is not None:
                block.append("")
            blank_before = True
            continue
        indent = len(line) - len(line.lstrip(" "))
        if block is not None and indent >= code_indent:
            block.append(line[code_indent:])
            continue
        if block is not None:
            yield start, block
            block = None
        stripped = line.strip()
        if stripped.startswith("```") or stripped.startswith("~~~"):
            fence, block, start = stripped[:3], [], number + 1
        elif blank_before and indent >= container + 4:
            block, start, code_indent = [line[container + 4:]], number, container + 4
        else:
            item = LIST_ITEM.match(line)
            if item:
                container = len(item.group(0))
            elif blank_before or indent < container:
                container = indent
        blank_before = False
    if block is not None:
        yield start, block


def normalise(text):
    """The form a command is looked up by: one line, single spaces, no trailing comment."""
    text = re.sub(r"\s+#\s.*$", "", text.strip())
    text = re.sub(r"\s{2,}\([^()]*\)$", "", text)  # a note set apart after the command
    return re.sub(r"\s+", " ", text).strip()


# A command written inline, in a sentence or a table cell: a code span that
# starts the way this project's commands do. Other spans name files, values
# and texts.
INLINE_COMMAND = re.compile(r"`((?:sh |cmake |ctest |xvfb-run |python3 |\./|wine |set |twapp |"
                            r"[A-Z][A-Z0-9_]*=[^`\s]+ )[^`]*)`")


def inline_commands(path, code_lines):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    # A span may run on over the line's end, as prose wraps.
    joined, starts = "", []
    for number, line in enumerate(lines, 1):
        if number in code_lines:
            line = ""
        starts.append((len(joined), number))
        joined += line + "\n"
    for match in INLINE_COMMAND.finditer(joined):
        number = max(n for offset, n in starts if offset <= match.start())
        yield number, normalise(match.group(1))


def commands(path):
    """Yields (line number, command) for each command or output line of a page."""
    code_lines = set()
    for start, block in code_blocks(path):
        code_lines.update(range(start - 1, start + len(block) + 1))
    yield from inline_commands(path, code_lines)
    for start, block in code_blocks(path):
        pending, pending_line = "", 0
        for offset, line in enumerate(block):
            if not line.strip():
                continue
            if not pending:
                pending_line = start + offset
            if line.rstrip().endswith("\\"):
                pending += line.rstrip()[:-1] + " "
                continue
            text = pending + line
            pending = ""
            if text.strip().startswith("#"):
                continue  # a comment line says something about the next command
            yield pending_line, normalise(text)


# ---------------------------------------------------------------- running

class Failure(Exception):
    pass


class Check:
    def __init__(self, build, work):
        self.build = build
        self.work = work
        self.twapp = os.path.join(build, "twapp", "twapp.exe")
        self.setup = os.path.join(build, "installer", "vexelor-twain-setup.exe")
        # A scratch checkout: its build/win32 is the build under test, so the
        # pages' relative paths work and what the commands write stays here.
        self.tree = os.path.join(work, "tree")
        os.makedirs(os.path.join(self.tree, "build"))
        os.symlink(build, os.path.join(self.tree, "build", "win32"))
        os.symlink(os.path.join(ROOT, "scripts"), os.path.join(self.tree, "scripts"))
        self.prefix = os.path.join(work, "pfx")          # twapp.md's /tmp/pfx
        # The installing page's commands for 32-bit Windows run in the same
        # prefix once the twapp ones are done: a prefix fewer to make. Its
        # steps under wine run in a 64-bit prefix, as Debian's wine makes by
        # default, with the setup program of the 64-bit build beside this one
        # when there is one.
        self.setup_prefix = self.prefix
        self.prefix64 = os.path.join(work, "pfx64")
        self.setup64 = os.path.join(os.path.dirname(build), "win64", "installer", "vexelor-twain-setup.exe")
        if not os.path.isfile(self.setup64):
            self.setup64 = None
        self.menus_off = set()
        self.unmanaged = False
        self.run_dir = os.path.join(work, "run")
        os.makedirs(self.run_dir)

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if k not in ("WINEPREFIX", "WINEDLLOVERRIDES", "WINEARCH", "BUILD_DIR", "GTEST_FILTER",
                             "DOCS_CHECK_DISPLAY")}
        env["WINEDEBUG"] = "-all"
        env.update(extra)
        return {k: v for k, v in env.items() if v is not None}

    def sh(self, script, cwd=None, env=None, timeout=120, expect=0):
        """Runs a shell script; fails unless it ends with the expected status."""
        # A group of its own, so that the wine programs it started end with it on a timeout.
        process = subprocess.Popen(["sh", "-c", script], cwd=cwd or self.run_dir, env=env or self.env(),
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            output, _ = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            end_group(process)
            output, _ = process.communicate()
            raise Failure("did not end within %d s: %s" % (timeout, tail(output)))
        done = subprocess.CompletedProcess(script, process.returncode, output)
        out = done.stdout.decode("utf-8", "replace").replace("\r", "")
        if expect is not None and done.returncode != expect:
            raise Failure("exit status %d, not %d: %s" % (done.returncode, expect, tail(out)))
        return out

    def twapp_env(self, prefix=None):
        return self.env(WINEPREFIX=prefix or self.prefix, WINEDLLOVERRIDES=OVERRIDES)

    def twapp_cmd(self, command):
        """A page's `twapp ...` as it runs here: the built twapp.exe under wine."""
        return "wine " + shell_quote(self.twapp) + command[len("twapp"):]

    def windows(self, command, cwd, env, then=""):
        """A page's Windows command line, as written, in wine's cmd (a batch file of its own);
        `then` runs after it in the same cmd, and the command's status is the batch's."""
        batch = os.path.join(self.work, "command.bat")
        with open(batch, "w", newline="\r\n") as f:
            f.write("@echo off\n%s\nset status=%%errorlevel%%\n%s\nexit /b %%status%%\n" % (command, then))
        return self.sh("wine cmd /c %s" % shell_quote(winepath(batch)), cwd=cwd, env=env)

    def wait_for_server(self, prefix):
        self.sh("timeout 120 wineserver -w", env=self.env(WINEPREFIX=prefix))

    def interactive(self, command, presses, close=False, timeout=90):
        """Runs a twapp acquisition with the preview window and acts as its user:
        presses Capture `presses` times, each once the last image is written,
        then closes the window with Escape when `close` is set."""
        if not self.unmanaged:
            # No window manager here: wine then draws the windows' frames
            # itself, always, and the button's place follows from the frame.
            self.sh("wine reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d N /f", env=self.twapp_env())
            self.wait_for_server(self.prefix)
            self.unmanaged = True
        log_path = os.path.join(self.work, "interactive.log")
        with open(log_path, "wb") as log:
            process = subprocess.Popen(["sh", "-c", self.twapp_cmd(command)], cwd=self.run_dir,
                                       env=self.twapp_env(), stdout=log, stderr=subprocess.STDOUT,
                                       start_new_session=True)
        deadline = time.monotonic() + timeout
        announced = "the source announced a transfer (MSG_XFERREADY)"

        def text():
            with open(log_path, "rb") as f:
                return f.read().decode("utf-8", "replace").replace("\r", "")

        def stop(why):
            end_group(process)
            process.wait()
            raise Failure("%s: %s" % (why, tail(text())))

        window = ""
        while not window:
            if time.monotonic() > deadline or process.poll() is not None:
                stop("the preview window did not appear")
            time.sleep(0.2)
            window = xdotool("search", "--onlyvisible", "--name", "^Vexelor VX-").split("\n")[0]
        geometry = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        # Capture, from the window's dialog template (465 x 255 dialog units,
        # the button at 12,6 and 77 x 20), inside the frame wine draws.
        x = int(4 + (12 + 77 / 2) * (width - 8) / 465)
        y = int(23 + (6 + 20 / 2) * (height - 27) / 255)
        for press in range(1, presses + 1):
            # The button is enabled once the camera plays: pressed again until it announces.
            while text().count(announced) < press:
                if time.monotonic() > deadline or process.poll() is not None:
                    stop("pressing Capture (%d) brought no transfer" % press)
                xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")
                wait_until(lambda: text().count(announced) >= press, 1.0)
            if not wait_until(lambda: text().count("image written to") >= press, deadline - time.monotonic()):
                stop("image %d was not written" % press)
        if close:
            # Escape to the window the last press left focused, else the close
            # box at the right of the caption wine draws.
            attempts = 0
            while process.poll() is None:
                if time.monotonic() > deadline:
                    stop("neither Escape nor the close box closed the preview window")
                if attempts % 2 == 0:
                    xdotool("key", "Escape")
                else:
                    xdotool("mousemove", "--window", window, str(width - 15), "12", "click", "1")
                attempts += 1
                wait_until(lambda: process.poll() is not None, 1.0)
        try:
            status = process.wait(max(1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            stop("twapp did not end")
        if status != 0:
            raise Failure("exit status %d: %s" % (status, tail(text())))
        return text()


def end_group(process):
    try:
        os.killpg(process.pid, 9)
    except ProcessLookupError:
        pass


def xdotool(*args):
    done = subprocess.run(["xdotool"] + list(args), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return done.stdout.decode("utf-8", "replace").strip()


def wait_until(condition, seconds):
    end = time.monotonic() + max(0, seconds)
    while not condition():
        if time.monotonic() > end:
            return False
        time.sleep(0.1)
    return True


def shell_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def tail(output, lines=8):
    if isinstance(output, bytes):
        output = output.decode("utf-8", "replace")
    return " | ".join((output or "").strip().split("\n")[-lines:])


def expect_in(output, *texts):
    for text in texts:
        if text not in output:
            raise Failure("the output lacks %r: %s" % (text, tail(output)))


def expect_image(path, kind):
    """The file is there and starts as a bitmap ("BM") or a PNG file."""
    magic = {"bmp": b"BM", "png": b"\x89PNG"}[kind]
    try:
        with open(path, "rb") as f:
            head = f.read(4)
    except OSError:
        raise Failure("no image at %s" % path)
    if not head.startswith(magic):
        raise Failure("%s is not a %s file" % (path, kind))


def winepath(path):
    return "Z:" + path.replace("/", "\\")


def shows(page, *lines):
    """Lines a page shows as output: checked by the command whose entry names them."""
    return [(page, normalise(line)) for line in lines]


# ---------------------------------------------------------------- the table
#
# Each entry: the page, the command as the page writes it (normalised), and
# either a function that runs it here (with the output lines of the pages it
# checks) or the reason it cannot run here. Entries run in this order, so a
# command that needs another's result comes after it.

TOO_LONG = "takes longer than the test suite can afford"
LOG_LINE = ("a line of the setup program's or the uninstaller's log, as the page shows it: installer_test's %s "
            "cases bring it about and look for it")

README = "README.md"
INSTALLING = "docs/installing.md"
MAIN_JOB = "docs/main-job.md"
TWAPP = "docs/twapp.md"
RELIABILITY = "docs/reliability.md"
PERFORMANCE = "docs/performance.md"
BUILDING = "docs/building.md"
TROUBLESHOOTING = "docs/troubleshooting.md"
CAMERA_LIBRARY = "docs/camera-library.md"
KIT = "docs/camera-kit.md"
THE_TEST_COMMAND = "the test command (sh scripts/test.sh) configures, builds and tests every build this way"
A_STEP = "a step of a command the check runs whole"

SESSION = shows(TWAPP,
                "source: Vexelor TWAIN Platform / Vexelor VX-1280C",
                "ICAP_PIXELTYPE: TWON_ONEVALUE TWTY_UINT16 [2]",
                "source enabled with its user interface",
                "the source announced a transfer (MSG_XFERREADY)",
                "image 1280 x 960, 24 bits per pixel",
                "image written to shot-1.png",
                "the source announced a transfer (MSG_XFERREADY)",
                "image 1280 x 960, 24 bits per pixel",
                "image written to shot-2.png",
                "the source asked to be closed (MSG_CLOSEDSREQ): 2 images taken")
SYNOPSIS = shows(TWAPP,
                 "twapp list [--manager M]",
                 "twapp identity [--source NAME] [--caps] [--manager M]",
                 "twapp caps [--source NAME] [--manager M]",
                 "twapp acquire --out FILE [--mech native|memory|file] [--no-ui] [--count N] [--caps]",
                 "[--source NAME] [--timeout-ms N] [--settle-ms N] [--manager M] [--callback]",
                 "twapp check-library PATH")
NO_FOLDER = shows(TWAPP, r"twapp: --out C:\images\shot.png: the folder C:\images does not exist")
NO_CREATE = shows(TWAPP, r"twapp: --out Z:/proc/shot.png: cannot create files in the folder Z:\proc (error 2)")
NO_DISPLAY = shows(TWAPP, 'twapp: loading the Data Source Manager: creating the session window failed, error 1400: '
                   'wine has no X display (DISPLAY is not set): run twapp on a desktop or under "xvfb-run -a"')
PIECES = shows(MAIN_JOB, "xvfb-run -a wine build/win32/twapp/twapp.exe acquire --no-ui --mech memory --out capture.png")
JOB_LINE = shows(MAIN_JOB, "main-job: image /work/main/output/capture.bmp, 1280 x 960 pixels (3686454 bytes)")
KIT_GCC32 = ("i686-w64-mingw32-gcc -std=c89 -O2 -Wall -shared -Ikit -Ikit/sample -o build/sample32/VXCAMSDK.dll "
             "kit/sample/*.c kit/VXCAMSDK.def -Wl,--enable-stdcall-fixup -static-libgcc -luser32 -lgdi32")
KIT_GCC64 = ("x86_64-w64-mingw32-gcc -std=c89 -O2 -Wall -shared -Ikit -Ikit/sample -o build/sample64/VXCAMSDK.dll "
             "kit/sample/*.c kit/VXCAMSDK.def -static-libgcc -luser32 -lgdi32")
KIT_CHECK_SAMPLE = "xvfb-run -a wine build/win32/twapp/twapp.exe check-library build/sample32/VXCAMSDK.dll"
KIT_CHECK_INCOMPLETE = ("xvfb-run -a wine build/win32/twapp/twapp.exe check-library "
                        "build/win32/tests/kit/without_transfer/VXCAMSDK.dll")
KIT_SAMPLE_LINES = shows(KIT,
                         r"library: Z:\work\main\build\sample32\VXCAMSDK.dll",
                         "CameraEnumerateDevice lists 1 camera",
                         'camera 1: "Kit Sample Camera", product "KIT-640"',
                         "camera 1: largest frame 640 x 480, image 640 x 480, 3 frames fetched",
                         "check-library: usable for every transfer: 1 camera, 3 frames checked")
KIT_INCOMPLETE_LINES = shows(KIT,
                             r"library: Z:\work\main\build\win32\tests\kit\without_transfer\VXCAMSDK.dll",
                             "missing CameraGetCapability: every transfer fails",
                             "missing CameraGetImageResolution: every transfer fails",
                             "missing CameraPlay: every transfer fails",
                             "missing CameraGetImageBuffer: every transfer fails",
                             "missing CameraImageProcess: every transfer fails",
                             "missing CameraReleaseImageBuffer: every transfer fails",
                             "the source refuses this library: it does not export CameraGetCapability, "
                             "CameraGetImageResolution, CameraPlay, CameraGetImageBuffer, CameraImageProcess, "
                             "CameraReleaseImageBuffer",
                             "CameraEnumerateDevice lists 1 camera",
                             'camera 1: "Kit Sample Camera", product "KIT-640"',
                             "camera 1: largest frame 0 x 0, image unknown, 0 frames fetched",
                             "check-library: not usable for every transfer: every transfer fails (6 missing, 0 wrong)")


def run_make_prefix(c):
    # As the page runs it: without an X display, into the page's prefix.
    out = c.sh("env -u DISPLAY sh scripts/wine-twain-prefix.sh --prefix %s --ds build/win32/twain/vexelor.ds "
               "--camera-lib build/win32/simcam/VXCAMSDK.dll" % shell_quote(c.prefix),
               cwd=c.tree, env=c.env(WINEARCH=None), timeout=180)
    expect_in(out, "wine-twain-prefix: vexelor.ds installed as sane.ds in " + c.prefix)


def run_prefix_acquire(c):
    out = c.sh('WINEPREFIX=%s WINEDLLOVERRIDES="%s" xvfb-run -a wine build/win32/twapp/twapp.exe acquire '
               '--no-ui --out capture.bmp' % (shell_quote(c.prefix), OVERRIDES), cwd=c.tree)
    # Its display ends with it: the next program must not meet the wine processes left on it.
    c.wait_for_server(c.prefix)
    expect_in(out, "image written to capture.bmp")
    expect_image(os.path.join(c.tree, "capture.bmp"), "bmp")


def run_twapp(command, *texts, image=None):
    def run(c):
        out = c.sh(c.twapp_cmd(command), env=c.twapp_env())
        expect_in(out, *texts)
        if image:
            expect_image(os.path.join(c.run_dir, image), image.rsplit(".", 1)[1])
    return run


def run_help(c):
    out = c.sh(c.twapp_cmd("twapp --help"), env=c.twapp_env())
    usage = [normalise(line.replace("usage:", "", 1)) for line in out.split("\n")]
    for _, line in SYNOPSIS:
        if line not in usage:
            raise Failure("the usage lacks %r" % line)


def run_refusal(command, shown):
    def run(c):
        out = c.sh(c.twapp_cmd(command), env=c.twapp_env(), expect=1)
        if out.strip().split("\n")[0] != shown[0][1]:
            raise Failure("printed %r, not %r" % (out.strip().split("\n")[0], shown[0][1]))
    return run


def run_without_display(c):
    out = c.sh("env -u DISPLAY " + c.twapp_cmd("twapp list"), env=c.twapp_env(), expect=1)
    c.wait_for_server(c.prefix)  # the server without a display must go before the next window
    if out.strip().split("\n")[0] != NO_DISPLAY[0][1]:
        raise Failure("printed %r" % out.strip().split("\n")[0])


def run_file_mech(c):
    # The comment before the command: the folder must exist.
    os.makedirs(os.path.join(c.prefix, "drive_c", "images"), exist_ok=True)
    c.interactive(r"twapp acquire --mech file --out 'C:\images\shot.png'", presses=1)
    expect_image(os.path.join(c.prefix, "drive_c", "images", "shot.png"), "png")


def run_count(c):
    c.interactive("twapp acquire --count 5 --out shot.bmp", presses=5)
    for n in range(1, 6):
        expect_image(os.path.join(c.run_dir, "shot-%d.bmp" % n), "bmp")


def run_session(c):
    # The page's session: Capture pressed twice, then the window closed.
    out = c.interactive("twapp acquire --count -1 --out shot.png", presses=2, close=True)
    printed = [normalise(line) for line in out.split("\n") if line.strip()]
    if printed != [line for _, line in SESSION]:
        raise Failure("the session printed: %s" % " | ".join(printed))
    expect_image(os.path.join(c.run_dir, "shot-2.png"), "png")


def run_readme_ui(c):
    if os.path.exists(os.path.join(c.run_dir, "capture.bmp")):
        os.remove(os.path.join(c.run_dir, "capture.bmp"))
    c.interactive('twapp acquire --source "Vexelor TWAIN Platform" --out capture.bmp', presses=1)
    expect_image(os.path.join(c.run_dir, "capture.bmp"), "bmp")


def make_setup_prefix(c, prefix=None):
    # The prefix the twapp commands ran in, once they are done: the setup
    # program's Start-menu entry must not reach the host's own menus.
    prefix = prefix or c.setup_prefix
    if prefix in c.menus_off:
        return
    c.sh("wine reg add 'HKCU\\Software\\Wine\\DllOverrides' /v winemenubuilder.exe /d '' /f",
         env=c.env(WINEPREFIX=prefix))
    c.menus_off.add(prefix)


def setup_env(c, **extra):
    return c.env(WINEPREFIX=c.setup_prefix, **extra)


def wine_env(c, **extra):
    """The environment of the page's steps under wine: its prefix, here a scratch one."""
    return c.env(WINEPREFIX=c.prefix64, **extra)


def reg_value(c, key, value, view=32, env=None):
    out = c.sh("wine reg query '%s' /v %s /reg:%d" % (key, value, view), env=env or setup_env(c), expect=None)
    found = re.search(r"%s\s+REG_SZ\s+(.*)" % value, out)
    return found.group(1).strip() if found else None


def run_wine_prefix(c):
    # The page's prefix is ~/.wine, made 64-bit as Debian's wine makes it;
    # here a scratch one of the same kind.
    c.sh("wineboot -i", env=wine_env(c, WINEARCH="win64"), timeout=180)
    c.wait_for_server(c.prefix64)
    make_setup_prefix(c, c.prefix64)
    if not os.path.isdir(os.path.join(c.prefix64, "drive_c", "windows", "syswow64")):
        raise Failure("the scratch prefix is not a 64-bit one")


# The installation folders the page names: 32-bit Windows, 64-bit Windows (and a 64-bit prefix).
FOLDER = r"C:\Program Files\Vexelor"
FOLDER64 = r"C:\Program Files (x86)\Vexelor"


def installed_columns(c):
    return (32, 64) if c.setup64 else (32,)


def check_installing_tables(c, prefix, folder, columns, stage="installed", fresh=False, language="English"):
    """The installing page's tables of files and registry values, row by row, against the prefix."""
    # Wine writes the registry files when the prefix's server ends.
    c.wait_for_server(prefix)
    problems, notes = installing_claims.check(os.path.join(ROOT, INSTALLING), prefix, folder, columns, stage,
                                              fresh, language, name=INSTALLING)
    if problems:
        raise Failure("the page's tables do not hold:\n     " + "\n     ".join(problems))
    print("     checked the page's tables (%s, %s): %s" % (
        ", ".join("%d-bit" % bits for bits in columns), stage, "; ".join(notes)))


def run_setup_english(c):
    setup = c.setup64 or c.setup
    c.sh("wine vexelor-twain-setup.exe /S /LANG=English", cwd=os.path.dirname(setup), env=wine_env(c))
    windows = os.path.join(c.prefix64, "drive_c", "windows")
    for bits in ("32", "64") if c.setup64 else ("32",):
        if not os.path.isfile(os.path.join(windows, "twain_" + bits, "Vexelor", "vexelor.ds")):
            raise Failure("no vexelor.ds in twain_%s\\Vexelor" % bits)
    if not os.path.isfile(os.path.join(installed_folder64(c), "twapp.exe")):
        raise Failure("no twapp.exe in C:\\Program Files (x86)\\Vexelor")
    check_installing_tables(c, c.prefix64, FOLDER64, installed_columns(c), fresh=True)


def no_64_bit_setup(c):
    return None if c.setup64 else "no 64-bit build beside %s: its setup program installs the 64-bit source" % c.build


def run_copy_sane(bits):
    def run(c):
        if bits == "64" and no_64_bit_setup(c):
            return no_64_bit_setup(c)
        c.sh('cp "$WINEPREFIX/drive_c/windows/twain_%s/Vexelor/vexelor.ds" '
             '"$WINEPREFIX/drive_c/windows/twain_%s/sane.ds"' % (bits, bits), env=wine_env(c))
    return run


def installed_folder(c):
    return os.path.join(c.setup_prefix, "drive_c", "Program Files", "Vexelor")


def installed_folder64(c):
    return os.path.join(c.prefix64, "drive_c", "Program Files (x86)", "Vexelor")


def run_installed_list(tool):
    def run(c):
        if tool == "twapp64.exe" and no_64_bit_setup(c):
            return no_64_bit_setup(c)
        out = c.sh('WINEDLLOVERRIDES="sane.ds=n;gphoto2.ds=d" xvfb-run -a wine '
                   '"C:\\Program Files (x86)\\Vexelor\\%s" list' % tool, env=wine_env(c))
        c.wait_for_server(c.prefix64)
        expect_in(out, FAMILY)
    return run


def run_twaindsm_list(c):
    manager = os.path.join(c.build, "twaindsm", "win32", "TWAINDSM.dll")
    if not os.path.isfile(manager):
        return "no TWAINDSM.dll in the build (%s): the manager's sources are missing" % manager
    out = c.sh('WINEDLLOVERRIDES="sane.ds=d;gphoto2.ds=d" wine "C:\\Program Files (x86)\\Vexelor\\twapp.exe" list '
               '--manager twaindsm:%s' % shell_quote(winepath(manager)), env=wine_env(c))
    if out.count(FAMILY) != 1:
        raise Failure("the source is not listed once: %s" % tail(out))


def run_uninstall64(c):
    c.windows(r'"C:\Program Files (x86)\Vexelor\uninstall.exe" /S _?=C:\Program Files (x86)\Vexelor',
              cwd=c.run_dir, env=wine_env(c))
    c.wait_for_server(c.prefix64)  # the copy that takes the uninstaller away ends
    windows = os.path.join(c.prefix64, "drive_c", "windows")
    for gone in (os.path.join(windows, "twain_32", "Vexelor"), installed_folder64(c)):
        if os.path.exists(gone):
            raise Failure("%s is still there" % gone)
    if not os.path.isfile(os.path.join(windows, "twain_32", "sane.ds")):
        raise Failure("the sane.ds copy the page says stays is gone")
    check_installing_tables(c, c.prefix64, FOLDER64, installed_columns(c), stage="uninstalled")


def run_setup_chinese(c):
    make_setup_prefix(c)
    c.windows("vexelor-twain-setup.exe /S /LANG=Chinese", cwd=os.path.dirname(c.setup), env=setup_env(c))
    if reg_value(c, r"HKLM\Software\Vexelor\Settings", "Language") != "Chinese":
        raise Failure("Language is not Chinese")
    # The prefix had the source set up by hand before: the SdkPath of then stays, as the page says.
    check_installing_tables(c, c.setup_prefix, FOLDER, (32,), language="Chinese")


def run_uninstall(c):
    c.windows(r'"C:\Program Files\Vexelor\uninstall.exe" /S _?=C:\Program Files\Vexelor', cwd=c.run_dir,
              env=setup_env(c))
    c.wait_for_server(c.setup_prefix)  # the copy that takes the uninstaller away ends
    twain = os.path.join(c.setup_prefix, "drive_c", "windows", "twain_32")
    for gone in (os.path.join(twain, "Vexelor", "vexelor.ds"), os.path.join(installed_folder(c), "twapp.exe"),
                 os.path.join(installed_folder(c), "uninstall.exe")):
        if os.path.exists(gone):
            raise Failure("%s is still there" % gone)
    check_installing_tables(c, c.setup_prefix, FOLDER, (32,), stage="uninstalled")


def run_setup_folder(c):
    drive = os.path.join(c.work, "drive-d")
    os.makedirs(drive, exist_ok=True)
    link = os.path.join(c.setup_prefix, "dosdevices", "d:")
    if not os.path.islink(link):
        os.symlink(drive, link)
    c.windows(r"vexelor-twain-setup.exe /S /LANG=TradChinese /D=D:\Cameras\Vexelor",
         cwd=os.path.dirname(c.setup), env=setup_env(c))
    if not os.path.isfile(os.path.join(drive, "Cameras", "Vexelor", "twapp.exe")):
        raise Failure(r"nothing installed in D:\Cameras\Vexelor")
    if reg_value(c, r"HKLM\Software\Vexelor\Settings", "Language") != "TradChinese":
        raise Failure("Language is not TradChinese")


def run_setup_sdkpath(c):
    c.windows(r'vexelor-twain-setup.exe /S /SDKPATH="C:\Program Files\Maker\SDK" '
              r'/SDKPATH64="C:\Program Files\Maker\SDK64"', cwd=os.path.dirname(c.setup), env=setup_env(c))
    if reg_value(c, r"HKLM\Software\Vexelor\Settings", "SdkPath") != r"C:\Program Files\Maker\SDK":
        raise Failure(r"SdkPath is not C:\Program Files\Maker\SDK")
    # Into the folder of the installation there, D:\Cameras\Vexelor from the page's command before.
    if not os.path.isfile(os.path.join(c.work, "drive-d", "Cameras", "Vexelor", "SimulatedCamera", "VXCAMSDK.dll")):
        raise Failure("the simulated camera library is not in its folder")


def run_reg_add(key, value, data):
    def run(c):
        make_setup_prefix(c)
        out = c.windows(REG_ADD[(key, value)], cwd=c.run_dir, env=setup_env(c),
                        then="reg query %s /v %s /reg:32" % (key, value))
        found = re.search(r"%s\s+REG_SZ\s+(.*)" % value, out)
        if not found or found.group(1).strip() != data:
            raise Failure("%s %s is not %s" % (key, value, data))
    return run


REG_ADD = {
    (r"HKLM\Software\Ardentis", "Company"): r"reg add HKLM\Software\Ardentis /v Company /d Vexelor /f /reg:32",
    (r"HKLM\Software\Vexelor\Settings", "SdkPath"):
        r'reg add HKLM\Software\Vexelor\Settings /v SdkPath /d "C:\Program Files\Vexelor\SDK" /f /reg:32',
    (r"HKLM\Software\Vexelor\Settings", "Language"):
        r"reg add HKLM\Software\Vexelor\Settings /v Language /d English /f /reg:32",
}


def main_job(c, arguments, cwd):
    # BUILD_DIR: the page's own way of naming the build, here the one under test.
    return c.sh("sh %s %s" % (shell_quote(os.path.join(ROOT, "scripts", "main-job.sh")), arguments),
                cwd=cwd, env=c.env(BUILD_DIR=c.build), timeout=240)


def expect_job_line(out, image):
    line = JOB_LINE[0][1].replace("/work/main/output/capture.bmp", image)
    last = out.strip().split("\n")[-1]
    if last != line:
        raise Failure("ended with %r, not %r" % (last, line))


def run_main_job(c):
    out = main_job(c, "", ROOT)
    expect_job_line(out, os.path.join(ROOT, "output", "capture.bmp"))


def run_file_capture(c):
    out = c.sh("file output/capture.bmp", cwd=ROOT)
    expect_in(out, "output/capture.bmp: PC bitmap, Windows 3.x format, 1280 x 960 x 24, image size 3686400")


def run_main_job_png(c):
    out = main_job(c, "shot.png", c.run_dir)
    expect_image(os.path.join(c.run_dir, "shot.png"), "png")
    expect_in(out, "main-job: image %s/shot.png, 1280 x 960 pixels" % c.run_dir)


def run_main_job_preview(c):
    out = main_job(c, "--preview", ROOT)
    expect_job_line(out, os.path.join(ROOT, "output", "capture.bmp"))
    expect_image(os.path.join(ROOT, "output", "capture-window.png"), "png")


def run_main_job_preview_file(c):
    out = main_job(c, "--preview preview.bmp", c.run_dir)
    expect_job_line(out, os.path.join(c.run_dir, "preview.bmp"))


def run_pieces(c):
    # The page's two lines in one shell, from the checkout (here the scratch one).
    c.sh('export WINEPREFIX=$PWD/build/win32/main-job-prefix WINEDLLOVERRIDES="sane.ds=n;gphoto2.ds=d"\n'
         "xvfb-run -a wine build/win32/twapp/twapp.exe acquire --no-ui --mech memory --out capture.png",
         cwd=c.tree)
    c.wait_for_server(os.path.join(c.build, "main-job-prefix"))
    expect_image(os.path.join(c.tree, "capture.png"), "png")


def run_soak(c):
    # 50 cycles, the page's count for CI, rather than the full run's 1000;
    # in the scratch prefix the source is installed in as the page requires.
    out = c.sh('cd build/win32 && VX_SOAK_CYCLES=50 WINEDLLOVERRIDES="sane.ds=n;gphoto2.ds=d" '
               "xvfb-run -a ./wine-run tests/reliability/reliability_soak_test.exe --gtest_filter=Soak.*",
               cwd=c.tree, env=c.env(WINEPREFIX=c.prefix), timeout=240)
    c.wait_for_server(c.prefix)
    expect_in(out, "[  PASSED  ]")
    if "[  SKIPPED ]" in out:
        raise Failure("skipped: %s" % tail(out))


def kit_in_tree(c):
    """The checkout's kit/ in the scratch tree, where the kit page's commands run from."""
    link = os.path.join(c.tree, "kit")
    if not os.path.islink(link):
        os.symlink(os.path.join(ROOT, "kit"), link)


def run_kit_build(command, library=None):
    def run(c):
        kit_in_tree(c)
        c.sh(command, cwd=c.tree)
        if library and not os.path.isfile(os.path.join(c.tree, library)):
            raise Failure("no %s" % library)
    return run


def run_kit_check(command, shown, status):
    def run(c):
        # In the twapp page's 32-bit prefix; its display ends with it, as for the acquisitions.
        out = c.sh(command, cwd=c.tree, env=c.env(WINEPREFIX=c.prefix, WINEARCH="win32"), expect=status)
        c.wait_for_server(c.prefix)
        # The page's checkout is /work/main. Wine may note making the prefix before
        # twapp's first line, and its processes the display's end after its last.
        tree = winepath(c.tree)
        expected = [line.replace(r"Z:\work\main", tree) for _, line in shown]
        printed = [normalise(line) for line in out.split("\n")
                   if line.strip() and not line.startswith("X connection to")]
        printed = printed[next((i for i, line in enumerate(printed) if line.startswith("library: ")), 0):]
        if printed != expected:
            raise Failure("printed: %s" % " | ".join(printed))
    return run


def entry(pages, command, run=None, skip=None, checks=()):
    """`pages`: one page, or the pages that write the same command (it runs once for all)."""
    pages = [pages] if isinstance(pages, str) else list(pages)
    return {"pages": pages, "command": normalise(command), "run": run, "skip": skip, "checks": list(checks)}


TABLE = [
    entry((README, BUILDING, RELIABILITY), "sh scripts/test.sh",
          skip="the test command itself, which runs this check"),
    entry(PERFORMANCE, "sh scripts/bench.sh [RUNS]",
          skip=TOO_LONG + " (several minutes; its short form runs as the source_bench_smoke test)"),
    entry(RELIABILITY, "sh scripts/fuzz-long.sh",
          skip=TOO_LONG + " (ten minutes a target; the test command runs each fuzzer for 60 s)"),
    entry(INSTALLING, "sh scripts/screenshots-selection.sh", skip=TOO_LONG + " (about 40 s each script, and "
          "they rewrite the pictures kept in docs/screenshots)"),
    entry(INSTALLING, "sh scripts/screenshots-preview.sh", skip=TOO_LONG + " (as above)"),
    entry(INSTALLING, "sh scripts/screenshots-settings.sh", skip=TOO_LONG + " (as above)"),
    entry(TWAPP, "twapp: acquiring (native transfer): DG_IMAGE / DAT_IMAGEINFO / MSG_GET to the source: "
                 "TWRC_FAILURE, condition TWCC_NODS (3)", skip="an example of the form of a failure line"),
    entry(TWAPP, "twapp: acquiring (memory transfer): image 2: DG_IMAGE / DAT_IMAGEMEMXFER / MSG_GET to the "
                 "source: TWRC_FAILURE, condition TWCC_SEQERROR (11)", skip="an example of the form of a failure line"),
    entry(TWAPP, "twapp: acquiring (native transfer): no further MSG_XFERREADY from the source within 60000 ms: "
                 "1 of 3 images taken", skip="an example of the form of a failure line"),
    entry(TWAPP, "twapp: reading CAP_SUPPORTEDCAPS: DG_CONTROL / DAT_CAPABILITY / MSG_GET to the source: "
                 "TWRC_FAILURE, condition TWCC_BADCAP (6)", skip="an example of the form of a failure line"),
    entry(TWAPP, 'twapp: loading the Data Source Manager: creating the session window failed, error 1400: wine '
                 'found no usable display: the prefix\'s wine server may have been started by a program without '
                 'a display, or may still be starting; wait for it with "wineserver -w" (same WINEPREFIX) and '
                 'run twapp again',
          skip="needs a wine server held open without a display: the manager_prefix_ready test shows it"),

    # twapp in a prefix made as docs/twapp.md makes it
    entry(TWAPP, "sh scripts/wine-twain-prefix.sh --prefix /tmp/pfx --ds build/win32/twain/vexelor.ds "
                 "--camera-lib build/win32/simcam/VXCAMSDK.dll", run=run_make_prefix),
    entry(TWAPP, 'WINEPREFIX=/tmp/pfx WINEDLLOVERRIDES="sane.ds=n;gphoto2.ds=d" xvfb-run -a wine '
                 "build/win32/twapp/twapp.exe acquire --no-ui --out capture.bmp", run=run_prefix_acquire),
    entry(TWAPP, "twapp --help", run=run_help, checks=SYNOPSIS),
    entry((README, TWAPP, TROUBLESHOOTING, MAIN_JOB, PERFORMANCE, INSTALLING), "twapp list",
          run=run_twapp("twapp list", FAMILY)),
    entry(TWAPP, 'twapp identity --source "Vexelor TWAIN Platform" --caps',
          run=run_twapp('twapp identity --source "Vexelor TWAIN Platform" --caps', FAMILY, "ICAP_XFERMECH")),
    entry(TWAPP, "twapp acquire --no-ui --out capture.bmp",
          run=run_twapp("twapp acquire --no-ui --out capture.bmp", "image written to capture.bmp",
                        image="capture.bmp")),
    entry(TWAPP, "twapp acquire --no-ui --mech memory --out capture.png",
          run=run_twapp("twapp acquire --no-ui --mech memory --out capture.png", "image written to capture.png",
                        image="capture.png")),
    entry(README, 'twapp acquire --source "Vexelor TWAIN Platform" --no-ui --mech memory --out capture.bmp',
          run=run_twapp('twapp acquire --source "Vexelor TWAIN Platform" --no-ui --mech memory --out capture.bmp',
                        "image written to capture.bmp", image="capture.bmp")),
    entry(TWAPP, NO_FOLDER[0][1], checks=NO_FOLDER,
          run=run_refusal(r"twapp acquire --mech file --out 'C:\images\shot.png'", NO_FOLDER)),
    entry(TWAPP, NO_CREATE[0][1], checks=NO_CREATE,
          run=run_refusal("twapp acquire --no-ui --out Z:/proc/shot.png", NO_CREATE)),
    entry(TWAPP, r"twapp acquire --mech file --out 'C:\images\shot.png'", run=run_file_mech),
    entry(TWAPP, "twapp acquire --count 5 --out shot.bmp", run=run_count),
    entry(TWAPP, "twapp acquire --count -1 --out shot.png", run=run_session, checks=SESSION),
    entry(README, 'twapp acquire --source "Vexelor TWAIN Platform" --out capture.bmp', run=run_readme_ui),
    entry(TWAPP, NO_DISPLAY[0][1], run=run_without_display, checks=NO_DISPLAY),
    entry(RELIABILITY, 'cd build/win32 && VX_SOAK_CYCLES=1000 WINEDLLOVERRIDES="sane.ds=n;gphoto2.ds=d" '
                       "xvfb-run -a ./wine-run tests/reliability/reliability_soak_test.exe --gtest_filter=Soak.*",
          run=run_soak),

    # docs/installing.md under wine, in a 64-bit prefix of its own as Debian's wine makes it
    entry(INSTALLING, 'export WINEPREFIX="$HOME/.wine"', run=run_wine_prefix),
    entry(INSTALLING, "wine vexelor-twain-setup.exe /S /LANG=English", run=run_setup_english),
    entry(INSTALLING, 'cp "$WINEPREFIX/drive_c/windows/twain_32/Vexelor/vexelor.ds" '
                      '"$WINEPREFIX/drive_c/windows/twain_32/sane.ds"', run=run_copy_sane("32")),
    entry(INSTALLING, r'WINEDLLOVERRIDES="sane.ds=n;gphoto2.ds=d" xvfb-run -a wine '
                      r'"C:\Program Files (x86)\Vexelor\twapp.exe" list', run=run_installed_list("twapp.exe")),
    entry(INSTALLING, 'cp "$WINEPREFIX/drive_c/windows/twain_64/Vexelor/vexelor.ds" '
                      '"$WINEPREFIX/drive_c/windows/twain_64/sane.ds"', run=run_copy_sane("64")),
    entry(INSTALLING, r'WINEDLLOVERRIDES="sane.ds=n;gphoto2.ds=d" xvfb-run -a wine '
                      r'"C:\Program Files (x86)\Vexelor\twapp64.exe" list', run=run_installed_list("twapp64.exe")),
    entry(INSTALLING, r'WINEDLLOVERRIDES="sane.ds=d;gphoto2.ds=d" wine "C:\Program Files (x86)\Vexelor\twapp.exe" '
                      r"list --manager twaindsm:Z:\path\to\TWAINDSM.dll", run=run_twaindsm_list),
    entry(INSTALLING, r'"C:\Program Files (x86)\Vexelor\uninstall.exe" /S _?=C:\Program Files (x86)\Vexelor',
          run=run_uninstall64),
    # and for 32-bit Windows, in the 32-bit prefix of the twapp commands
    entry((README, INSTALLING), "vexelor-twain-setup.exe /S /LANG=Chinese", run=run_setup_chinese),
    entry((README, INSTALLING), r'"C:\Program Files\Vexelor\uninstall.exe" /S _?=C:\Program Files\Vexelor',
          run=run_uninstall),
    entry(INSTALLING, r"vexelor-twain-setup.exe /S /LANG=TradChinese /D=D:\Cameras\Vexelor", run=run_setup_folder),
    entry(INSTALLING, r'vexelor-twain-setup.exe /S /SDKPATH="C:\Program Files\Maker\SDK" '
                      r'/SDKPATH64="C:\Program Files\Maker\SDK64"', run=run_setup_sdkpath),
    # the setup program's log, as the page shows its lines
    entry(INSTALLING, r"32-bit applications: the manager TWAINDSM.dll is not in C:\windows\SysWOW64 (setup does not "
                      r"install it): those that use it do not find the source", skip=LOG_LINE % "ManagerNotes"),
    entry(INSTALLING, r"64-bit applications: the manager TWAINDSM.dll is in C:\windows\System32",
          skip=LOG_LINE % "ManagerNotes"),
    entry(INSTALLING, "only the 32-bit source is installed on 64-bit Windows: 64-bit applications do not find it",
          skip=LOG_LINE % "ManagerFiles.The32BitSourceAloneOn64BitWindows..."),
    entry(INSTALLING, r"refused: /D=Vexelor is not a full path", skip=LOG_LINE % "RefusedOption"),
    entry(INSTALLING, "uninstalled; files in use are removed when Windows restarts",
          skip=LOG_LINE % "HeldInstallation"),
] + [
    entry(INSTALLING, command, run=run_reg_add(key, value, data))
    for (key, value), data, command in [
        (k, d, REG_ADD[k]) for k, d in [((r"HKLM\Software\Ardentis", "Company"), "Vexelor"),
                                        ((r"HKLM\Software\Vexelor\Settings", "SdkPath"),
                                         r"C:\Program Files\Vexelor\SDK"),
                                        ((r"HKLM\Software\Vexelor\Settings", "Language"), "English")]]
] + [
    # docs/main-job.md and the README's first command
    entry((README, MAIN_JOB, PERFORMANCE), "sh scripts/main-job.sh", run=run_main_job, checks=JOB_LINE),
    entry(MAIN_JOB, "file output/capture.bmp", run=run_file_capture),
    entry(MAIN_JOB, "sh scripts/main-job.sh shot.png", run=run_main_job_png),
    entry(MAIN_JOB, "sh scripts/main-job.sh --preview", run=run_main_job_preview),
    entry(MAIN_JOB, "sh scripts/main-job.sh --preview FILE", run=run_main_job_preview_file),
    entry(MAIN_JOB, 'export WINEPREFIX=$PWD/build/win32/main-job-prefix WINEDLLOVERRIDES="sane.ds=n;gphoto2.ds=d"',
          run=run_pieces, checks=PIECES),

    # docs/camera-kit.md from the scratch checkout, twapp in the twapp page's prefix
    entry(KIT, "mkdir -p build/sample32 build/sample64", run=run_kit_build("mkdir -p build/sample32 build/sample64")),
    entry(KIT, KIT_GCC32, run=run_kit_build(KIT_GCC32, "build/sample32/VXCAMSDK.dll")),
    entry(KIT, KIT_GCC64, run=run_kit_build(KIT_GCC64, "build/sample64/VXCAMSDK.dll")),
    entry(KIT, r"cl /LD /O2 /W4 /D_CRT_SECURE_NO_WARNINGS /Ikit /Ikit\sample kit\sample\*.c /FeVXCAMSDK.dll /link "
               r"/DEF:kit\VXCAMSDK.def user32.lib gdi32.lib",
          skip="needs Microsoft's compiler on Windows; the build's own targets and the mingw-w64 commands above "
               "make the same library"),
    entry(KIT, r'twapp check-library "C:\Program Files\Maker\SDK\VXCAMSDK.dll"',
          skip="a Windows prompt's form of the checks below, which run"),
    entry(KIT, KIT_CHECK_SAMPLE, run=run_kit_check(KIT_CHECK_SAMPLE, KIT_SAMPLE_LINES, 0), checks=KIT_SAMPLE_LINES),
    entry(KIT, KIT_CHECK_INCOMPLETE, run=run_kit_check(KIT_CHECK_INCOMPLETE, KIT_INCOMPLETE_LINES, 1),
          checks=KIT_INCOMPLETE_LINES),
]


def run_include_check(c):
    # It reads the sources only: it runs in the checkout itself.
    out = c.sh("cmake -DSOURCE_DIR=. -P cmake/check_includes.cmake", cwd=ROOT)
    expect_in(out, "all downward")


INLINE_ENTRIES = [
    entry(README, "cmake -DSOURCE_DIR=. -P cmake/check_includes.cmake", run=run_include_check),
    entry(BUILDING, "cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake "
                    "-DCMAKE_BUILD_TYPE=Release", skip=THE_TEST_COMMAND),
    entry(BUILDING, "cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake "
                    "-DCMAKE_BUILD_TYPE=Release -DVX_WIN32_BUILD_DIR=$PWD/build/win32", skip=THE_TEST_COMMAND),
    entry(BUILDING, "cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=Debug", skip=THE_TEST_COMMAND),
    entry(BUILDING, "cmake --build build/<dir>", skip=THE_TEST_COMMAND),
    entry(BUILDING, "xvfb-run -a ctest --test-dir build/<dir> --output-on-failure", skip=THE_TEST_COMMAND),
    entry(BUILDING, "cmake --build build/win32", skip="the build this check runs in"),
    entry(BUILDING, "python3 scripts/docs-check.py --build build/win32", skip="this check itself"),
    entry((INSTALLING, TWAPP), "xvfb-run -a", skip="the start the page gives its commands, not a command"),
    entry(INSTALLING, r'LC_ALL=zh_CN.UTF-8 wine "C:\Program Files (x86)\Vexelor\twapp.exe" acquire ...',
          skip="the page leaves the acquisition's arguments out (the screenshot scripts run it whole)"),
    entry((MAIN_JOB, PERFORMANCE), "twapp identity", skip=A_STEP + " (sh scripts/main-job.sh)"),
    entry(MAIN_JOB, "twapp acquire --no-ui --mech native", skip=A_STEP + " (sh scripts/main-job.sh)"),
    entry(MAIN_JOB, "twapp acquire --mech native", skip=A_STEP + " (sh scripts/main-job.sh --preview)"),
    entry(PERFORMANCE, "sh scripts/bench.sh 9", skip=TOO_LONG),
    entry(PERFORMANCE, "source_bench N", skip=A_STEP + " (sh scripts/bench.sh), " + TOO_LONG),
    entry(PERFORMANCE, "source_bench 9", skip=A_STEP + " (sh scripts/bench.sh), " + TOO_LONG),
    entry(PERFORMANCE, "source_bench 7", skip=A_STEP + " (sh scripts/bench.sh), " + TOO_LONG),
    entry(RELIABILITY, "./ds_entry_fuzzer -runs=2500000 -jobs=4 -workers=4 -timeout=10 ds_entry_fuzzer_corpus "
                       "../../../../tests/fuzz/corpus/ds_entry", skip=TOO_LONG + " (CI runs the fuzzer for 60 s)"),
    entry(RELIABILITY, "./ds_entry_fuzzer -runs=1250000 -jobs=8 -workers=8 -timeout=10 ds_entry_fuzzer_corpus",
          skip=TOO_LONG),
    entry(RELIABILITY, "./ds_entry_fuzzer -runs=1000000 -jobs=10 -workers=10 -timeout=10 ds_entry_fuzzer_corpus",
          skip=TOO_LONG),
    entry(RELIABILITY, "./ds_entry_fuzzer -runs=1250000 -jobs=8 -workers=8 -timeout=10 ds_entry_fuzzer_corpus "
                       "../../../../tests/fuzz/corpus/ds_entry", skip=TOO_LONG),
    entry(RELIABILITY, "./caps_fuzzer -runs=2500000 -jobs=4 -workers=4 -timeout=10 caps_fuzzer_corpus "
                       "../../../../tests/fuzz/corpus/caps", skip=TOO_LONG + " (CI runs the fuzzer for 60 s)"),
    entry(RELIABILITY, "./ds_entry_fuzzer -merge=1 <new folder> ../../../../tests/fuzz/corpus/ds_entry "
                       "../../fuzz-long/ds_entry_fuzzer-corpus",
          skip="<new folder> stands for a folder the user makes; the merge needs the ten-minute runs' corpus"),
    entry(RELIABILITY, "DS_ENTRY_TRACE=1 ./ds_entry_fuzzer <input>",
          skip="<input> stands for an input the fuzzer found; no input has failed"),
    entry(TROUBLESHOOTING, r"set VX_TWAIN_LOG=%TEMP%\vexelor.log",
          skip="a Windows command prompt's, for the application started after it"),
    entry(TROUBLESHOOTING, r"VX_TWAIN_LOG='C:\windows\temp\vexelor.log' wine app.exe",
          skip="app.exe stands for the user's application; the diag_log_test of the manager tests switches the "
               "log on this way and reads its lines"),
    entry((CAMERA_LIBRARY, KIT, TROUBLESHOOTING), "twapp check-library",
          skip="the command's name; docs/camera-kit.md's commands run it"),
    entry(KIT, "twapp check-library PATH", skip="the command's form; the page's commands below run it"),
    entry(TROUBLESHOOTING, r"twapp acquire --out %TEMP%\shot.bmp",
          skip="a Windows prompt's form (unquoted backslashes) of docs/twapp.md's acquisitions, which run"),
]


TABLE += INLINE_ENTRIES


def run_sh(command):
    def run(c):
        c.sh(command)
    return run


def page_key(path):
    """Pages are named from the checkout's root; a page elsewhere by its full path."""
    path = os.path.abspath(os.path.join(ROOT, path))
    return os.path.relpath(path, ROOT) if path.startswith(ROOT + os.sep) else path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--work")
    parser.add_argument("--pages", nargs="+")
    parser.add_argument("--extra-table")
    args = parser.parse_args()
    if os.environ.get("DOCS_CHECK_DISPLAY") != "1":
        # A display of its own: the preview windows it presses Capture in are
        # found by their titles, which other programs' windows share.
        os.environ["DOCS_CHECK_DISPLAY"] = "1"
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)
    build = os.path.abspath(args.build)
    work = os.path.abspath(args.work or os.path.join(build, "docs-check"))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    table = list(TABLE)
    if args.extra_table:
        with open(args.extra_table, encoding="utf-8") as f:
            for extra in json.load(f):
                table.append(entry(page_key(extra["page"]), extra["command"],
                                   run=run_sh(extra["command"]) if extra.get("run") == "sh" else None,
                                   skip=extra.get("skip")))
    if args.pages:
        pages = [page_key(os.path.abspath(p)) for p in args.pages]
    else:
        pages = ["README.md"] + sorted(os.path.relpath(p, ROOT) for p in glob.glob(os.path.join(ROOT, "docs", "*.md")))

    found = {}  # (page, command) -> first line number
    for page in pages:
        for number, command in commands(os.path.join(ROOT, page)):
            found.setdefault((page, command), number)
    known = {(page, e["command"]) for e in table for page in e["pages"]}
    checked = {key for e in table for key in e["checks"]}

    failed = passed = skipped = 0
    for (page, command), number in sorted(found.items(), key=lambda item: (item[0][0], item[1])):
        if (page, command) not in known and (page, command) not in checked:
            print("FAIL %s:%d unclassified command: %s" % (page, number, command))
            failed += 1
    c = Check(build, work)
    for e in table:
        places = ["%s:%d" % (page, found[(page, e["command"])]) for page in e["pages"]
                  if (page, e["command"]) in found]
        if not places:
            continue  # an entry for a page not read this time, or a command since taken out
        where = ", ".join(places)
        if e["skip"] or not e["run"]:
            print("SKIP %s %s\n     not run here: %s" % (where, e["command"], e["skip"] or "no way to run it"))
            skipped += len(places)
            continue
        print("RUN  %s %s" % (where, e["command"]), flush=True)
        started = time.monotonic()
        try:
            missing = e["run"](c)
        except Failure as f:
            print("     FAIL (%.1f s): %s" % (time.monotonic() - started, f), flush=True)
            failed += len(places)
            continue
        if missing:
            print("     SKIP: %s" % missing)
            skipped += len(places)
            continue
        for page_line in e["checks"]:
            if page_line in found:
                print("     %s: %s" % ("and the next line" if page_line in PIECES else "checked its output",
                                        page_line[1]))
        print("     PASS (%.1f s)" % (time.monotonic() - started), flush=True)
        passed += len(places)
    print("docs check: %d passed, %d failed, %d not run here" % (passed, failed, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
