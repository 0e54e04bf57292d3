#!/usr/bin/env python3
"""Checks that the libraries include one another only downwards.

    platform  <-  core  <-  display, editor, files, setup, runorder  (side by side)
                            display  <-  display/variants
    app on top may include every library.

A folder under tests/ may include what the library it tests may, the test
helpers of those libraries, and tests/support (which itself stands on
platform only). Every `#include "..."` and `#include <...>` of src/, app/
and tests/ is resolved as the compiler does (for "...", the including
file's folder first; then src/, tests/ and tests/support/); includes that
name no file of the tree (generated moc files, system headers) are not
checked.

Exits 1 and names every forbidden edge as file:line when there is one.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIDE = ["editor", "files", "setup", "runorder"]
LIBS = ["platform", "core", "display", "variants"] + SIDE + ["app"]

# What each layer may include besides itself.
ALLOWED = {
    "platform": set(),
    "core": {"platform"},
    "display": {"platform", "core"},
    "variants": {"platform", "core", "display"},
    "app": set(LIBS),
}
for side in SIDE:
    ALLOWED[side] = {"platform", "core"}
for lib in LIBS:
    ALLOWED[lib] = ALLOWED[lib] | {lib}

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
SEARCH = ["src", "tests", os.path.join("tests", "support")]


def layer_of(rel):
    """(layer, is_test) of a path relative to the root, or None."""
    parts = rel.split("/")
    if parts[0] == "app":
        return ("app", False)
    is_test = parts[0] == "tests"
    if parts[0] not in ("src", "tests") or len(parts) < 3:
        return None
    name = parts[1]
    if is_test and name == "support":
        return ("support", True)
    if name == "display" and len(parts) > 3 and parts[2] == "variants":
        name = "variants"
    if name not in LIBS:
        return None
    return (name, is_test)


def resolve(including, target, quoted):
    """The included file's path relative to the root, or None."""
    candidates = [os.path.join(os.path.dirname(including), target)] if quoted else []
    candidates += [os.path.join(ROOT, d, target) for d in SEARCH]
    for c in candidates:
        if os.path.isfile(c):
            return os.path.relpath(os.path.realpath(c), ROOT)
    return None


def allowed(src, dst):
    src_layer, src_test = src
    dst_layer, dst_test = dst
    if src_layer == "support":
        return dst == ("platform", False) or dst == ("support", True)
    if dst_layer == "support":
        return src_test
    if dst_test and not src_test:
        return False  # the program never includes a test's helpers
    return dst_layer in ALLOWED[src_layer]


def name(layer):
    lib, is_test = layer
    if lib == "support":
        return "tests/support"
    return ("tests/" if is_test else "") + ("display/variants" if lib == "variants" else lib)


def main():
    faults = []
    for top in ("src", "app", "tests"):
        for folder, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs.sort()
            if os.path.relpath(folder, ROOT).split("/")[:2] == ["tests", "data"]:
                continue
            for f in sorted(files):
                if not f.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, f)
                rel = os.path.relpath(path, ROOT)
                src = layer_of(rel)
                if src is None:
                    continue
                with open(path, encoding="utf-8", errors="replace") as fh:
                    for n, line in enumerate(fh, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        quoted = m.group(1) is not None
                        dst_rel = resolve(path, m.group(1) if quoted else m.group(2), quoted)
                        dst = layer_of(dst_rel) if dst_rel else None
                        if dst is None or allowed(src, dst):
                            continue
                        faults.append(f"{rel}:{n}: {name(src)} may not include {name(dst)} ({dst_rel})")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check-layers: {len(faults)} include(s) break the library layering "
              "(platform <- core <- display, editor, files, setup, runorder <- display/variants <- app)",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
