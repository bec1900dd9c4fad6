#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints what a Windows shortcut (.lnk) points at, one "key=value" a line:
target (the local path of its link information), and of its strings those
it has: description, relative_path, working_dir, arguments, icon_location.
Exits 1 on a file that is no shortcut, or one cut short."""

import struct
import sys

HEADER_SIZE = 0x4C
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")

HAS_ID_LIST = 1 << 0
HAS_LINK_INFO = 1 << 1
IS_UNICODE = 1 << 7
# The string data follow in this order, each present when its flag is set.
STRINGS = [
    (1 << 2, "description"),
    (1 << 3, "relative_path"),
    (1 << 4, "working_dir"),
    (1 << 5, "arguments"),
    (1 << 6, "icon_location"),
]


class Truncated(Exception):
    pass


def take(data, offset, size):
    if offset < 0 or offset + size > len(data):
        raise Truncated(f"{size} bytes at {offset} past the end ({len(data)})")
    return data[offset:offset + size]


def c_string(data, offset):
    end = data.find(b"\0", offset)
    if end < 0:
        raise Truncated(f"no end to the string at {offset}")
    return data[offset:end].decode("cp1252")


def read(data):
    if take(data, 0, 4) != struct.pack("<I", HEADER_SIZE) or take(data, 4, 16) != LINK_CLSID:
        raise ValueError("not a shell link")
    (flags,) = struct.unpack("<I", take(data, 0x14, 4))
    fields = {}
    offset = HEADER_SIZE
    if flags & HAS_ID_LIST:
        (size,) = struct.unpack("<H", take(data, offset, 2))
        offset += 2 + size
    if flags & HAS_LINK_INFO:
        (size,) = struct.unpack("<I", take(data, offset, 4))
        info = take(data, offset, size)
        (base_path_offset,) = struct.unpack("<I", take(info, 16, 4))
        if base_path_offset:
            fields["target"] = c_string(info, base_path_offset)
        offset += size
    for flag, name in STRINGS:
        if not flags & flag:
            continue
        (count,) = struct.unpack("<H", take(data, offset, 2))
        offset += 2
        if flags & IS_UNICODE:
            text = take(data, offset, 2 * count).decode("utf-16-le")
            offset += 2 * count
        else:
            text = take(data, offset, count).decode("cp1252")
            offset += count
        # Some writers count the terminating NUL in, some do not.
        fields[name] = text.rstrip("\0")
    return fields


def main():
    if len(sys.argv) != 2:
        print("usage: read_lnk.py FILE.lnk", file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        fields = read(data)
    except (ValueError, Truncated) as error:
        print(f"read_lnk.py: {sys.argv[1]}: {error}", file=sys.stderr)
        return 1
    for key, value in fields.items():
        print(f"{key}={value}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
