#!/usr/bin/python3
"""Makes the README's pictures from real runs of the demo board in an 80 x 25 tmux window:
doc/console.png, the SysOp's local console during a local call (make demo-call), and
doc/caller.png, the caller's screen at the end of the scripted call (make demo).

    scripts/console_pictures.py [BUILD_DIR]

Needs tmux, python3-pil and the DejaVu Sans Mono font (fonts-dejavu-core)."""
import os
import re
import subprocess
import sys
import time

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
# The boards go to a neutral place, as the pictures show the paths.
WORK = "/tmp/tovran-demo"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
COLUMNS, ROWS = 80, 25
CELL_W, CELL_H, FONT_SIZE = 10, 20, 16

# The PC's sixteen colours, in ANSI order (black, red, green, yellow/brown, blue, magenta,
# cyan, grey), then their bright halves.
PALETTE = [
    (0x00, 0x00, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00), (0xAA, 0x55, 0x00),
    (0x00, 0x00, 0xAA), (0xAA, 0x00, 0xAA), (0x00, 0xAA, 0xAA), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0xFF, 0x55, 0x55), (0x55, 0xFF, 0x55), (0xFF, 0xFF, 0x55),
    (0x55, 0x55, 0xFF), (0xFF, 0x55, 0xFF), (0x55, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
DEFAULT_FG, DEFAULT_BG = 7, 0
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def tmux(*args, check=True):
    return subprocess.run(["tmux", *args], check=check, capture_output=True, text=True).stdout


def capture(session):
    return tmux("capture-pane", "-p", "-e", "-t", session)


def wait_for(session, text, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if text in tmux("capture-pane", "-p", "-t", session):
            return
        time.sleep(0.02)
    raise SystemExit(f"console_pictures: {text!r} did not show in time")


def start(session, command):
    tmux("kill-session", "-t", session, check=False)
    env = f"cd {ROOT} && export LANG=C.UTF-8 TERM=tmux-256color && {command}; sleep 60"
    tmux("new-session", "-d", "-s", session, "-x", str(COLUMNS), "-y", str(ROWS), env)
    tmux("set-option", "-t", session, "status", "off")


def cells(ansi):
    """The captured screen as rows of (character, foreground, background)."""
    fg, bg, bold = DEFAULT_FG, DEFAULT_BG, False
    rows = []
    for line in ansi.split("\n")[:ROWS]:
        row = []
        at = 0
        for m in SGR.finditer(line):
            for ch in line[at:m.start()]:
                row.append((ch, fg + 8 if bold and fg < 8 else fg, bg))
            at = m.end()
            params = [int(p) if p else 0 for p in m.group(1).split(";")] if m.group(1) else [0]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg, bg, bold = DEFAULT_FG, DEFAULT_BG, False
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
                elif 30 <= p <= 37:
                    fg = p - 30
                elif p == 39:
                    fg = DEFAULT_FG
                elif 40 <= p <= 47:
                    bg = p - 40
                elif p == 49:
                    bg = DEFAULT_BG
                elif 90 <= p <= 97:
                    fg = p - 90 + 8
                elif 100 <= p <= 107:
                    bg = p - 100 + 8
                elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                    if params[i + 2] < 16:
                        if p == 38:
                            fg = params[i + 2]
                        else:
                            bg = params[i + 2]
                    i += 2
                i += 1
        for ch in line[at:]:
            row.append((ch, fg + 8 if bold and fg < 8 else fg, bg))
        rows.append(row[:COLUMNS])
    return rows


def render(ansi, path):
    font = ImageFont.truetype(FONT, FONT_SIZE)
    image = Image.new("RGB", (COLUMNS * CELL_W, ROWS * CELL_H), PALETTE[DEFAULT_BG])
    draw = ImageDraw.Draw(image)
    for y, row in enumerate(cells(ansi)):
        for x in range(COLUMNS):
            ch, fg, bg = row[x] if x < len(row) else (" ", DEFAULT_FG, DEFAULT_BG)
            box = (x * CELL_W, y * CELL_H, (x + 1) * CELL_W - 1, (y + 1) * CELL_H - 1)
            draw.rectangle(box, fill=PALETTE[bg])
            if ch != " ":
                draw.text((x * CELL_W, y * CELL_H + 1), ch, font=font, fill=PALETTE[fg])
    image.save(path)
    print(f"wrote {path}")


def local_console():
    session = "tovran-picture-console"
    start(session, f"{BUILD}/democall --local examples/demo {WORK}-call {BUILD}/tovran")
    wait_for(session, "uit to BBS :")
    for key, then in (("M", "to Quit :"), ("A", "Search [A]ll"), ("A", "uit :"),
                      ("Z", "File Scan is Complete")):
        tmux("send-keys", "-t", session, key)
        wait_for(session, then)
    # The door holds the finished scan on the screen for a moment before the totals.
    render(capture(session), os.path.join(ROOT, "doc", "console.png"))
    wait_for(session, "Protocol to use for Transfer")
    for key, then in (("C", "uit to BBS :"), ("Q", "ended with exit code")):
        tmux("send-keys", "-t", session, key)
        wait_for(session, then)
    tmux("kill-session", "-t", session, check=False)


def caller_view():
    session = "tovran-picture-caller"
    start(session, f"{BUILD}/democall examples/demo {WORK} {BUILD}/tovran")
    wait_for(session, "received: ", 60)
    render(capture(session), os.path.join(ROOT, "doc", "caller.png"))
    tmux("kill-session", "-t", session, check=False)


if __name__ == "__main__":
    local_console()
    caller_view()
