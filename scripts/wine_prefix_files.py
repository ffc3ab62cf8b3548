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
            head = f.read(4096)
    except OSError:
        return None
    if head[:2] != b"MZ" or len(head) < 64:
        return None
    pe = int.from_bytes(head[60:64], "little")
    if head[pe:pe + 4] != b"PE\0\0":
        return None
    return MACHINES.get(int.from_bytes(head[pe + 4:pe + 6], "little"))


def version_strings(path):
    """The FileVersion and ProductVersion texts of a module's version resource."""
    with open(path, "rb") as f:
        data = f.read()
    found = {}
    for name in ("FileVersion", "ProductVersion"):
        key = (name + "\0").encode("utf-16-le")
        at = data.find(key)
        if at < 0:
            continue
        at += len(key)
        at += (4 - at % 4) % 4  # the value starts on the next 32-bit boundary
        end = at
        while end + 1 < len(data) and data[end:end + 2] != b"\0\0":
            end += 2
        found[name] = data[at:end].decode("utf-16-le", "replace")
    return found


def unix_path(prefix, windows_path):
    """A Windows path of the prefix as a host path; the folders' case as the prefix has it."""
    drive, _, rest = windows_path.partition(":")
    path = os.path.realpath(os.path.join(prefix, "dosdevices", drive.lower() + ":"))
    for part in [p for p in rest.split("\\") if p]:
        try:
            names = {name.lower(): name for name in os.listdir(path)}
        except OSError:
            names = {}
        path = os.path.join(path, names.get(part.lower(), part))
    return path


def users_folder(prefix):
    """The prefix's own user's folder name under C:\\users (wine names it after the host's user)."""
    names = [n for n in os.listdir(os.path.join(prefix, "drive_c", "users")) if n.lower() != "public"]
    return names[0] if len(names) == 1 else os.environ.get("USER", "root")


def read_text(path):
    """A log the setup program writes: UTF-16 with its byte order mark, or 8-bit text."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] in (b"\xff\xfe", b"\xfe\xff"):
        text = data.decode("utf-16")
    else:
        text = data.decode("utf-8", "replace")
    return text.replace("\r", "")


STRING = re.compile(r'^("(?:[^"\\]|\\.)*"|@)=(.*)$')


def unescape(text):
    out, i = [], 0
    while i < len(text):
        ch = text[i]
        if ch == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            if nxt == "x":
                digits = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:])
                if digits:
                    out.append(chr(int(digits.group(0), 16)))
                    i += 2 + len(digits.group(0))
                    continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(nxt, nxt))
            i += 2
            continue
        out.append(ch)
        i += 1
    return "".join(out)


class Registry:
    """One of the prefix's registry files (system.reg: HKEY_LOCAL_MACHINE, user.reg: HKEY_CURRENT_USER).

    Keys and value names are matched without regard to case, as Windows does;
    string values come back as text, dwords as numbers, other types as None."""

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

    def key(self, name):
        return self.keys.get(name.lower())

    def value(self, key, name):
        values = self.key(key)
        return None if values is None else values.get(name.lower())


def parse_data(data):
    if data.startswith('"') and data.endswith('"'):
        return unescape(data[1:-1])
    if data.startswith("dword:"):
        return int(data[len("dword:"):], 16)
    return None


def machine_key(prefix_is_64, bits, key):
    """Where a key of HKEY_LOCAL_MACHINE\\Software lies in the registry view of a word size:
    a 32-bit program on 64-bit Windows sees Software\\Wow6432Node as Software."""
    if prefix_is_64 and bits == 32 and key.lower().startswith("software\\"):
        return "Software\\Wow6432Node\\" + key[len("software\\"):]
    return key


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
    if flags & 0x2:  # the target's place: its local path, in the system's code page
        info = data[at:at + int.from_bytes(data[at:at + 4], "little")]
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
