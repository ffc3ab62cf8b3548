"""Reads what an installation left in a wine prefix from the prefix's own files.

The registry is read from the files the wine server saves when it ends, so
reading starts no wine process: a process started to read would join, or
start, the prefix's server, and change what the next command meets.
"""
import os
import re

MACHINES = {0x14C: 32, 0x8664: 64}


def word_size(path):
    """32 or 64 from the machine field of a Windows program's PE header; None for another file."""
    try:
        with open(path, "rb") as f:
            dos = f.read(64)
            if len(dos) < 64 or dos[:2] != b"MZ":
                return None
            # The PE header may lie anywhere the DOS header points, past a long stub too.
            f.seek(int.from_bytes(dos[60:64], "little"))
            pe = f.read(6)
    except OSError:
        return None
    if len(pe) < 6 or pe[:4] != b"PE\0\0":
        return None
    return MACHINES.get(int.from_bytes(pe[4:6], "little"))


def unix_path(prefix, windows_path):
    """A full Windows path of the prefix (X:\\...) as a host path; the folders' case as the prefix has it."""
    if not re.match(r"^[A-Za-z]:\\", windows_path):
        raise ValueError("%s is not a full path with a drive" % windows_path)
    drive, rest = windows_path[0].lower(), windows_path[3:]
    path = os.path.realpath(os.path.join(prefix, "dosdevices", drive + ":"))
    for part in [p for p in rest.split("\\") if p]:
        try:
            names = {name.lower(): name for name in os.listdir(path)}
        except OSError:
            names = {}
        path = os.path.join(path, names.get(part.lower(), part))
    return path


STRING = re.compile(r'^("(?:[^"\\]|\\.)*"|@)=(.*)$')
# The escapes the wine server writes for control characters; others it writes in octal.
ESCAPES = {"a": "\a", "b": "\b", "t": "\t", "n": "\n", "v": "\v", "f": "\f", "r": "\r", "e": "\x1b"}


def unescape(text):
    out, i = [], 0
    while i < len(text):
        ch = text[i]
        if ch == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            digits = None
            if nxt == "x":  # a character past 7-bit ASCII: up to four hex digits
                digits = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:])
                base, skip = 16, 2
            elif nxt in "01234567":
                digits = re.match(r"[0-7]{1,3}", text[i + 1:])
                base, skip = 8, 1
            if digits:
                out.append(chr(int(digits.group(0), base)))
                i += skip + len(digits.group(0))
                continue
            out.append(ESCAPES.get(nxt, nxt))
            i += 2
            continue
        out.append(ch)
        i += 1
    return "".join(out)


class Registry:
    """One of the prefix's registry files (system.reg: HKEY_LOCAL_MACHINE, user.reg: HKEY_CURRENT_USER).

    Keys and value names are matched without regard to case, as Windows does;
    string values (also those to expand) come back as text, dwords as numbers,
    other types as None."""

    def __init__(self, path):
        self.keys = {}
        self.arch = None
        key = None
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                line = line.rstrip("\n")
                if line.startswith("#arch="):
                    self.arch = line[len("#arch="):]
                elif line.startswith("["):
                    name = unescape(line[1:line.rindex("]")])
                    key = self.keys.setdefault(name.lower(), {})
                elif key is not None and line[:1] in ('"', "@"):
                    found = STRING.match(line)
                    if found:
                        name = "" if found.group(1) == "@" else unescape(found.group(1)[1:-1])
                        key[name.lower()] = parse_data(found.group(2))

    def value(self, key, name):
        values = self.keys.get(key.lower())
        return None if values is None else values.get(name.lower())

    def view_key(self, bits, key):
        """Where a key of HKEY_LOCAL_MACHINE\\Software lies in the registry view of a word size:
        a 32-bit program on 64-bit Windows sees Software\\Wow6432Node as Software."""
        if self.arch == "win64" and bits == 32 and key.lower().startswith("software\\"):
            return "Software\\Wow6432Node\\" + key[len("software\\"):]
        return key


def parse_data(data):
    text = re.match(r'^(?:str\(\d+\):)?"(.*)"$', data)
    if text:
        return unescape(text.group(1))
    if data.startswith("dword:"):
        return int(data[len("dword:"):], 16)
    return None


def shortcut(path):
    """The target, working folder and arguments of a shell link (.lnk) file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x4c\0\0\0":
        raise ValueError("%s is not a shell link" % path)
    flags = int.from_bytes(data[20:24], "little")
    at = 76
    target = None
    if flags & 0x1:  # the item list of the target
        at += 2 + int.from_bytes(data[at:at + 2], "little")
    if flags & 0x2:  # the target's place
        info = data[at:at + int.from_bytes(data[at:at + 4], "little")]
        if int.from_bytes(info[8:12], "little") & 0x1:  # a local path, in the system's code page
            base = int.from_bytes(info[16:20], "little")
            target = info[base:info.index(b"\0", base)].decode("latin-1")
        at += len(info)
    unicode = bool(flags & 0x80)
    strings = {}
    for bit, name in ((0x4, "description"), (0x8, "relative path"), (0x10, "working folder"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = int.from_bytes(data[at:at + 2], "little")
            size = count * 2 if unicode else count
            raw = data[at + 2:at + 2 + size]
            # Some writers count the terminating NUL in.
            strings[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            at += 2 + size
    strings["target"] = target
    return strings
