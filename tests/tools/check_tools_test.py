#!/usr/bin/env python3
"""The tree's own checks (tools/check-layers.py, tools/check-format.sh) run
on small trees of their own: each must catch what it exists to catch and
fail loudly when it cannot look, never pass over nothing or wait for input.
"""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BOUND_S = 60  # no check of a small tree takes this long, even on a busy machine

GOOD_CPP = "int answer(int question);\n"
BAD_CPP = "int  answer( int question );\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run(args, cwd):
    """Runs a check with standard input open and never written, as in a
    terminal: a check that reads it waits until the bound and fails."""
    stdin_read, stdin_write = os.pipe()
    env = dict(os.environ, GIT_CEILING_DIRECTORIES=os.path.dirname(cwd))
    try:
        return subprocess.run(args, cwd=cwd, stdin=stdin_read, capture_output=True, text=True,
                              timeout=BOUND_S, env=env)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"{args[0]} still running after {BOUND_S} s: it waits on standard input")
    finally:
        os.close(stdin_read)
        os.close(stdin_write)


class Tree(unittest.TestCase):
    """A fresh tree with a copy of one tool in tools/."""

    def make_tree(self, tool):
        self.root = tempfile.mkdtemp(prefix="corvane-tools-")
        self.addCleanup(shutil.rmtree, self.root)
        os.makedirs(os.path.join(self.root, "tools"))
        shutil.copy(os.path.join(ROOT, "tools", tool), os.path.join(self.root, "tools", tool))
        return os.path.join(self.root, "tools", tool)

    def git(self, *args):
        subprocess.run(["git", *args], cwd=self.root, check=True, capture_output=True, timeout=BOUND_S)


class CheckLayers(Tree):
    def test_both_include_forms_are_checked(self):
        cases = [
            ('#include <display/DisplayEngine.h>', True),   # a library above core
            ('#include "display/DisplayEngine.h"', True),
            ('#include <platform/Clock.h>', False),          # the layer below
            ('#include <QDir>', False),                      # not a file of the tree
            ('#include <DisplayEngine.h>', False),           # not on the include path
        ]
        for line, forbidden in cases:
            with self.subTest(line=line):
                tool = self.make_tree("check-layers.py")
                write(os.path.join(self.root, "src/display/DisplayEngine.h"), "#pragma once\n")
                write(os.path.join(self.root, "src/platform/Clock.h"), "#pragma once\n")
                write(os.path.join(self.root, "src/core/Form1.cpp"), line + "\n")
                r = run(["python3", tool], self.root)
                self.assertEqual(r.returncode, 1 if forbidden else 0, r.stderr)
                if forbidden:
                    self.assertIn("src/core/Form1.cpp:1: core may not include display", r.stderr)


class CheckFormat(Tree):
    def setUp(self):
        if not shutil.which("clang-format"):
            self.fail("clang-format is missing: install the Debian package clang-format")
        if not shutil.which("git"):
            self.fail("git is missing: install the Debian package git")
        self.tool = self.make_tree("check-format.sh")
        shutil.copy(os.path.join(ROOT, ".clang-format"), os.path.join(self.root, ".clang-format"))

    def test_fails_when_git_cannot_list_the_files(self):
        write(os.path.join(self.root, "src/core/A.cpp"), BAD_CPP)
        r = run([self.tool], self.root)  # not a git work tree
        self.assertNotEqual(r.returncode, 0, r.stdout)
        self.assertIn("git could not list", r.stderr)

    def test_fails_when_there_is_nothing_to_check(self):
        self.git("init", "-q")
        r = run([self.tool], self.root)
        self.assertNotEqual(r.returncode, 0, r.stdout)
        self.assertIn("no C++ file", r.stderr)

    def test_checks_new_files_but_not_ignored_or_deleted_ones(self):
        self.git("init", "-q")
        write(os.path.join(self.root, ".gitignore"), "/src/generated/\n")
        write(os.path.join(self.root, "src/core/Tracked.cpp"), GOOD_CPP)
        write(os.path.join(self.root, "src/core/Gone.cpp"), GOOD_CPP)
        self.git("add", "src")
        os.remove(os.path.join(self.root, "src/core/Gone.cpp"))
        write(os.path.join(self.root, "src/generated/moc.cpp"), BAD_CPP)
        write(os.path.join(self.root, "tests/core/New.h"), GOOD_CPP)
        r = run([self.tool], self.root)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("all 2 files", r.stdout)

        write(os.path.join(self.root, "tests/core/New.h"), BAD_CPP)
        r = run([self.tool], self.root)
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertIn("tests/core/New.h", r.stderr)
        self.assertIn("1 of 2 files differ", r.stderr)


if __name__ == "__main__":
    unittest.main()
