#!/usr/bin/env python3
"""The clerk's keyboard, end to end: the real quendral program on a private Xvfb display, typed
into with xdotool as a person types (click a field, type, Tab, Enter, Delete, Ctrl+V from the
clipboard), saving through the real save dialog and printing through the real print dialog, the
certificate file, the settings store and the databases read back afterwards.

The program is told where its controls stand through QUENDRAL_SCREEN_MAP (a file it rewrites
whenever the screen changes): the test's eyes. Everything else goes through the X server.

Usage: keyboard_e2e.py --bin build/bin/quendral [case ...]
The PostgreSQL case runs when QUENDRAL_TEST_PG holds a connection string (scripts/test.sh sets
it); it fails when that server cannot be reached. The printer's calibration runs on the private
print server named by QUENDRAL_TEST_CUPS (scripts/cups_server.sh) and is skipped without it.
"""

import argparse
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import traceback

TIMEOUT = 20.0
MAIN = "main window"
MAIN_TITLE_MARK = "(печать ЛН по приказу 347-н)"  # the main window's title ends so
MARK_RGB = (240, 202, 166)  # background of a marked field


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def equal(actual, expected, what):
    if actual != expected:
        raise Failure(f"{what}: {actual!r}, expected {expected!r}")


def ini_string(text):
    out = text.replace("\\", "\\\\").replace('"', '\\"').replace("\r", "\\r").replace("\n", "\\n")
    return '"' + out + '"'


def write_ini(path, sections):
    """sections: {section: {name: str | int}} in the program's settings file format."""
    lines = []
    for section, values in sections.items():
        lines.append(f"[{section}]")
        for name, value in values.items():
            lines.append(f"{name}=int:{value}" if isinstance(value, int) else f"{name}={ini_string(value)}")
        lines.append("")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def read_ini(path):
    """{section: {name: value}} with strings unescaped."""
    result, section = {}, None
    if not os.path.exists(path):
        return result
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("[") and line.endswith("]"):
                section = result.setdefault(line[1:-1], {})
            elif "=" in line and section is not None:
                name, raw = line.split("=", 1)
                if raw.startswith('"'):
                    raw = raw[1:-1]
                    value, i = "", 0
                    while i < len(raw):
                        c = raw[i]
                        if c == "\\" and i + 1 < len(raw):
                            i += 1
                            value += {"r": "\r", "n": "\n", "t": "\t"}.get(raw[i], raw[i])
                        else:
                            value += c
                        i += 1
                    section[name] = value
                else:
                    section[name] = raw
    return result


def pdf_complete(path):
    """The file is a whole PDF: it ends with the end-of-file mark of its trailer."""
    try:
        with open(path, "rb") as f:
            f.seek(0, os.SEEK_END)
            f.seek(max(0, f.tell() - 32))
            return f.read().rstrip().endswith(b"%%EOF")
    except FileNotFoundError:
        return False


def read_certificate(path):
    with open(path, "rb") as f:
        text = f.read().decode("cp1251")
    check(text.endswith("\r\n"), f"{path}: lines end in CR LF")
    fields = {}
    for line in text.split("\r\n")[:-1]:
        name, value = line.split(":", 1)
        fields[name] = value
    return fields


class Display:
    """A private X server on a display number it picks itself."""

    def __init__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(
            # -noreset: the server keeps the keys added below when their client disconnects.
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1366x900x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as r:
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    raise Failure("Xvfb did not start")
                number += chunk
        self.name = ":" + number.decode().strip()
        self.add_cyrillic_keys()

    def add_cyrillic_keys(self):
        """Puts the Russian letters on free key codes, as a Russian keyboard has them, so that
        xdotool types them with keys of the map instead of remapping a key code for each letter
        (which loses letters when the program reads a key after the next remapping)."""
        env = dict(os.environ, DISPLAY=self.name)
        table = subprocess.run(["xmodmap", "-pke"], env=env, capture_output=True, text=True,
                               check=True).stdout
        # Key codes without a symbol, then those of multimedia keys that no test presses.
        free, media = [], []
        for line in table.splitlines():
            code, symbols = line.split("=", 1)
            symbols = symbols.split()
            number = int(code.split()[1])
            if number <= 8:
                continue  # the lowest code is no key of its own for the keyboard library
            if not symbols:
                free.append(number)
            elif symbols[0].startswith("XF86"):
                media.append(number)
        free += media
        letters = ["a", "be", "ve", "ghe", "de", "ie", "io", "zhe", "ze", "i", "shorti", "ka",
                   "el", "em", "en", "o", "pe", "er", "es", "te", "u", "ef", "ha", "tse", "che",
                   "sha", "shcha", "hardsign", "yeru", "softsign", "e", "yu", "ya"]
        check(len(free) >= len(letters), "free key codes for the Russian letters")
        lines = [f"keycode {code} = Cyrillic_{l} Cyrillic_{l.upper()}"
                 for code, l in zip(free, letters)]
        subprocess.run(["xmodmap", "-"], env=env, input="\n".join(lines), text=True, check=True)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class Program:
    """One run of the real program, with settings of its own."""

    def __init__(self, binary, display, root, settings=None, cups=None):
        self.display = display
        self.root = root
        self.home = os.path.join(root, "home")
        self.config = os.path.join(root, "config")
        self.map_path = os.path.join(root, "screen.map")
        self.ini_path = os.path.join(self.config, "Quendral", "Quendral.ini")
        os.makedirs(self.home, exist_ok=True)
        if os.path.exists(self.map_path):
            os.remove(self.map_path)  # what an earlier start showed
        if settings:
            write_ini(self.ini_path, settings)
        env = {k: v for k, v in os.environ.items() if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
        env.update({
            "DISPLAY": display.name,
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_RUNTIME_DIR": root,
            "QUENDRAL_SCREEN_MAP": self.map_path,
            "LC_ALL": "C.UTF-8",
            # No print queue unless a case brings its print server: the print dialog offers
            # printing into a PDF file.
            "CUPS_SERVER": cups or os.path.join(root, "no-cups.sock"),
        })
        for name in ("LPDEST", "PRINTER"):  # no default printer of the user's own
            env.pop(name, None)
        self.env = env
        self.log = open(os.path.join(root, "quendral.log"), "wb")
        self.proc = subprocess.Popen([binary], cwd=os.path.dirname(binary), env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.wait_for(lambda: self.window(MAIN) is not None, "the main window")
        self.wait_for(lambda: self.control("btnSave") is not None, "the button bar")

    # --- the screen as the program shows it -------------------------------------------------
    def screen(self):
        try:
            with open(self.map_path, encoding="utf-8") as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        windows = []
        for line in lines:
            if line.startswith("window "):
                windows.append((line[7:], []))
            elif windows:
                parts = line.split(" ", 6)
                if len(parts) < 6:
                    continue
                text = parts[6] if len(parts) > 6 else ""
                text = text.replace("\\n", "\n").replace("\\\\", "\\")
                windows[-1][1].append({"name": parts[0], "class": parts[1],
                                       "rect": tuple(int(v) for v in parts[2:6]), "text": text})
        return windows

    def window(self, title_prefix):
        """The controls of the window whose title begins so (MAIN: the main window)."""
        screen = self.screen()
        for title, controls in screen:
            if title == title_prefix:
                return controls
        for title, controls in screen:
            if (title_prefix == MAIN and MAIN_TITLE_MARK in title) or (
                    title_prefix != MAIN and title.startswith(title_prefix)
                    and MAIN_TITLE_MARK not in title):
                return controls
        return None

    def app_title(self):
        """The program's name and version: the main window's title without its mark."""
        return next(t for t in self.titles() if MAIN_TITLE_MARK in t).replace(
            MAIN_TITLE_MARK, "").strip()

    def titles(self):
        return [t for t, _ in self.screen()]

    def control(self, name, window=MAIN):
        for c in self.window(window) or []:
            if c["name"] == name:
                return c
        return None

    def text(self, name):
        c = self.control(name)
        check(c is not None, f"{name} is not on the screen")
        return c["text"]

    def wait_for(self, condition, what, timeout=TIMEOUT):
        end = time.time() + timeout
        while time.time() < end:
            if self.proc.poll() is not None:
                raise Failure(f"the program ended (code {self.proc.returncode}) waiting for {what}")
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        raise Failure(f"timed out waiting for {what}; windows: {self.titles()}")

    def wait_text(self, name, expected):
        try:
            self.wait_for(lambda: (self.control(name) or {}).get("text") == expected,
                          f"{name} to show {expected!r}", timeout=10)
        except Failure:
            raise Failure(f"{name} shows {self.text(name)!r}, expected {expected!r}")

    def settle(self, read, expected, what, timeout=10):
        """Waits until read() gives expected (what the program does with a key happens after
        xdotool has sent it); fails with the last value read."""
        last = []

        def reached():
            last[:] = [read()]
            return last[0] == expected
        try:
            self.wait_for(reached, what, timeout=timeout)
        except Failure:
            raise Failure(f"{what}: {last[0] if last else None!r}, expected {expected!r}")

    def stored(self, name):
        """A value of the section MedOrgSettings of the settings store."""
        return read_ini(self.ini_path).get("MedOrgSettings", {}).get(name)

    def wait_marked(self, name, marked, what):
        self.settle(lambda: self.marked(name), marked, what)

    # --- a person's hands -------------------------------------------------------------------
    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True)

    def click_at(self, rect):
        x, y, w, h = rect
        self.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
        time.sleep(0.05)

    def click(self, name, window=MAIN):
        """Clicks a control; a field on another page is reached by clicking the page's tab."""
        # Page after page, a second round waiting longer for a busy program to show the page.
        for wait in (1, 5):
            if window != MAIN or self.control(name) is not None:
                break
            for tab in [c for c in self.window(MAIN) if c["name"] == "tab"]:
                self.click_at(tab["rect"])
                try:
                    self.wait_for(lambda: self.control(name), name, timeout=wait)
                    break
                except Failure:
                    pass
        c = self.wait_for(lambda: self.control(name, window), f"{name} on the screen")
        self.click_at(c["rect"])

    def click_button(self, window, text):
        """Clicks the button of a dialog or message box that reads text (accelerator aside)."""
        c = self.wait_for(lambda: next((c for c in self.window(window) or []
                                        if c["class"] == "QPushButton"
                                        and c["text"].replace("&", "") == text), None),
                          f"button {text!r} in {window!r}")
        self.click_at(c["rect"])

    def viewable(self, title):
        """The X server shows a window of this title (the screen map may name it first)."""
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                              env=self.env, capture_output=True).returncode == 0

    def press_until_closed(self, window, text):
        """Clicks a dialog's button once the X server shows the dialog, again while the dialog
        stays (a click that came before the dialog took the mouse is lost)."""
        self.wait_for(lambda: self.viewable(window), f"{window!r} shown by the X server")
        for _ in range(3):
            self.click_button(window, text)
            try:
                self.wait_for(lambda: self.window(window) is None, f"{window!r} to close",
                              timeout=5)
                return
            except Failure:
                pass
        raise Failure(f"{window!r} stays after clicking {text!r}")

    def key(self, *keys):
        self.xdotool("key", "--delay", "30", *keys)
        time.sleep(0.05)

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)
        time.sleep(0.05)

    def fill(self, name, text):
        """Clicks a field, selects what it holds and types over it."""
        self.click(name)
        self.key("ctrl+a")
        self.type(text)

    def pick(self, name, prefix):
        """Clicks a drop-down list open, types the start of an item and takes it with Enter."""
        self.click(name)
        self.wait_for(lambda: "" in self.titles(), f"the list of {name} to open", timeout=10)
        self.type(prefix)
        self.key("Return")
        self.wait_for(lambda: "" not in self.titles(), f"the list of {name} to close", timeout=10)

    def open_drop_down(self, name):
        """Clicks an editable list and opens its drop-down with Alt+Down."""
        self.click(name)
        self.wait_for(lambda: "" not in self.titles(), "no drop-down open", timeout=10)
        self.key("alt+Down")
        self.wait_for(lambda: "" in self.titles(), f"the drop-down of {name}", timeout=10)

    def highlight(self, *keys, expected):
        """Moves the highlight in the open drop-down with keys (a sequence that ends on the same
        entry however often it is pressed, such as Home, Down) until it is on expected: keys
        pressed before the list has taken the keyboard are pressed again."""
        def highlighted():
            return any(c["class"] != "QComboBoxPrivateContainer" and c["text"] == expected
                       for c in self.window("") or [] if c["name"] == "-")
        end = time.time() + 10
        while True:
            check("" in self.titles(), f"the drop-down is open to highlight {expected!r}")
            self.key(*keys)
            try:
                self.wait_for(highlighted, f"{expected!r} highlighted", timeout=1.5)
                return
            except Failure:
                if time.time() > end:
                    raise

    def clipboard(self, text=None):
        if text is None:  # None while nobody holds the clipboard
            out = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env,
                                 capture_output=True)
            return out.stdout.decode("utf-8") if out.returncode == 0 else None
        # xclip stays behind to hold the clipboard until someone else takes it.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], env=self.env,
                       input=text.encode("utf-8"), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        self.settle(self.clipboard, text, "the clipboard")  # once xclip has taken it

    def marked(self, name):
        """The field is drawn with the mark of a wrong entry (its background colour)."""
        x, y, w, h = self.control(name)["rect"]
        pnm = subprocess.run("xwd -root -silent | xwdtopnm 2>/dev/null", shell=True,
                             env=self.env, capture_output=True, check=True).stdout
        # Binary PPM: "P6\n<width> <height>\n<maxval>\n" then RGB triples, two bytes a sample
        # (high byte first) when maxval is above 255.
        header, fields = [], 0
        pos = 0
        while fields < 4:
            end = pnm.index(b"\n", pos)
            line = pnm[pos:end].split(b"#")[0].split()
            header += line
            fields = len(header)
            pos = end + 1
        width, wide = int(header[1]), int(header[3]) > 255
        pixels = pnm[pos:]
        step = 6 if wide else 3
        count = 0
        for row in range(y + 2, y + h - 2):
            for col in range(x + 2, x + min(w, 60)):
                i = (row * width + col) * step
                rgb = tuple(pixels[i:i + 6:2]) if wide else tuple(pixels[i:i + 3])
                if rgb == MARK_RGB:
                    count += 1
        return count > 50

    # --- the program's dialogs --------------------------------------------------------------
    def save_as(self, path):
        self.click("btnSave")
        self.file_dialog("Сохранить листок нетрудоспособности", path)
        self.wait_for(lambda: os.path.exists(path), f"{path} to be written")

    def open_file(self, path):
        self.click("btnLoad")
        self.file_dialog("Открыть листок нетрудоспособности", path)

    def file_dialog(self, title, path):
        edit = self.wait_for(lambda: next((c for c in self.window(title) or []
                                           if c["name"] == "fileNameEdit"), None),
                             f"the dialog {title!r}")
        self.click_at(edit["rect"])
        self.key("ctrl+a")
        self.type(path)
        self.key("Return")
        self.wait_for(lambda: self.window(title) is None, f"the dialog {title!r} to close")

    def message(self, title="Ошибка!"):
        """The text of the message box with this title, once it is shown."""
        box = self.wait_for(lambda: self.window(title), f"the message box {title!r}")
        return next((c["text"] for c in box if c["name"] == "qt_msgbox_label"), "")

    def close(self):
        if self.proc.poll() is None:
            self.click("btnClose")
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


DOCTOR_BOXES = ["cbxWorkFree_1_Doctor_1", "cbxWorkFree_1_Doctor_2", "cbxWorkFree_2_Doctor_1",
                "cbxWorkFree_2_Doctor_2", "cbxWorkFree_3_Doctor_1", "cbxWorkFree_3_Doctor_2",
                "cbxDoctor_Name"]
POST_BOXES = ["cbxWorkFree_1_DoctorSpec_1", "cbxWorkFree_1_DoctorSpec_2",
              "cbxWorkFree_2_DoctorSpec_1", "cbxWorkFree_2_DoctorSpec_2",
              "cbxWorkFree_3_DoctorSpec_1", "cbxWorkFree_3_DoctorSpec_2"]
BOTH_PARTS = {"DB\\Config": {"FillType": 2}}


def case_lists_in_settings_store(ctx):
    """Enter adds to every editable list and stores it; "@" never gets in; Delete on the open
    drop-down removes the highlighted entry; the day counts alike."""
    p = ctx.program(BOTH_PARTS)
    doctors = ["АБРАМОВ А.А.", "БОРИСОВ Б.Б.", "ВАСИЛЬЕВ В.В.", "ГРИГОРЬЕВ Г.Г.", "ДМИТРИЕВ Д.Д.",
               "ЕГОРОВ Е.Е.", "ЖУКОВ Ж.Ж."]
    for box, name in zip(DOCTOR_BOXES, doctors):
        typed = name.lower()
        typed = typed[:2] + "@" + typed[2:]
        p.fill(box, typed)
        p.key("Return")
        p.wait_text(box, name)
    posts = ["ВРАЧ ОБЩЕЙ ПРАКТИКИ", "ГИНЕКОЛОГ", "ДЕРМАТОЛОГ", "ЛОР", "ТЕРАПЕВТ", "ХИРУРГ"]
    for box, post in zip(POST_BOXES, reversed(posts)):
        p.fill(box, "@" + post.lower())
        p.key("Return")
    p.fill("cbxPatientWorkPlaceName", "ооо @ромашка")
    p.key("Return")
    p.fill("cbxEmployer", "зао василек@")
    p.key("Return")
    p.wait_text("cbxEmployer", "ЗАО ВАСИЛЕК")
    for period, days in ((1, "5"), (2, "10 дней"), (3, "14")):
        p.fill(f"cbxSickDays_{period}", days)
        p.key("Return")
    p.settle(lambda: p.stored("SickDays"), "10 дней\r\n14\r\n5\r\n", "stored day counts")
    equal(p.stored("Doctors"), "".join(d + "\r\n" for d in doctors), "stored doctors")
    equal(p.stored("DoctorPositions"), "".join(x + "\r\n" for x in posts), "stored posts")
    equal(p.stored("Employers"), "ЗАО ВАСИЛЕК\r\nООО РОМАШКА\r\n", "stored employers")

    # Delete with the drop-down closed does nothing (else the list below would lack a second
    # entry); open, it removes the highlighted entry.
    p.click("cbxDoctor_Name")
    p.key("Delete")
    p.open_drop_down("cbxDoctor_Name")
    p.highlight("Home", "Down", expected="БОРИСОВ Б.Б.")
    p.key("Delete", "Escape")
    p.settle(lambda: p.stored("Doctors"),
             "".join(d + "\r\n" for d in doctors if d != "БОРИСОВ Б.Б."), "doctors after Delete")
    p.open_drop_down("cbxSickDays_2")
    p.highlight("Home", expected="10 дней")
    p.key("Delete", "Escape")
    p.settle(lambda: p.stored("SickDays"), "14\r\n5\r\n", "day counts after Delete")
    p.close()

    # The next start offers what was stored, in every box of the list.
    p = ctx.program()
    p.open_drop_down("cbxWorkFree_3_Doctor_2")
    p.key("End", "Return")
    p.wait_text("cbxWorkFree_3_Doctor_2", "ЖУКОВ Ж.Ж.")
    p.close()


def sql_admin(backend, statement):
    """Runs SQL on the test database beside the program; returns the rows as lists."""
    if backend["driver"] == "sqlite":
        with sqlite3.connect(backend["path"]) as db:
            rows = db.execute(statement).fetchall()
            db.commit()
            return [list(r) for r in rows]
    env = dict(os.environ, PGPASSWORD=backend.get("Password", ""))
    out = subprocess.run(["psql", "-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1",
                          "-h", backend["Host"], "-p", backend["Port"], "-U", backend["User"],
                          "-d", backend["Database"], "-c", statement],
                         env=env, capture_output=True, text=True)
    if out.returncode != 0:
        raise Failure(f"psql: {out.stderr.strip()}")
    return [line.split("|") for line in out.stdout.splitlines() if line]


def lists_in_database(ctx, backend, connection):
    """Database mode: Enter runs the insert template, Delete on the open drop-down the delete
    template, and the lists reload from the database."""
    suffix = str(os.getpid())
    doctors, posts, employers = (f"e2e_doctors_{suffix}", f"e2e_posts_{suffix}",
                                 f"e2e_employers_{suffix}")
    for t in (doctors, posts, employers):
        sql_admin(backend, f"DROP TABLE IF EXISTS {t}")
        sql_admin(backend, f"CREATE TABLE {t} (name VARCHAR(100))")
    sql_admin(backend, f"INSERT INTO {doctors} VALUES ('ПЕТРОВ П.П.')")
    queries = {
        "5": f"SELECT name FROM {doctors} ORDER BY name\r\n",
        "6": f"INSERT INTO {doctors} VALUES ('{{ЛН_ФИОВрача}}')\r\n",
        "7": f"DELETE FROM {doctors} WHERE name = '{{ЛН_ФИОВрача}}'\r\n",
        "8": f"SELECT name FROM {posts} ORDER BY name\r\n",
        "9": f"INSERT INTO {posts} VALUES ('{{Освобождение1_ДолжВрача1}}')\r\n",
        "10": f"DELETE FROM {posts} WHERE name = '{{Освобождение1_ДолжВрача1}}'\r\n",
        "11": f"SELECT name FROM {employers} ORDER BY name\r\n",
        "12": f"INSERT INTO {employers} VALUES ('{{МестоРаботы_Название}}')\r\n",
    }
    p = ctx.program({"DB\\Config": {"FillType": 2, "SaveType": 1, "TryToConnectADO": 1,
                                   "ConnectionString": connection},
                     "DB\\Queries": queries})
    p.fill("cbxDoctor_Name", "андреев@ а.а.")
    p.key("Return")
    p.fill("cbxWorkFree_1_DoctorSpec_1", "лор")
    p.key("Return")
    p.fill("cbxEmployer", "завод")
    p.key("Return")
    p.settle(lambda: sql_admin(backend, f"SELECT name FROM {employers}"), [["ЗАВОД"]],
             "employers in the database")
    check("Ошибка" not in " ".join(p.titles()), f"no error box: {p.titles()}")
    equal(sql_admin(backend, f"SELECT name FROM {doctors} ORDER BY name"),
          [["АНДРЕЕВ А.А."], ["ПЕТРОВ П.П."]], "doctors in the database")
    equal(sql_admin(backend, f"SELECT name FROM {posts}"), [["ЛОР"]], "posts in the database")

    # The other boxes of the list were reloaded: the new doctor is offered there too.
    p.open_drop_down("cbxWorkFree_2_Doctor_1")
    p.key("Home", "Return")
    p.wait_text("cbxWorkFree_2_Doctor_1", "АНДРЕЕВ А.А.")

    # Delete on the open drop-down runs the delete template for the highlighted entry.
    p.open_drop_down("cbxDoctor_Name")
    p.highlight("Home", "Down", expected="ПЕТРОВ П.П.")
    p.key("Delete", "Escape")
    p.settle(lambda: sql_admin(backend, f"SELECT name FROM {doctors}"), [["АНДРЕЕВ А.А."]],
             "doctors after Delete")
    p.close()
    for t in (doctors, posts, employers):
        sql_admin(backend, f"DROP TABLE {t}")


def case_lists_in_sqlite(ctx):
    path = os.path.join(ctx.root, "lists.sqlite")
    lists_in_database(ctx, {"driver": "sqlite", "path": path}, f"Driver=QSQLITE;Database={path}")


def case_lists_in_postgresql(ctx):
    connection = os.environ.get("QUENDRAL_TEST_PG")
    if not connection:
        print("  skipped: QUENDRAL_TEST_PG is not set (scripts/test.sh starts a server)")
        return "skipped"
    backend = dict(part.split("=", 1) for part in connection.split(";") if "=" in part)
    backend["driver"] = "psql"
    lists_in_database(ctx, backend, connection)


def case_digit_fields_keep_delete_and_shortcuts(ctx):
    p = ctx.program()
    p.fill("edListNumber", "12a3б4 5")
    p.wait_text("edListNumber", "12345")
    p.key("BackSpace")  # a typed control character: discarded here
    p.wait_text("edListNumber", "12345")
    p.key("Home", "Delete")
    p.wait_text("edListNumber", "2345")
    p.key("ctrl+a", "ctrl+c")
    p.settle(p.clipboard, "2345", "clipboard after Ctrl+C")
    p.key("ctrl+x")
    p.wait_text("edListNumber", "")
    p.key("ctrl+z")
    p.wait_text("edListNumber", "2345")
    p.key("End", "ctrl+v")
    p.wait_text("edListNumber", "23452345")
    # Pasted text passes unfiltered.
    p.clipboard("12-34")
    p.click("edListNumber")
    p.key("ctrl+a", "ctrl+v")
    p.wait_text("edListNumber", "12-34")
    # "@" in the text fields, upper case as typed.
    p.fill("edPatientSurName", "ив@нова")
    p.wait_text("edPatientSurName", "ИВНОВА")
    path = os.path.join(p.home, "digits.txt")
    p.save_as(path)
    saved = read_certificate(path)
    equal(saved["edListNumber"], "12-34", "saved number")
    equal(saved["edPatientSurName"], "ИВНОВА", "saved surname")
    p.close()


def case_dates_refuse_what_is_no_date(ctx):
    p = ctx.program()
    p.fill("dtGivingDate", "31.02.2012")
    p.key("Tab")
    p.wait_text("dtGivingDate", "31.02.2012")
    p.wait_marked("dtGivingDate", True, "an impossible date is marked")
    p.fill("dtPatientBirthDay", "abc")  # letters are refused as typed
    p.wait_text("dtPatientBirthDay", "")
    p.type("01-02-1980")
    p.key("Tab")
    p.wait_text("dtPatientBirthDay", "01.02.1980")
    p.wait_marked("dtPatientBirthDay", False, "a date is marked")

    path = os.path.join(p.home, "dates.txt")
    p.click("btnSave")
    text = p.message()
    equal(text, 'Ошибка при вводе данных:\n"Дата выдачи ЛН" (вкладка "Пациент"): "31.02.2012" '
                'не является верной датой.\n\nИсправьте значения и повторите.', "message")
    p.key("Return")
    p.wait_for(lambda: p.window("Ошибка!") is None, "the message box to close")
    check(p.window("Сохранить") is None, "no save dialog for an impossible date")
    # The focus is back in the date: the clerk types the right one over it.
    p.key("ctrl+a")
    p.type("26/04/2011")
    p.key("Tab")
    p.wait_text("dtGivingDate", "26.04.2011")
    p.wait_marked("dtGivingDate", False, "the corrected date is marked")
    p.fill("dtWorkStartDate", "1.5.2011")
    p.save_as(path)
    saved = read_certificate(path)
    equal(saved["dtGivingDate"], "26.04.2011", "saved date of issue")
    equal(saved["dtPatientBirthDay"], "01.02.1980", "saved birth date")
    equal(saved["dtWorkStartDate"], "01.05.2011", "saved start of work")
    equal(saved["dtStationeryStartDate"], "", "an empty date stays empty")
    p.close()


def case_numbers_refuse_letters_and_read_both_separators(ctx):
    p = ctx.program(BOTH_PARTS)
    p.fill("edMeanEarnings", "12abc")
    p.wait_text("edMeanEarnings", "12")
    p.fill("edMeanDailyEarnings", "1234.56")
    p.fill("edEmployerPayment", "1234,5")
    p.fill("edInsuredPeriodYears", "150")  # beyond 99 years
    p.clipboard("12abc")
    p.click("edTotalPayment")
    p.key("ctrl+v", "Tab")
    p.wait_text("edMeanDailyEarnings", "1\u00a0234 руб, 56 коп")
    p.wait_text("edEmployerPayment", "1\u00a0234 руб, 50 коп")
    p.wait_text("edTotalPayment", "12abc")
    p.wait_text("edInsuredPeriodYears", "150")
    p.wait_marked("edTotalPayment", True, "a pasted non-number is marked")
    p.wait_marked("edInsuredPeriodYears", True, "years out of range are marked")

    p.click("btnPrint")
    text = p.message()
    equal(text, 'Ошибка при вводе данных:\n"Страховой стаж" (вкладка "Работодатель"): "150" не '
                'является верным числом (целое число от 0 до 99);\n"ИТОГО начислено" (вкладка '
                '"Работодатель"): "12abc" не является верным числом.\n\nИсправьте значения и '
                'повторите.', "message")
    p.key("Return")
    p.wait_for(lambda: p.window("Ошибка!") is None, "the message box to close")
    check(p.window("Печать") is None, "nothing printed with a wrong amount")
    p.key("ctrl+a")
    p.type("15")
    p.fill("edTotalPayment", "2469.06")
    p.key("Tab")
    p.wait_marked("edTotalPayment", False, "the corrected amount is marked")
    path = os.path.join(p.home, "numbers.txt")
    p.save_as(path)
    saved = read_certificate(path)
    equal([saved[n] for n in ("edMeanEarnings", "edMeanDailyEarnings", "edEmployerPayment",
                              "edTotalPayment", "edInsuredPeriodYears")],
          ["12", "1234,56", "1234,5", "2469,06", "15"], "saved numbers")
    p.close()


# One certificate as a clerk types it, field by field, in the order of the blank.
FULL_TYPED = [
    ("edListNumber", "123456789012"),
    ("dtGivingDate", "26.04.2011"),
    ("edPatientSurName", "иванова"),
    ("edPatientName", "анна"),
    ("edPatientSecondName", "петровна"),
    ("dtPatientBirthDay", "01/02/1980"),
    ("edHistoryNumber", "123"),
    ("cbxPatientWorkPlaceName", "ооо ромашка"),
    ("dtWorkFree_1_StartDate", "26.04.2011"),
    ("cbxSickDays_1", "5"),
    ("cbxWorkFree_1_DoctorSpec_1", "терапевт"),
    ("cbxWorkFree_1_Doctor_1", "петров п.п."),
    ("dtWorkStartDate", "01-05-2011"),
    ("cbxDoctor_Name", "петров п.п."),
    ("edEmployerRegNum1", "1234567890"),
    ("edEmployerSubCode", "12345"),
    ("edINN", "123456789012"),
    ("edSNILS", "12345678901"),
    ("dtEmpWorkStartDate", "01.01.2000"),
    ("edInsuredPeriodYears", "11"),
    ("edInsuredPeriodMonths", "3"),
    ("dtPaymentStartDate", "26.04.2011"),
    ("dtPaymentEndDate", "30.04.2011"),
    ("edMeanEarnings", "1234.56"),
    ("edMeanDailyEarnings", "410,5"),
    ("edEmployerPayment", "1231,5"),
    ("edFSSPayment", "821"),
    ("edTotalPayment", "2052,5"),
    ("cbxDirector", "сидоров с.с."),
    ("cbxAccountantGeneral", "кузнецова к.к."),
]
FULL_PICKED = [
    ("cbxListType", "П", "Первичный"),
    ("cbxDisabilityCode1", "01", "01. Заболевание"),
    ("cbxPatientWorkplace", "О", "Основное"),
    ("cbxIsRegistered", "Н", "Нет "),
    ("cbxEmployerType", "О", "Основное"),
]
FULL_SAVED = {
    "edListNumber": "123456789012", "dtGivingDate": "26.04.2011", "edPatientSurName": "ИВАНОВА",
    "edPatientName": "АННА", "edPatientSecondName": "ПЕТРОВНА", "cbxSex": "Женский",
    "dtPatientBirthDay": "01.02.1980", "edHistoryNumber": "А123",
    "cbxPatientWorkPlaceName": "ООО РОМАШКА", "cbxEmployer": "ООО РОМАШКА",
    "dtWorkFree_1_StartDate": "26.04.2011", "cbxSickDays_1": "5",
    "dtWorkFree_1_EndDate": "30.04.2011", "cbxWorkFree_1_DoctorSpec_1": "ТЕРАПЕВТ",
    "cbxWorkFree_1_Doctor_1": "ПЕТРОВ П.П.", "dtWorkStartDate": "01.05.2011",
    "cbxDoctor_Name": "ПЕТРОВ П.П.", "edEmployerRegNum1": "1234567890",
    "edEmployerSubCode": "12345", "edINN": "123456789012", "edSNILS": "12345678901",
    "dtEmpWorkStartDate": "01.01.2000", "edInsuredPeriodYears": "11",
    "edInsuredPeriodMonths": "3", "dtPaymentStartDate": "26.04.2011",
    "dtPaymentEndDate": "30.04.2011", "edMeanEarnings": "1234,56",
    "edMeanDailyEarnings": "410,5", "edEmployerPayment": "1231,5", "edFSSPayment": "821",
    "edTotalPayment": "2052,5", "cbxDirector": "СИДОРОВ С.С.",
    "cbxAccountantGeneral": "КУЗНЕЦОВА К.К.", "cbxListType": "Первичный",
    "cbxDisabilityCode1": "01. Заболевание", "cbxPatientWorkplace": "Основное",
    "cbxIsRegistered": "Нет ", "cbxEmployerType": "Основное",
}


def case_full_certificate_typed_saved_reopened_printed(ctx):
    settings = {"DB\\Config": {"FillType": 2},
                "MedOrgSettings": {"MedOrgName": "ГБУЗ ГОРОДСКАЯ ПОЛИКЛИНИКА № 1",
                                   "MedOrgAddress": "Г. МОСКВА, УЛ. ЛЕНИНА, 1",
                                   "LpuOGRN": "1027700132195"}}
    p = ctx.program(settings)
    for name, text in FULL_TYPED:
        p.fill(name, text)
    for name, prefix, _ in FULL_PICKED:
        p.pick(name, prefix)
    p.key("Tab")
    first = os.path.join(p.home, "ЛН ИВАНОВА.txt")
    p.save_as(first)
    saved = read_certificate(first)
    for name, value in FULL_SAVED.items():
        equal(saved.get(name), value, f"saved {name}")
    check(len(saved) == 90, f"90 fields saved, not {len(saved)}")

    # "Новый ЛН" clears the window; "Реестр ЛН" reads the file back; saved again, it is the same.
    p.click("btnReset")
    p.wait_text("edPatientSurName", "") if p.control("edPatientSurName") else None
    p.open_file(first)
    second = os.path.join(p.home, "again.txt")
    p.save_as(second)
    with open(first, "rb") as a, open(second, "rb") as b:
        check(a.read() == b.read(), "the reopened certificate saves as it was typed")

    # Printed through the real print dialog into a PDF file.
    pdf = os.path.join(p.home, "ЛН.pdf")
    p.click("btnPrint")
    dialog = p.wait_for(lambda: p.window("Печать") or (p.window("Ошибка!") and "box"),
                        "the print dialog")
    if dialog == "box":
        raise Failure("the check refused the typed certificate: " + p.message())
    edit = p.wait_for(lambda: next((c for c in p.window("Печать") or []
                                    if c["name"] == "filename"), None), "the output file field")
    p.click_at(edit["rect"])
    p.key("ctrl+a")
    p.type(pdf)
    p.key("Return")
    # A fresh install prints into a PDF file at the blank's own millimetres: every character
    # on the sheet, no question asked.
    p.wait_for(lambda: p.window("Печать") is None, "the print dialog to close")
    question = p.app_title()  # the program's questions bear its name alone
    if p.wait_for(lambda: "pdf" if os.path.exists(pdf) else question in p.titles(),
                  "the PDF file or a question") is True:
        raise Failure(f"a question before printing into a PDF file: {p.message(question)!r}")
    p.wait_for(lambda: pdf_complete(pdf), "the PDF file written to its end")
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                          check=True).stdout
    cells = "".join(text.split())
    for expected in ("ИВАНОВА", "АННА", "ПЕТРОВНА", "123456789012", "ТЕРАПЕВТ", "ПЕТРОВ",
                     "1027700132195", "12345678901"):
        check(expected in cells, f"{expected} printed on the page")
    p.close()


def pdf_glyphs(pdf):
    """The characters of the first page as poppler reads them back: (text, x, y), the centre of
    each box in millimetres from the sheet's top-left corner."""
    html = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"],
                          capture_output=True, text=True, check=True).stdout
    mm = 25.4 / 72
    return [(m[4], (float(m[0]) + float(m[2])) / 2 * mm, (float(m[1]) + float(m[3])) / 2 * mm)
            for m in re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                                r'yMax="([\d.]+)">([^<]*)</word>', html)]


def ruler(pdf):
    """The frame of a test page measured as a ruler does: the outer edges of the dark lines
    through the middle of the sheet (rendered at 1200 dpi), in millimetres: left, top, width,
    height."""
    def dark(x, y, w, h):
        out = subprocess.run(["pdftoppm", "-r", "1200", "-x", str(x), "-y", str(y), "-W", str(w),
                              "-H", str(h), "-gray", "-aaVector", "no", "-singlefile", pdf],
                             capture_output=True, check=True).stdout
        # Binary PGM: "P5\n<width> <height>\n255\n" then one byte a pixel.
        header = out.split(b"\n", 3)
        return [i for i, v in enumerate(header[3]) if v < 128]
    across, down = dark(0, 14031 // 2, 9921, 1), dark(9921 // 2, 0, 1, 14031)
    check(across and down, f"a frame on the test page {pdf}")
    mm = 25.4 / 1200
    return (across[0] * mm, down[0] * mm, (across[-1] - across[0] + 1) * mm,
            (down[-1] - down[0] + 1) * mm)


def spooled(queue_file, queue, env):
    """The queue's file is written (a PDF in the printer language's wrapping, so its end mark
    is not the file's end) and the spooler has no job of the queue left."""
    try:
        with open(queue_file, "rb") as f:
            if b"%%EOF" not in f.read():
                return False
    except FileNotFoundError:
        return False
    return subprocess.run(["lpstat", "-o", queue], env=env, capture_output=True,
                          text=True).stdout.strip() == ""


def case_printer_calibrated_as_the_guide_says(ctx):
    """The guide's calibration by a newcomer on a CUPS queue whose driver declares uneven
    margins: the settings window, the printer chosen in the print dialog, the test page, its
    frame measured on the spooled page and typed as a ruler reads it, OK; then the sample
    certificate printed there, every character where the calibration puts it."""
    server = os.environ.get("QUENDRAL_TEST_CUPS")
    if not server:
        print("  skipped: QUENDRAL_TEST_CUPS is not set (scripts/cups_server.sh starts a server)")
        return "skipped"
    socket = os.path.join(server, "cups.sock")
    env = dict(os.environ, CUPS_SERVER=socket)
    # The queue measured here and another one: the dialog offers both.
    queue, other = f"e2e{os.getpid()}_office", f"e2e{os.getpid()}_front"
    for q in (queue, other):
        ctx.cleanups.append(lambda q=q: subprocess.run(["lpadmin", "-x", q], env=env,
                                                       capture_output=True))
    for name, ppd in ((queue, "uneven"), (other, "generic-pdf")):
        subprocess.run(["lpadmin", "-p", name, "-E", "-v", f"file:{server}/out/{name}.pdf",
                        "-P", f"{server}/ppd/{ppd}.ppd", "-o", "PageSize=A4"], env=env,
                       check=True, capture_output=True)
    received = f"{server}/out/{queue}.pdf"
    # The uneven description's printable area (margins left 12, top 9, right 15, bottom 20 pt).
    pt = 25.4 / 72
    area = (12 * pt, 9 * pt, (595 - 12 - 15) * pt, (842 - 9 - 20) * pt)

    settings_title = "Настройка параметров..."
    p = ctx.program({"MedOrgSettings": {"MedOrgName": "ГБУЗ ГОРОДСКАЯ ПОЛИКЛИНИКА № 1",
                                        "MedOrgAddress": "Г. МОСКВА, УЛ. ЛЕНИНА, 1",
                                        "LpuOGRN": "1027700132195", "ForbiddenSymbols": "~"}},
                    cups=socket)

    def in_settings(name):
        return p.control(name, settings_title) or {}

    def print_dialog_to(expect_chosen):
        """Chooses the queue in the print dialog's printer list, or sees it chosen already,
        and confirms the dialog."""
        box = p.wait_for(lambda: p.control("printers", "Печать"), "the print dialog's printers")
        p.wait_for(lambda: p.viewable("Печать"), "the print dialog shown by the X server")
        if expect_chosen:
            equal(box["text"], queue, "the printer offered again")
        else:
            p.click("printers", "Печать")
            p.wait_for(lambda: "" in p.titles(), "the list of printers to open", timeout=10)
            p.type(queue[:-3])  # as far as the two queues' names differ
            p.key("Return")
            p.wait_for(lambda: "" not in p.titles(), "the list of printers to close", timeout=10)
            p.settle(lambda: (p.control("printers", "Печать") or {}).get("text"), queue,
                     "the printer chosen")
        p.press_until_closed("Печать", "Печать")

    # 1. The settings button, then "Принтер" and the queue in the print dialog.
    p.click("btnConfig")
    p.wait_for(lambda: p.window(settings_title), "the settings window")
    p.click("btnPrinter", settings_title)
    print_dialog_to(expect_chosen=False)
    p.wait_for(lambda: in_settings("pnlPrinter").get("text", "").startswith(queue),
               "the chosen printer in the settings window")
    check("еще не откалиброван" in in_settings("lbCalibrationPrinter").get("text", ""),
          "the window says the printer is not yet calibrated: "
          f"{in_settings('lbCalibrationPrinter').get('text')!r}")

    # 2. "Тест": the question, the print dialog, the test page at the spooler.
    if os.path.exists(received):
        os.remove(received)
    p.click("btnPrintTest", settings_title)
    p.wait_for(lambda: p.window(p.app_title()), "the question about the test page")
    equal(p.message(p.app_title()), "Распечатать тестовую страницу для настройки принтера?",
          "the question")
    p.click_button(p.app_title(), "Да")
    print_dialog_to(expect_chosen=True)
    p.wait_for(lambda: spooled(received, queue, env), "the test page at the spooler", timeout=60)

    # 3. The ruler on the frame, the four numbers typed as read (one with a decimal comma).
    left, top, width, height = ruler(received)
    for got, want, what in zip((left, top, width, height), area, ("left", "top", "width",
                                                                 "height")):
        check(abs(got - want) < 0.1,
              f"the test page's frame {what} {got:.3f} mm is the printable area's {want:.3f}")
    # A ruler reads to half a millimetre: the margins read so lie 0.18 and 0.23 mm off the
    # driver's area, so a print that ignored the calibration would miss the places below.
    typed = [round(v * 2) / 2 for v in (top, left, height, width)]
    texts = [f"{typed[0]:.1f}".replace(".", ","), f"{typed[1]:.1f}", f"{typed[2]:.1f} мм",
             f"{typed[3]:.1f}"]
    # From the first field on with Tab, in the order the window reads the frame.
    p.click("edPrintArea_TopMargin", settings_title)
    for name, text in zip(("edPrintArea_TopMargin", "edPrintArea_LeftMargin", "edTestBoxHeight",
                           "edTestBoxWidth"), texts):
        p.key("ctrl+a")
        p.type(text)
        p.settle(lambda: in_settings(name).get("text"), text, f"{name} as typed")
        p.key("Tab")
    p.click("btnSave", settings_title)
    p.wait_for(lambda: p.window(settings_title) is None, "the settings window to close")
    stored = p.wait_for(lambda: read_ini(p.ini_path).get(f"PrinterSettings\\Calibration\\{queue}"),
                        "the printer's calibration in the settings store")
    equal([float(stored.get(k, "nan").split(":")[-1])  # "double:3.5"
           for k in ("PrintArea_TopMargin", "PrintArea_LeftMargin", "TestBoxHeight",
                     "TestBoxWidth")], typed, "the stored calibration")
    # Opened again, the window says so.
    p.click("btnConfig")
    p.settle(lambda: in_settings("lbCalibrationPrinter").get("text"),
             f"Калибровка принтера \"{queue}\" измерена и сохранена.", "the calibration's note")
    p.click("btnCancel", settings_title)
    p.wait_for(lambda: p.window(settings_title) is None, "the settings window to close")

    # 4. The sample certificate from its file ("Реестр ЛН"), printed on the same queue.
    os.remove(received)
    sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                          "sample-certificate.txt")
    p.open_file(os.path.abspath(sample))
    p.wait_text("edPatientSurName", "ПЕТРОВ")
    p.click("btnPrint")
    print_dialog_to(expect_chosen=True)
    # The queue's bottom margin cuts the blank's last line: the warning says why, which row
    # and the option that leaves it out.
    question = p.message(p.app_title())
    for part in ("не печатает так близко к краю листа", "последняя строка бланка, строка на "
                 "291,2 мм", "\"Не печатать последнюю строку\""):
        check(part in question, f"the out-of-area warning says {part!r}: {question!r}")
    p.click_button(p.app_title(), "Да")
    p.wait_for(lambda: spooled(received, queue, env), "the certificate at the spooler",
               timeout=60)

    # Where the blank's cells are: the same certificate printed into a PDF file, which prints
    # at the blank's own millimetres.
    reference = os.path.join(ctx.root, "reference.pdf")
    tool_env = {k: v for k, v in p.env.items() if k != "DISPLAY"}
    tool_env["QT_QPA_PLATFORM"] = "offscreen"
    subprocess.run([os.path.join(os.path.dirname(ctx.binary), "quendral-print"),
                    os.path.abspath(sample), "-o", reference], env=tool_env, check=True,
                   capture_output=True)
    nominal = pdf_glyphs(reference)
    check(any(t == "П" and abs(x - 56) < 0.1 and abs(y - 43.1) < 0.1 for t, x, y in nominal),
          "the reference has the surname in its cell (row 7 at 56, 43.1 mm)")
    # The calibration maps the measured frame onto the queue's printable area.
    t, l, h, w = typed
    expected = [(c, area[0] + (x - l) * area[2] / w, area[1] + (y - t) * area[3] / h)
                for c, x, y in nominal]
    printed = pdf_glyphs(received)
    equal(len(printed), len(expected), "characters printed")
    worst = 0.0
    for c, x, y in expected:
        g = min((g for g in printed if g[0] == c), default=None,
                key=lambda g: (g[1] - x) ** 2 + (g[2] - y) ** 2)
        check(g is not None, f"{c!r} printed near {x:.2f}, {y:.2f} mm")
        off = max(abs(g[1] - x), abs(g[2] - y))
        check(off < 0.1, f"{c!r} at {g[1]:.3f}, {g[2]:.3f} mm, expected {x:.3f}, {y:.3f}")
        worst = max(worst, off)
    print(f"  {len(expected)} characters within {worst:.3f} mm of their calibrated places")
    p.close()


# A typical primary certificate typed with the keyboard alone, from the first field on, as
# (kind, keys): "text" is typed into a field, "nav" only moves the focus (Tab, Shift+Tab, page
# keys), "pick" takes an item of a code list, "action" runs a command (here a click on the
# button: a bare display without a window manager never makes the window active, so window
# shortcuts such as Ctrl+S do not reach it). A chord counts as one key.
PRIMARY_ROAD = [
    ("text", "123456789012"), ("nav", "Tab"),
    ("pick", "п"), ("nav", "Tab"),  # Первичный; the previous certificate's number is disabled
    ("text", "26.04.2011"), ("nav", "Tab"),
    ("text", "иванова"), ("nav", "Tab"),
    ("text", "анна"), ("nav", "Tab"),
    ("text", "петровна"), ("nav", "Tab"),  # the sex follows the patronymic
    ("text", "01.02.1980"), ("nav", "Tab"), ("nav", "Tab"),  # past the sex
    ("text", "123"), ("nav", "Tab"),  # from the page's last field to the next page's first
    ("pick", "0"), ("nav", "ctrl+Next"),  # 01. Заболевание; the rest of the page stays empty
    ("text", "26.04.2011"), ("nav", "Tab"),
    ("text", "5"), ("nav", "Tab"), ("nav", "Tab"),  # the end date is computed
    ("text", "терапевт"), ("nav", "Tab"),
    ("text", "петров п.п."), ("nav", "Tab"), ("nav", "Tab"), ("nav", "Tab"),
    ("nav", "Tab"),  # from the empty second period past the rest of the table
    ("text", "01.05.2011"), ("nav", "Tab"), ("nav", "Tab"), ("nav", "Tab"), ("nav", "Tab"),
    ("text", "петров п.п."),
    ("action", "btnSave"),
]
# Before Tab went on to the next page and past empty periods, and before the window opened in
# its first field, the same certificate took 36: a click into the first field, 14 Tabs from the
# empty second period to the date of return to work, a page key from the first page.
PRIMARY_NAV_BUDGET = 22
PRIMARY_SAVED = {
    "edListNumber": "123456789012", "cbxListType": "Первичный", "dtGivingDate": "26.04.2011",
    "edPatientSurName": "ИВАНОВА", "edPatientName": "АННА", "edPatientSecondName": "ПЕТРОВНА",
    "cbxSex": "Женский", "dtPatientBirthDay": "01.02.1980", "edHistoryNumber": "А123",
    "cbxDisabilityCode1": "01. Заболевание", "dtWorkFree_1_StartDate": "26.04.2011",
    "cbxSickDays_1": "5", "dtWorkFree_1_EndDate": "30.04.2011",
    "cbxWorkFree_1_DoctorSpec_1": "ТЕРАПЕВТ", "cbxWorkFree_1_Doctor_1": "ПЕТРОВ П.П.",
    "dtWorkStartDate": "01.05.2011", "cbxDoctor_Name": "ПЕТРОВ П.П.",
}
# What an untouched form saves besides empty texts: the number fields' zero; the hidden year of
# the case history is the current one.
PRIMARY_DEFAULTS = dict.fromkeys(
    ("edInsuredPeriodYears", "edInsuredPeriodMonths", "edUninsuredPeriodYears",
     "edUninsuredPeriodMonths", "edMeanEarnings", "edMeanDailyEarnings", "edEmployerPayment",
     "edFSSPayment", "edTotalPayment"), "0")
PRIMARY_DEFAULTS["cbxHistoryYear"] = str(time.localtime().tm_year)


def case_primary_certificate_keys_counted(ctx):
    """A typical primary certificate typed with the keyboard alone up to "Сохранить", from the
    first field, where the window opens: Tab goes on from a page's last field to the next page
    and from an empty further period past the table. The keys are counted by kind, the
    navigation keys within their budget, and the saved file holds every value where it was typed
    and nothing else."""
    p = ctx.program(BOTH_PARTS)
    counts = {"text": 0, "nav": 0, "pick": 0, "action": 0}
    for kind, keys in PRIMARY_ROAD:
        if kind in ("text", "pick"):
            p.type(keys)
        elif kind == "action":
            p.click(keys)
        else:
            p.key(keys)
        counts[kind] += len(keys) if kind == "text" else 1
    path = os.path.join(p.home, "первичный.txt")
    p.file_dialog("Сохранить листок нетрудоспособности", path)
    p.wait_for(lambda: os.path.exists(path), f"{path} to be written")
    print(f"       keys: {sum(counts.values())} = {counts['text']} text, {counts['nav']} "
          f"navigation, {counts['pick']} picks, {counts['action']} action")
    saved = read_certificate(path)
    check(len(saved) == 90, f"90 fields saved, not {len(saved)}")
    for name, value in saved.items():
        equal(value, PRIMARY_SAVED.get(name, PRIMARY_DEFAULTS.get(name, "")), f"saved {name}")
    check(counts["nav"] <= PRIMARY_NAV_BUDGET,
          f"{counts['nav']} navigation keys, at most {PRIMARY_NAV_BUDGET}")
    p.close()


def case_typed_text_stays_with_candidates(ctx):
    """What is typed into an editable list stays as typed, with longer items beginning with it in
    the list: a day count 1 among 10, 14 and 5, a doctor ПЕТРОВ beside ПЕТРОВ П.П., an employer
    beside a longer one. A wrong day count is said once, and the OK ends it. Saved through the
    real dialog (the status line confirms it) and read back, the file is what was typed."""
    p = ctx.program({"DB\\Config": {"FillType": 2},
                     "MedOrgSettings": {"SickDays": "10\r\n14\r\n5\r\n",
                                        "Doctors": "ПЕТРОВ П.П.\r\nСИДОРОВ С.С.\r\n",
                                        "DoctorPositions": "ТЕРАПЕВТ УЧАСТКОВЫЙ\r\n",
                                        "Employers": "ООО ВЕКТОР-М\r\n"}})
    p.fill("edListNumber", "123456789012")
    p.fill("dtWorkFree_1_StartDate", "01.03.2012")
    p.key("Tab")
    p.type("1")
    p.key("Tab")
    p.wait_text("dtWorkFree_1_EndDate", "01.03.2012")
    equal(p.text("cbxSickDays_1"), "1", "the day count as typed")
    p.key("Tab")  # past the end date, to the doctor's post
    p.type("терапевт")
    p.key("Tab")
    p.type("петров")
    p.key("Tab")
    p.wait_text("cbxWorkFree_1_DoctorSpec_1", "ТЕРАПЕВТ")
    equal(p.text("cbxWorkFree_1_Doctor_1"), "ПЕТРОВ", "the doctor as typed")
    p.fill("cbxPatientWorkPlaceName", "ооо вектор")
    p.key("Tab")
    p.wait_text("cbxPatientWorkPlaceName", "ООО ВЕКТОР")

    # "10." is no number: one message; after OK no other comes, and the field is corrected.
    p.fill("cbxSickDays_2", "10.")
    text = p.message()
    equal(text, 'Ошибка при вводе данных: "10." не является верным числом!', "the message")
    p.click_button("Ошибка!", "OK")
    p.wait_for(lambda: p.window("Ошибка!") is None, "the message box to close")
    p.key("Tab")
    time.sleep(1)
    check(p.window("Ошибка!") is None, "no second message for the same day count")
    p.fill("cbxSickDays_2", "7")
    p.key("Tab")

    path = os.path.join(p.home, "кандидаты.txt")
    p.save_as(path)
    p.wait_for(lambda: (p.control("lbStatus") or {}).get("text", "").startswith(
        "ЛН сохранен в файл"), "the status line to confirm the save")
    saved = read_certificate(path)
    for name, value in (("cbxSickDays_1", "1"), ("dtWorkFree_1_EndDate", "01.03.2012"),
                        ("cbxWorkFree_1_DoctorSpec_1", "ТЕРАПЕВТ"),
                        ("cbxWorkFree_1_Doctor_1", "ПЕТРОВ"),
                        ("cbxPatientWorkPlaceName", "ООО ВЕКТОР"), ("cbxEmployer", "ООО ВЕКТОР"),
                        ("cbxSickDays_2", "7")):
        equal(saved.get(name), value, f"saved {name}")
    p.click("btnReset")
    p.wait_for(lambda: (p.control("lbStatus") or {}).get("text") == "",
               "the status line cleared by the next action")
    p.open_file(path)
    again = os.path.join(p.home, "again.txt")
    p.save_as(again)
    with open(path, "rb") as a, open(again, "rb") as b:
        check(a.read() == b.read(), "the file read back saves as it was typed")
    p.close()


def case_connection_built_masked_and_kept(ctx):
    """The administrator builds a connection in the dialog by keyboard: the password is masked
    in the database window until "Показать", and Escape after the change asks to save it."""
    p = ctx.program()
    settings, data, dialog = ("Настройка параметров...",
                              "Настройка запросов к БД и соответствия данных",
                              "Строка подключения к базе данных")

    def control(name, window):
        return next((c for c in p.window(window) or [] if c["name"] == name), None)

    p.click("btnConfig")
    p.wait_for(lambda: p.window(settings), "the settings window")
    p.click("btnDBConfig", settings)
    p.wait_for(lambda: p.window(data), "the database window")
    tab = p.wait_for(lambda: next((c for c in p.window(data) if c["name"] == "tab"
                                   and c["text"] == "Настройка баз данных"), None), "its tab")
    p.click_at(tab["rect"])
    p.click("rbTryToConnectADO", data)
    p.click("btnMakeConnectionString", data)
    p.wait_for(lambda: p.window(dialog), "the connection dialog")
    p.click("cbxDriver", dialog)
    p.key("Escape")
    for _ in range(8):
        if control("cbxDriver", dialog)["text"].startswith("PostgreSQL"):
            break
        p.key("Down")
        time.sleep(0.2)
    check(control("cbxDriver", dialog)["text"].startswith("PostgreSQL"), "PostgreSQL chosen")
    # A closed local port: the refusal comes at once.
    for name, text in (("edHost", "127.0.0.1"), ("edPort", "1"), ("edUser", "reg"),
                       ("edPassword", "s3cret;x")):
        p.click(name, dialog)
        p.key("ctrl+a")
        p.type(text)
    p.key("Return")
    refusal = p.wait_for(lambda: next((cs for t, cs in p.screen() if t == p.app_title()), None),
                         "the refused connection's message")
    check(any("Не удалось подключиться к базе данных (PostgreSQL, 127.0.0.1:1)" in c["text"]
              for c in refusal), "the refusal names the server")
    check(not any("s3cret" in c["text"] for c in refusal), "the message hides the password")
    p.key("Return")
    p.settle(lambda: control("edConnectionString", data)["text"],
             "Driver=QPSQL;Host=127.0.0.1;Port=1;User=reg;Password=********",
             "the masked connection string")
    p.click("btnShowPassword", data)
    p.settle(lambda: control("edConnectionString", data)["text"],
             'Driver=QPSQL;Host=127.0.0.1;Port=1;User=reg;Password="s3cret;x"',
             "the connection string shown whole")
    p.key("Escape")
    question = p.wait_for(lambda: next((cs for t, cs in p.screen() if t == data and
                                        any(c["text"] == "&Да" for c in cs)), None),
                          "the question about the unsaved change")
    check(any("Сохранить изменения?" in c["text"] for c in question), "it asks to save")


CASES = [
    case_lists_in_settings_store,
    case_lists_in_sqlite,
    case_lists_in_postgresql,
    case_digit_fields_keep_delete_and_shortcuts,
    case_dates_refuse_what_is_no_date,
    case_numbers_refuse_letters_and_read_both_separators,
    case_full_certificate_typed_saved_reopened_printed,
    case_typed_text_stays_with_candidates,
    case_primary_certificate_keys_counted,
    case_connection_built_masked_and_kept,
    case_printer_calibrated_as_the_guide_says,
]


class Context:
    def __init__(self, binary, display, root):
        self.binary, self.display, self.root = binary, display, root
        self.programs = []
        self.cleanups = []  # what a case leaves outside its folder, undone at its end
        self.config = None

    def program(self, settings=None, cups=None):
        """A program start; the settings store is kept from one start to the next of a case
        unless new settings are given. cups: the socket of a print server."""
        if self.programs and settings is None:
            settings_to_write = None
        else:
            settings_to_write = settings or {}
            shutil.rmtree(os.path.join(self.root, "config"), ignore_errors=True)
        p = Program(self.binary, self.display, self.root, settings_to_write, cups)
        self.programs.append(p)
        return p

    def close(self):
        for p in self.programs:
            if p.proc.poll() is None:
                p.proc.kill()
                p.proc.wait()
        for undo in self.cleanups:
            undo()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("cases", nargs="*")
    args = parser.parse_args()
    binary = os.path.abspath(args.bin)
    for tool in ("Xvfb", "xdotool", "xclip", "xmodmap", "xwd", "xwdtopnm", "pdftotext"):
        if not shutil.which(tool):
            print(f"{tool} is missing (scripts/deps.sh installs it)")
            return 1
    display = Display()
    passed = failed = skipped = 0
    try:
        for case in CASES:
            if args.cases and case.__name__ not in args.cases:
                continue
            root = tempfile.mkdtemp(prefix="quendral-e2e-")
            ctx = Context(binary, display, root)
            started = time.time()
            try:
                result = case(ctx)
                if result == "skipped":
                    skipped += 1
                    print(f"SKIP   {case.__name__}")
                else:
                    passed += 1
                    print(f"PASS   {case.__name__} ({time.time() - started:.1f} s)")
                shutil.rmtree(root, ignore_errors=True)
            except Exception as e:  # one case failing does not stop the others
                failed += 1
                print(f"FAIL!  {case.__name__}: {e}")
                if not isinstance(e, Failure):
                    traceback.print_exc()
                if ctx.programs:
                    last = ctx.programs[-1]
                    print(f"       windows then: {last.titles()}; files kept in {root}")
                    for title in last.titles():
                        if MAIN_TITLE_MARK not in title:
                            print(f"       {title!r} says: {last.message(title)!r}")
            finally:
                ctx.close()
    finally:
        display.stop()
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
