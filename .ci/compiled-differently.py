#!/usr/bin/env python3
"""Lists the sources that OTHER compiles differently from BASE.

    compiled-differently.py BASE OTHER

BASE and OTHER are build folders of the same sources, each with its
compile_commands.json. A source is listed, one absolute path a line, when
OTHER compiles it with another command than BASE does (another definition,
include folder or flag) or only OTHER compiles it. The build folders' own
paths are left out of the comparison, so two folders of one configuration
list nothing.
"""

import json
import os
import shlex
import sys


def commands(build):
    """Maps each source of build's compile commands to its set of commands."""
    build = os.path.realpath(build)
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as database:
        entries = json.load(database)
    result = {}
    for entry in entries:
        words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        # The object file and generated headers lie below the build folder.
        for folder in {entry["directory"], build}:
            words = [word.replace(folder, "<build>") for word in words]
        result.setdefault(source, set()).add(tuple(words))
    return result


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    base = commands(argv[1])
    other = commands(argv[2])
    for source in sorted(other):
        if other[source] != base.get(source):
            print(source)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
