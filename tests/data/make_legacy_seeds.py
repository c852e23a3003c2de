"""Writes seed files of the legacy progress format into the folder given: a whole file of 628 bytes (seven
header integers, then per level the completed byte, three unused bytes, best score and stars, all 32-bit
little-endian) and one cut short in the middle of a record."""
import os
import struct
import sys

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
data = struct.pack("<7i", 1, 2, 3, 4, 5, 6, 7)
for level in range(50):
    data += struct.pack("<B3xii", 1 if level < 12 else 0, 1000 + 37 * level if level < 12 else 0, level % 3)
with open(os.path.join(folder, "whole.dat"), "wb") as f:
    f.write(data)
with open(os.path.join(folder, "short.dat"), "wb") as f:
    f.write(data[: 28 + 12 * 5 + 7])
