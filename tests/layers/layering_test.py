#!/usr/bin/env python3
"""An include that points up a layer must fail to compile.

For every layer library, takes the compile command of one of its sources from the build's
compile_commands.json and preprocesses, with exactly those flags, a probe that includes one header
of each source folder. A folder of the same layer or one below it must be found, any other must
not. The order below is the layer diagram of docs/ARCHITECTURE.md.
    usage: layering_test.py BUILD_DIR SOURCE_DIR
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

# Bottom to top; a layer may use only the folders of the layers on earlier lines.
ORDER = [
    ("text", ["text"]),
    ("files", ["files"]),
    ("ega", ["ega"]),
    ("pictures", ["pictures"]),
    ("state", ["state"]),
    ("time", ["time"]),
    ("observing", ["observing"]),
    ("program", ["program"]),
    ("view", ["view"]),
    ("screens", ["screens"]),
    ("commands", ["commands"]),
    ("cli", ["cli"]),
    ("headless", ["hosts/headless"]),
]
# Above every layer: each may see any of them, and none of them is seen by a layer.
HOSTS = ["hosts/sdl", "hosts/window", "hosts/web"]


def main():
    build, source = sys.argv[1], sys.argv[2]
    src = os.path.join(source, "src")
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)

    header_of = {}
    for folder in [f for _, fs in ORDER for f in fs] + HOSTS:
        headers = sorted(h for h in os.listdir(os.path.join(src, folder)) if h.endswith(".h"))
        header_of[folder] = f"{folder}/{headers[0]}"

    failures = 0
    probes = 0
    with tempfile.TemporaryDirectory() as probe_dir:
        probe = os.path.join(probe_dir, "probe.cpp")
        for rank, (layer, own) in enumerate(ORDER):
            # The layer's own library; other targets (the glyph tool, the tests) compile some
            # of the same sources with other flags.
            entry = next((c for c in commands
                          if f"velorin_{layer}.dir" in c.get("output", c.get("command", ""))),
                         None)
            if entry is None:
                print(f"no compile command for a source of layer {layer}")
                failures += 1
                continue
            args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
            flags = []
            for i, a in enumerate(args[1:], start=1):
                if a.startswith(("-I", "-std", "-D")):
                    flags.append(a)
                elif a == "-isystem":
                    flags += [a, args[i + 1]]
            below = {f for _, fs in ORDER[: rank + 1] for f in fs}
            for folder, header in header_of.items():
                with open(probe, "w") as f:
                    f.write(f'#include "{header}"\n')
                found = subprocess.run([args[0], *flags, "-E", probe, "-o", os.devnull],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       cwd=entry["directory"]).returncode == 0
                probes += 1
                # A folder below need not be found (a layer uses only some of those below it);
                # its own must be, or the probe proves nothing.
                if folder in own and not found:
                    print(f"layer {layer}: its own {header} is missing: the probe is broken")
                    failures += 1
                elif folder not in below and found:
                    print(f"layer {layer}: {header}, from above it, can be included")
                    failures += 1
    print(f"{probes} include probes, {failures} upward include(s) possible")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
