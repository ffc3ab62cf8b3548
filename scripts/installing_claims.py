#!/usr/bin/env python3
"""Checks the installing page's tables against a wine prefix the setup program installed in.

The rows are read from the page, so that what is checked is what the page
says: each file of the table "What | 32-bit source | 64-bit source" where its
column puts it, a module of its column's word size, and each value of the
table "Key | Value | Written" in the registry view of each word size
installed. A cell no rule here reads fails the check, unless its row is in
NOT_CHECKABLE with the reason: a row added to the page is never passed
unread. The prefix is read from its files (wine_prefix_files), so its
server must have ended since the setup program ran.

usage: installing_claims.py --page PAGE --prefix PREFIX --folder FOLDER --bits 32 [64]
                            [--stage installed|uninstalled] [--fresh] [--language NAME]
  --folder    the installation folder the page's <folder> stands for
  --stage     installed: after the setup program; uninstalled: after the
              uninstaller, whose own traces (its log) only then are there
  --fresh     the prefix had no installation before: SdkPath names the
              simulated library the setup program put down
  --language  the language the setup program ran in (the Start-menu entry's
              name is the page's in English only)
"""
import argparse
import ntpath
import os
import re
import sys

import wine_prefix_files as files

FILES_HEADER = re.compile(r"^What$|^(32|64)-bit source\b")
REGISTRY_HEADER = ["Key", "Value", "Written"]
# (the table's first header cell, the row's first cell) -> why the row is not checked
NOT_CHECKABLE = {}

SPAN = re.compile(r"`([^`]*)`")
SAME = re.compile(r"^the same ones?$")
VIEW = re.compile(r"^the (32|64)-bit view(?: of `HKEY_LOCAL_MACHINE`)?$")
START_MENU = re.compile(r'^the installing user\'s Start menu, folder "([^"]+)"$')
ENTRY_NAME = re.compile(r'^Start-menu entry "([^"]+)"$')
ENTRY_COMMAND = re.compile(r"The Start-menu entry runs\s+`([^`]+)`")
FOLDER_OF = re.compile(r"^the folder of `([^`\\]+)`")
ALTERNATIVES = re.compile(r"^`[^`]+`(?: \([^)]*\))?(?:(?:,| or|, or) `[^`]+`(?: \([^)]*\))?)*")
MODULES = (".ds", ".dll", ".exe")
SHELL_FOLDERS = r"Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"


class Unreadable(Exception):
    """A cell no rule reads: the check fails naming it."""


def split_cells(line):
    cells, cell, code = [], "", False
    for ch in line.strip().strip("|"):
        if ch == "`":
            code = not code
        if ch == "|" and not code:
            cells.append(cell.strip())
            cell = ""
        else:
            cell += ch
    return cells + [cell.strip()]


def tables(text):
    """Yields (header cells, [(line number, cells)]) of the page's tables."""
    lines = text.split("\n")
    for number, line in enumerate(lines, 1):
        if (line.startswith("|") and number < len(lines) and re.match(r"^\|(\s*:?-+:?\s*\|)+\s*$", lines[number])):
            rows = []
            for offset, row in enumerate(lines[number + 1:], number + 2):
                if not row.startswith("|"):
                    break
                rows.append((offset, split_cells(row)))
            yield split_cells(line), rows


class Prefix:
    def __init__(self, path, folder):
        self.path = path
        self.folder = folder
        self.machine = files.Registry(os.path.join(path, "system.reg"))
        self.user = files.Registry(os.path.join(path, "user.reg"))

    def user_folder(self, what, key, name):
        found = self.user.value(key, name)
        if not isinstance(found, str) or "%" in found:
            raise Unreadable("the prefix gives no %s (%s %s: %r)" % (what, key, name, found))
        return found

    def windows_path(self, text):
        """A page's path as a full path of the prefix."""
        if text.startswith("<folder>\\"):
            return self.folder + text[len("<folder>"):]
        if text.startswith("%TEMP%\\"):
            return self.user_folder("temporary folder", "Environment", "TEMP") + text[len("%TEMP%"):]
        if re.match(r"^[A-Za-z]:\\", text):
            return text
        raise Unreadable("`%s` is not a path the check can place" % text)

    def host(self, windows_path):
        try:
            return files.unix_path(self.path, windows_path)
        except ValueError as e:
            raise Unreadable(str(e))


def row_name(page, number, first, column=None):
    """A row of a table of the page, as failures name it: its place, its first cells, the column."""
    return "%s:%d (%s%s)" % (page, number, first, ", " + column if column else "")


def file_claims(cell, bits):
    """(stage, page path, word size of a module) for each file a cell of the files table names."""
    claims, last, before = [], None, 0
    for span in SPAN.finditer(cell):
        prose = cell[before:span.start()].strip(" ,")
        before = span.end()
        if prose not in ("", "the uninstaller's"):
            raise Unreadable("%r before `%s`" % (prose, span.group(1)))
        path = span.group(1)
        if "\\" not in path:
            if last is None:
                raise Unreadable("`%s` with no folder before it" % path)
            path = ntpath.join(ntpath.dirname(last), path)  # a file of the same folder as the one before
        last = path
        stage = "uninstalled" if prose else "installed"
        claims.append((stage, path, bits if path.lower().endswith(MODULES) else None))
    if not claims or cell[before:].strip():
        raise Unreadable(cell)
    return claims


def check_file(prefix, path, bits):
    windows_path = prefix.windows_path(path)
    host = prefix.host(windows_path)
    if not os.path.isfile(host):
        return "no file %s (%s)" % (windows_path, host)
    if bits:
        found = files.word_size(host)
        if found != bits:
            return "%s is %s, not a %d-bit module" % (
                windows_path, "a %d-bit module" % found if found else "no Windows module", bits)
    return None


def check_start_menu(prefix, folder, name, language, command):
    programs = prefix.user_folder("Start menu", SHELL_FOLDERS, "Programs")
    host_folder = prefix.host(ntpath.join(programs, folder))
    if language == "English":
        links = [name + ".lnk"]
    else:
        # The entry is named in the setup program's language: the folder's one entry stands for it.
        links = sorted(n for n in os.listdir(host_folder) if n.lower().endswith(".lnk")) \
            if os.path.isdir(host_folder) else []
        if len(links) != 1:
            return "not one entry in %s, but %s" % (ntpath.join(programs, folder), links or "none")
    host = os.path.join(host_folder, links[0])
    if not os.path.isfile(host):
        return "no entry %s" % ntpath.join(programs, folder, links[0])
    if not command:
        return None
    try:
        link = files.shortcut(host)
    except ValueError as e:
        return str(e)
    program, _, arguments = command.partition(" ")
    target = ntpath.join(prefix.folder, program)
    pictures = prefix.user_folder("Pictures folder", SHELL_FOLDERS, "My Pictures")
    arguments = arguments.replace("<Pictures>", pictures)
    if (link["target"] or "").lower() != target.lower() or link.get("arguments") != arguments:
        return "the entry runs %s %s, not %s %s" % (link["target"], link.get("arguments"), target, arguments)
    return None


def check_value(prefix, bits, key, name, written, installed):
    view_key = prefix.machine.view_key(bits, key)
    found = prefix.machine.value(view_key, name)
    if found is None:
        return "no value %s in HKLM\\%s" % (name, view_key)
    folder_of = FOLDER_OF.match(written)
    if folder_of:
        library = folder_of.group(1)
        if not isinstance(found, str) or not re.match(r"^[A-Za-z]:\\", found):
            return "%s in HKLM\\%s is %r, not a full path" % (name, view_key, found)
        problem = check_file(prefix, ntpath.join(found, library), bits)
        if problem:
            return "%s names %s, but %s" % (name, found, problem)
        if installed is None:
            return None
        own = [ntpath.dirname(p) for p in installed if ntpath.basename(p).lower() == library.lower()]
        if found.lower() not in (folder.lower() for folder in own):
            return "%s is %s, not the folder the setup program put %s in (%s)" % (
                name, found, library, ", ".join(own) or "none")
        return None
    alternatives = ALTERNATIVES.match(written)
    if not alternatives or written[alternatives.end():].strip()[:1] not in ("", ",", ";"):
        raise Unreadable(written)
    allowed = SPAN.findall(alternatives.group(0))
    if found not in allowed:
        return "%s in HKLM\\%s is %r, not %s" % (name, view_key, found, " or ".join(allowed))
    return None


def files_row(prefix, cells, bits_of, columns, stage, language, command, installed):
    """Yields (column, problem) for a row of the files table; the paths it names go into `installed`."""
    for own, bits in enumerate(bits_of):
        if own == 0 or bits not in columns:
            continue
        cell, cell_bits = cells[own], bits
        if own > 1 and SAME.match(cell):
            # "the same ones": the first column's files, of its word size, checked with it when it is
            if bits_of[1] in columns:
                continue
            cell, cell_bits = cells[1], bits_of[1]
        try:
            view, menu, entry = VIEW.match(cell), START_MENU.match(cell), ENTRY_NAME.match(cells[0])
            if view:
                if int(view.group(1)) != bits:
                    yield own, "the %s-bit view named for a %d-bit source" % (view.group(1), bits)
            elif menu and entry:
                problem = check_start_menu(prefix, menu.group(1), entry.group(1), language, command) \
                    if stage == "installed" else None
                if problem:
                    yield own, problem
            else:
                for claim_stage, path, module_bits in file_claims(cell, cell_bits):
                    if claim_stage == "installed":
                        installed[bits].append(prefix.windows_path(path))
                    problem = check_file(prefix, path, module_bits) if claim_stage == stage else None
                    if problem:
                        yield own, problem
        except Unreadable as e:
            yield own, "a cell the check cannot read: %s" % e


def registry_row(prefix, cells, bits, installed):
    """The problem of a row of the registry table in the view of a word size, or None."""
    key, value = (SPAN.fullmatch(cell).group(1) if SPAN.fullmatch(cell) else None for cell in cells[:2])
    try:
        if not key or not value:
            raise Unreadable("%s | %s" % (cells[0], cells[1]))
        return check_value(prefix, bits, key, value, cells[2], installed)
    except Unreadable as e:
        return "a cell the check cannot read: %s" % e


def check(page, prefix_path, folder, columns, stage="installed", fresh=False, language="English", name=None):
    """The problems found, each naming its row (the page by `name`), and notes of what was read."""
    with open(page, encoding="utf-8") as f:
        text = f.read()
    page_name = name or page
    prefix = Prefix(prefix_path, folder)
    problems, notes = [], []
    command = ENTRY_COMMAND.search(text)
    command = command.group(1) if command else None
    found = {"files": None, "registry": None}
    installed = {bits: [] for bits in columns}
    # The files table first, wherever it stands: the registry's SdkPath names one of its folders.
    for header, rows in sorted(tables(text), key=lambda table: table[0] == REGISTRY_HEADER):
        files_table = len(header) > 1 and all(FILES_HEADER.match(cell) for cell in header)
        if not files_table and header != REGISTRY_HEADER:
            continue
        found["files" if files_table else "registry"] = len(rows)
        for number, cells in rows:
            skip = NOT_CHECKABLE.get((header[0], cells[0]))
            if skip:
                notes.append("%s not checked: %s" % (row_name(page_name, number, cells[0]), skip))
            elif len(cells) != len(header):
                problems.append("%s: %d cells, not %d" % (row_name(page_name, number, cells[0]), len(cells),
                                                          len(header)))
            elif files_table:
                bits_of = [int(FILES_HEADER.match(cell).group(1) or 0) for cell in header]
                for own, problem in files_row(prefix, cells, bits_of, columns, stage, language, command,
                                              installed):
                    problems.append("%s: %s" % (row_name(page_name, number, cells[0], header[own]), problem))
            elif stage == "installed":
                for bits in columns:
                    problem = registry_row(prefix, cells, bits, installed[bits] if fresh else None)
                    if problem:
                        problems.append("%s: %s" % (row_name(page_name, number, " ".join(cells[:2]),
                                                             "%d-bit view" % bits), problem))
    for table, count in found.items():
        if not count:
            problems.append("%s: no %s table with rows" % (page_name, table))
        else:
            notes.append("%d rows of the %s table" % (count, table))
    return problems, notes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--page", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--bits", type=int, nargs="+", choices=(32, 64), required=True)
    parser.add_argument("--stage", choices=("installed", "uninstalled"), default="installed")
    parser.add_argument("--fresh", action="store_true")
    parser.add_argument("--language", default="English")
    args = parser.parse_args()
    problems, notes = check(args.page, args.prefix, args.folder, args.bits, args.stage, args.fresh, args.language)
    for line in problems:
        print("FAIL " + line)
    for line in notes:
        print("     " + line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
