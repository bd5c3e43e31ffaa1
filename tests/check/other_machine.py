"""Copies a PE file with its header's machine changed: a DLL that names the other
architecture, for the check's test of a library of the wrong bit depth.

    other_machine.py IN OUT x86|x64        (the architecture OUT names)
"""
import struct
import sys

source, target, arch = sys.argv[1:4]
data = bytearray(open(source, "rb").read())
pe = struct.unpack_from("<I", data, 0x3C)[0]
if data[:2] != b"MZ" or data[pe:pe + 4] != b"PE\0\0":
    sys.exit(f"{source} is not a PE file")
struct.pack_into("<H", data, pe + 4, {"x86": 0x14C, "x64": 0x8664}[arch])
open(target, "wb").write(data)
