#!/usr/bin/env python3
"""Proves that the domain folders are built without Qt and without RtMidi on their include path.

For every folder named on the command line, each distinct set of compiler flags that the
translation units directly in it (not in its subfolders) are built with, one per library, taken
from compile_commands.json (where a unity build compiles them in batches, from the batches that
include them), must compile a file that includes a standard header, and must fail to compile one
that includes <QObject> or <RtMidi.h>.

usage: qt_free_layers.py BUILD_DIR SOURCE_DIR FOLDER...
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

# The probe that has to fail, and a control that shows the flags themselves work.
QT_PROBE = "#include <QObject>\n"
RTMIDI_PROBE = "#include <RtMidi.h>\n"
STD_PROBE = "#include <string>\nint probe() { return static_cast<int>(std::string(\"ok\").size()); }\n"


def flags_of(entry):
    """The command without its output, dependency file and input: what the library compiles with."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept = []
    skip_next = False
    for word in words:
        if skip_next:
            skip_next = False
        elif word in ("-o", "-MF", "-MT", "-MQ"):
            skip_next = True
        elif word in ("-c", "-MD", "-MMD") or word == entry["file"]:
            pass
        else:
            kept.append(word)
    return tuple(kept)


def source_folders(entry):
    """The folders of the sources an entry compiles: a unity build's batch file names them in its includes."""
    file = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if "/Unity/unity_" not in file:
        return {os.path.dirname(file)}
    with open(file) as batch:
        return {os.path.dirname(os.path.realpath(line.split('"')[1]))
                for line in batch if line.startswith('#include "')}


def compiles(flags, text, folder):
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", dir=folder) as probe:
        probe.write(text)
        probe.flush()
        result = subprocess.run([*flags, "-fsyntax-only", probe.name], capture_output=True, text=True)
    return result.returncode == 0, result.stderr


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    build_dir, source_dir, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(os.path.join(build_dir, "compile_commands.json")) as file:
        entries = json.load(file)

    failures = []
    for folder in folders:
        path = os.path.join(os.path.realpath(source_dir), folder)
        flag_sets = {flags_of(e) for e in entries if path in source_folders(e)}
        if not flag_sets:
            failures.append(f"{folder}: no translation unit found in compile_commands.json")
        with tempfile.TemporaryDirectory(dir=build_dir) as scratch:
            for flags in flag_sets:
                ok, errors = compiles(flags, STD_PROBE, scratch)
                if not ok:
                    failures.append(f"{folder}: a standard header does not compile with its flags:\n{errors}")
                    continue
                for header, probe in (("<QObject>", QT_PROBE), ("<RtMidi.h>", RTMIDI_PROBE)):
                    ok, _ = compiles(flags, probe, scratch)
                    if ok:
                        failures.append(f"{folder}: {header} compiles, so it is on the include path: {shlex.join(flags)}")
        print(f"{folder}: {len(flag_sets)} set(s) of flags checked")

    for failure in failures:
        print("FAIL " + failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
