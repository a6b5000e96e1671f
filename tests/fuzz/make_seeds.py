#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (tests/fuzz/corpus/<target>/) from the board's
documented record layouts. Run it from anywhere; it replaces the seeds it writes."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SEP = b"\xff"


def counted(text, capacity):
    data = text.encode("latin-1")[:capacity]
    return bytes([len(data)]) + data + b"\0" * (capacity - len(data))


def put(buf, offset, data):
    buf[offset:offset + len(data)] = data


def file_base(name, file_name, acs="", acs2=""):
    b = bytearray(237)
    put(b, 0, counted(name, 40))
    put(b, 41, counted(file_name, 40))
    put(b, 164, counted(acs, 20))
    put(b, 206, counted(acs2, 20))
    return bytes(b)


def file_record(name, description, cts, blocks, day, extended=-1, status=0):
    b = bytearray(146)
    put(b, 0, counted(name, 12))
    put(b, 13, counted(description, 60))
    put(b, 74, struct.pack("<h", cts))
    put(b, 79, struct.pack("<H", blocks))
    put(b, 129, struct.pack("<H", day))
    put(b, 131, struct.pack("<i", extended))
    b[135] = status
    return bytes(b)


def extended(*lines):
    lines = list(lines) + [""] * (4 - len(lines))
    return b"".join(counted(line, 50) for line in lines)


def user(name, sl=50, dsl=40, ansi=True, last_on="05/30/94", birth="03/10/60"):
    b = bytearray(1567)
    put(b, 0, counted(name, 36))
    put(b, 108, counted(birth, 8))
    put(b, 117, counted("01/02/93", 8))
    put(b, 126, counted(last_on, 8))
    put(b, 166, counted("Springfield, IL", 40))
    if ansi:
        b[371] |= 0x80
    b[451] = sl
    b[452] = dsl
    b[1543] = ord("A")
    return bytes(b)


def system(data_directory="RG\\DATA\\"):
    b = bytearray(9471)
    put(b, 0, counted(data_directory, 40))
    b[7057] = 20
    b[7058] = 20
    return bytes(b)


def length_prefixed(data, wide):
    return (struct.pack("<H", len(data)) if wide else bytes([len(data)])) + data


def crlf(*lines):
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    cfg = crlf("RG\\", "NEWFILES.TXT", "HEADER.TXT", "", "DORINFO1.DEF", "NEWFILES", "0,0", "2",
               "Z,ZIP,zip -q", "A,ARJ,arj a", "2", "Z,Zmodem,sz %F port %P", "X,Xmodem,sx %F %F",
               "14,7,15,3,11,14,10,7,15", "AUTOQUIT", "2", "uploads", "NEWUPLOAD")
    sysop = crlf("RG\\", "NEWFILES.TXT", "", "FOOTER.TXT", "NEWFILES", "ZIP,zip -q", "1", "SYSOP")
    write("config", "both", b"\x01" + cfg + SEP + sysop + SEP + b"-06/15/94")
    write("config", "short", b"\x02" + crlf("RG\\", "LIST.TXT", "8", "x") + SEP + crlf("", "") + SEP)
    write("config", "counts", b"\x03" + crlf("A", "B", "C", "D", "E", "F", "1,2", "$2", "Z,LZ,lz",
                                          "Q,ZIP,zip", "-1", "7,15,3") + SEP + crlf("", "", "", "", " X") + SEP + b"06/15/94")

    bases = file_base("General Files", "GENERAL", "S20") + file_base("|09Colour ^3Zone", "COLOR") + \
        file_base("SysOp Only", "SYSOP", "S255", "FZ")
    records = file_record("README.TXT", "Read this first", 5, 12, 3452) + \
        file_record("TOOLS.ZIP", "|14Bright ^5tools " + "x" * 50, -100, 782, 3453, 0) + \
        file_record("", "ghost slot", 4, 40, 3452) + \
        file_record("OLD.ARJ", "Not on line", 1, 65535, 3000, 1, 0x03)
    ext = extended("First extra line", "Second extra line") + extended("|03Coloured", "", "hidden")
    scan_user = user("JOHN SMITH")
    for flags, date, typed in ((0x00, b"", b""), (0x01, b"06/15/94", b""), (0x02, b"01/01/80", b"\x1b\x1b\r"),
                               (0x0d, b" ", b"\x1b")):
        data = bytes([flags]) + struct.pack("<H", 1) + date + SEP + b"COLOR.DIR" + SEP + \
            length_prefixed(scan_user, True) + typed + SEP + length_prefixed(bases, True) + \
            length_prefixed(records, True) + length_prefixed(b"\x01\x00", False) + length_prefixed(ext, True)
        write("area_scan", "flags%02x" % flags, data)

    for i, text in enumerate(["S20", "!S20|FZ", "(S20&D10)|U1", "E", "AG&T30&XY", "P-5", "V", "Z&^", "((((S", ""]):
        data = bytes([10, 30, 20, 20]) + struct.pack("<H", 2400) + struct.pack("<H", 1) + \
            length_prefixed(user("JOHN SMITH"), True) + text.encode()
        write("acs", "acs%d" % i, data)

    drop = crlf("1", "BBS", "SYSOP", "COM1", "2400", "0", "john", "smith")
    users = user("JOHN SMITH")
    write("caller_files", "board", b"\x00" + SEP + length_prefixed(b"", True))
    write("caller_files", "all", b"\x07" + drop + SEP + length_prefixed(system()[:40], True) + users)
    write("caller_files", "local", b"\x05" + crlf("1", "2", "3", "LOCAL", "", "", "JANE") + SEP +
          length_prefixed(b"", True) + user("JANE", ansi=False) + user("JOHN SMITH"))
    write("caller_files", "whole", b"\x0b" + drop + SEP + length_prefixed(system("RG\\DATA"), True))
    door32 = crlf("2", "5", "38400", "BBS 1.0", "2", "John Smith", "Johnny", "100", "60", "1", "3")
    write("caller_files", "door32", b"\x15" + door32 + SEP + length_prefixed(b"", True) +
          user("JOHNNY") + user("JOHN SMITH"))
    door_sys = crlf("COM1:", "38400", "8", "2", *([""] * 5), "John Smith", *([""] * 15), "1",
                    *([""] * 9), "JOHN SMITH")
    write("caller_files", "doorsys", b"\x25" + door_sys + SEP + length_prefixed(b"", True) +
          user("JOHN SMITH"))

    write("key_decoding", "arrows", b"\x01\x02\x03" + SEP + b"\x1b[A\x1b[B\x1bOP\x1b[5~abc\r")
    write("key_decoding", "broken", b"\x07" + SEP + b"\x1b\x1b[\x1b[1;5C\x1b[99\x00\x7f\xe2\x82\xac")

    write("caller_keys", "sequences", b"\x00" + b"\x01\x0a\x13\x02" + SEP +
          b"\x1b[A\x1b[1;5C\x1bOPm\x1b\x1b\x1bx\x1b[\r\x7f06")
    write("caller_keys", "utf8", b"\x01" + b"\x01\x02\x09" + SEP +
          b"\xc3\xa9\xe2\x94\x8c\xe2\x82\xac\xc3\x82\xe0\x83\xa9\x1b[Ba")

    def caller_run(flags, result, drop_at, keys):
        out = bytes([flags, result]) + struct.pack("<H", drop_at)
        for when, key in keys:
            out += bytes([when]) + key.encode("latin-1")
        return out

    write("caller_run", "enter", caller_run(0x01, 0, 0, [(8, "M"), (1, "\r"), (1, "\r")]))
    write("caller_run", "menus", caller_run(0x06, 1, 0, [(8, "M"), (1, "0"), (1, "6"), (1, "1"), (1, "5"),
                                                        (1, "9"), (1, "4"), (1, "S"), (1, "A"), (40, "X"),
                                                        (20, "T"), (20, "Z"), (20, "R"), (8, "Q")]))
    write("caller_run", "hangup", caller_run(0x00, 0, 45, [(8, "M"), (1, "A"), (1, "A")]))
    write("caller_run", "abort", caller_run(0x08, 0, 0, [(8, "M"), (1, "\r"), (1, "\r"), (0, "\x1b"),
                                                        (0, "\x1b"), (4, "\r"), (0x84, "Q")]))

    iac, will, wont, do, dont, sb, se = 255, 251, 252, 253, 254, 250, 240
    agree = bytes([iac, do, 1, iac, do, 3, iac, do, 0, iac, will, 3, iac, will, 0])
    write("telnet", "agree", b"\x03\x01\x02\x05" + SEP + agree + b"M\r\x00A\r\nQ")
    write("telnet", "refuse", b"\x02\x07" + SEP + bytes([iac, dont, 0, iac, wont, 0, iac, will, 24,
                                                          iac, sb, 24, 1, iac, iac, iac, se,
                                                          iac, 246, iac, iac]) + b"x\r\r\n")
    write("telnet", "newlines", b"\x01\x03\x03\x01\x02" + SEP + b"ab\r\ncd\r\x00e\r\r\n")
    write("telnet", "storm", b"\x01" + SEP + bytes([iac, do, 1, iac, dont, 1] * 8) +
          bytes([iac, sb, 31, 0, 80, iac, will, 0]) + bytes([iac]))


if __name__ == "__main__":
    main()
