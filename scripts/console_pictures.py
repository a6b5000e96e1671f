#!/usr/bin/python3
"""Makes the README's pictures from real runs of the demo board in an 80 x 25 tmux window:
doc/console.png, the SysOp's local console during a local call (make demo-call), and
doc/caller.png, the caller's screen at the end of the scripted call (make demo); and
doc/listing-page.png, the SysOp's web page of the demo board (with some colour codes put in
its titles, descriptions and header) as headless Chromium shows it.

    scripts/console_pictures.py [BUILD_DIR]

Needs tmux, python3-pil, the DejaVu Sans Mono font (fonts-dejavu-core) and chromium."""
import os
import re
import shutil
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


# The demo board's texts with the uploaders' and the SysOp's colour codes, for the page.
COLOURED = [
    ('name = "General Files"', 'name = "|11General |15Files"'),
    ('name = "Programming"', 'name = "|13Programming"'),
    ('description = "Read this first: how this board works"',
     'description = "|14Read this first:|07 how this board works"'),
    ('description = "Turbo Pascal 7 units: FOSSIL, ANSI, dates"',
     'description = "|10Turbo Pascal 7|07 units: ^1FOSSIL^0, ANSI, dates"'),
    ('description = "Kept on tape: ask the SysOp"',
     'description = "|12Kept on tape:|07 ask the |17|15SysOp"'),
]


def coloured(text, pairs):
    for plain, with_codes in pairs:
        if plain not in text:
            raise SystemExit(f"console_pictures: {plain!r} is no longer in the demo board")
        text = text.replace(plain, with_codes)
    return text


def listing_page():
    work = f"{WORK}-web"
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(f"{work}/C/DOORS/TOVRAN")
    demo = os.path.join(ROOT, "examples", "demo")
    with open(os.path.join(demo, "board.txt"), encoding="latin-1") as f:
        board = coloured(f.read(), COLOURED)
    with open(f"{work}/board.txt", "w", encoding="latin-1") as f:
        f.write(board)
    subprocess.run([f"{BUILD}/bbsfixture", f"{work}/board.txt", work], check=True,
                   capture_output=True)
    with open(os.path.join(demo, "header.txt"), encoding="latin-1") as f:
        header = f.read().replace("The Springfield Renegade BBS", "|14The Springfield Renegade BBS|07")
    with open(f"{work}/C/DOORS/TOVRAN/HEADER.TXT", "w", encoding="latin-1", newline="\r\n") as f:
        f.write(header)
    shutil.copy(os.path.join(demo, "footer.txt"), f"{work}/C/DOORS/TOVRAN/FOOTER.TXT")
    env = {k: v for k, v in os.environ.items() if not k.startswith("TOVRAN_")}
    env["TOVRAN_DRIVE_C"] = f"{work}/C"
    subprocess.run([f"{BUILD}/tovran", "/S", "--html", f"{work}/files.html"], cwd=work, env=env,
                   check=True, stdin=subprocess.DEVNULL, capture_output=True)
    path = os.path.join(ROOT, "doc", "listing-page.png")
    browser = ["chromium", "--headless", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               f"--user-data-dir={work}/profile", "--window-size=900,1100",
               f"--screenshot={path}", f"file://{work}/files.html"]
    if os.geteuid() == 0:
        browser.insert(1, "--no-sandbox")
    subprocess.run(browser, check=True, capture_output=True, timeout=120)
    print(f"wrote {path}")


if __name__ == "__main__":
    local_console()
    caller_view()
    listing_page()
