"""Makes the fuzzers' seed folders from the recorded drive answers.

Each fuzz target gets the bytes its parser reads: identify blocks, SMART data
followed by thresholds, NVMe identify blocks, and health logs.
"""
import pathlib
import struct
import sys


def records(path):
    """The records of a tagged fixture: 4-byte tag, 4-byte big-endian length, data."""
    data = path.read_bytes()
    found, at = {}, 0
    while at + 8 <= len(data):
        tag = data[at:at + 4].decode("ascii", "replace")
        (length,) = struct.unpack(">I", data[at + 4:at + 8])
        found[tag] = data[at + 8:at + 8 + length]
        at += 8 + length
    return found


def main(fixtures, out):
    fixtures, out = pathlib.Path(fixtures), pathlib.Path(out)
    seeds = {name: [] for name in ("identify_ata_fuzz", "ata_smart_fuzz",
                                   "identify_nvme_fuzz", "nvme_health_fuzz")}
    for path in sorted((fixtures / "ata").glob("*.bin")):
        if path.stat().st_size == 512:
            seeds["identify_ata_fuzz"].append(path.read_bytes())
            continue
        tagged = records(path)
        if "IDFY" in tagged:
            seeds["identify_ata_fuzz"].append(tagged["IDFY"])
        if "SMDT" in tagged and "SMTH" in tagged:
            seeds["ata_smart_fuzz"].append(tagged["SMDT"] + tagged["SMTH"])
    for path in sorted((fixtures / "nvme").glob("*.bin")):
        seeds["identify_nvme_fuzz"].append(path.read_bytes())
    # No health log was recorded: a plausible one (35 °C, 100 % spare, 3 % used).
    health = bytearray(512)
    struct.pack_into("<BHBBB", health, 0, 0, 308, 100, 10, 3)
    seeds["nvme_health_fuzz"].append(bytes(health))
    for name, blobs in seeds.items():
        folder = out / name
        folder.mkdir(parents=True, exist_ok=True)
        for index, blob in enumerate(blobs):
            (folder / f"seed{index:02d}").write_bytes(blob)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
