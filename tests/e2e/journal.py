#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Journals of writes in place, as Kerbelin writes them, for the tests that plant or tear them.

  journal.py write FOLDER FILE OLD NEW  a journal in FOLDER of a write of the bytes in NEW over
                                        the bytes in OLD, for FILE as it is now (device, inode)
  journal.py tear FOLDER FILE           FILE as a kill in the middle of that write leaves it: the
                                        first half of the new bytes over the old ones, in place
  journal.py retarget FOLDER FILE NEW   the journal of FILE made a journal of the file NEW (a
                                        new file that got an old inode number)
"""
import hashlib
import os
import sys

HEADER = b"KERBELIN-JOURNAL 2\n"


def name_of(path):
    info = os.stat(path)
    return "%x-%x.journal" % (info.st_dev, info.st_ino)


def head(path, old, new):
    info = os.stat(path)
    return (HEADER + os.path.abspath(path).encode() + b"\n"
            + b"%d %d %d %d\n" % (info.st_dev, info.st_ino, len(old), len(new))
            + hashlib.sha256(old).hexdigest().encode() + b" " + hashlib.sha256(new).hexdigest().encode() + b"\n")


def read(folder, path):
    with open(os.path.join(folder, name_of(path)), "rb") as journal:
        data = journal.read()
    lines = data.split(b"\n", 4)
    old_size, new_size = (int(n) for n in lines[2].split()[2:])
    body = data[len(b"\n".join(lines[:4])) + 1:]
    return body[:old_size], body[old_size:old_size + new_size]


def write(folder, path, old, new):
    target = os.path.join(folder, name_of(path))
    with open(target, "wb") as journal:
        journal.write(head(path, old, new) + old + new)
    os.chmod(target, 0o600)


def main():
    command, folder, path = sys.argv[1:4]
    if command == "write":
        old, new = (open(f, "rb").read() for f in sys.argv[4:6])
        write(folder, path, old, new)
    elif command == "tear":
        _, new = read(folder, path)
        with open(path, "r+b") as file:
            file.write(new[:len(new) // 2])
    elif command == "retarget":
        old, new = read(folder, path)
        os.remove(os.path.join(folder, name_of(path)))
        write(folder, sys.argv[4], old, new)


main()
