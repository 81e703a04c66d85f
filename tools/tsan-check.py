#!/usr/bin/env python3
"""Runs one test of a ThreadSanitizer build and fails it on any report that is not
wholly inside the libraries named in tests/tsan.supp, and on any other word of the
sanitizer (a child that died after a fork, an internal failure).

usage: tsan-check.py SUPPRESSIONS BUILD_DIR SOURCE_DIR NAME -- COMMAND [ARG...]

Why not TSAN_OPTIONS=suppressions=: a `race:libQt6Core.so` there suppresses a report
when ANY frame of ANY of its stacks lies in that library, and every stack of the main
thread passes through Qt's event loop, so it would hide our own races too. And
`called_from_lib:` does not judge reports at all: the sanitizer stops watching what
that library's calls into it do (memcpy, free, locks), so a race between our code and
such a call is never reported. Neither can say "wholly inside", so the reports are
written to files (log_path) and judged here.

A report is the libraries' own when each stack it is about (the accesses, the locks;
not where the memory was allocated or who started a thread) was made by code of a
listed library -- its first frame past the sanitizer's own is in one -- and at least
one of them has no frame outside the listed libraries: a thread of Qt or GLib, doing
their own work. Qt's QMutex and GLib's GMutex are futexes the sanitizer cannot see
(those libraries are not built with it here), so a worker of Qt's thread pool that
frees what the main thread allocated inside Qt looks like a race. A report with a
first frame of our code, or with our code on both sides, always fails, and so does
one that the rule cannot read (a stack that could not be restored).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

FRAME = re.compile(r"^\s+#\d+ (?P<where>.*) \((?P<module>[^()]+)\+0x[0-9a-f]+\)$")
UNREADABLE_FRAME = re.compile(r"^\s+#\d+ ")
SEPARATOR = "=================="
# Stacks that say where something came from, not what raced.
CONTEXT = re.compile(r"^  (Location is|Mutex M\d+ .*created at|Thread T\d+ .*created by)")
SUMMARY_LINE = re.compile(r"^ThreadSanitizer: reported \d+ warnings$")


def read_libraries(path):
    libraries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                libraries.append(line)
    return libraries


def our_modules(build_dir):
    """The file names of what this build made: its programs, tests and modules."""
    names = set()
    for folder, subfolders, files in os.walk(build_dir):
        subfolders[:] = [d for d in subfolders if not d.endswith("_autogen") and d != "CMakeFiles"]
        for name in files:
            path = os.path.join(folder, name)
            if os.access(path, os.X_OK) or name.endswith(".so"):
                names.add(name)
    return names


class Judge:
    def __init__(self, libraries, modules, source_dir):
        self.libraries = libraries
        self.modules = modules
        self.source_dir = os.path.realpath(source_dir) + os.sep

    def kind(self, frame):
        """'runtime', 'listed', 'ours' or 'other' for one frame line."""
        match = FRAME.match(frame)
        if not match:
            return "other"
        module = os.path.basename(match.group("module"))
        file = match.group("where").rsplit(" ", 1)[-1]
        if module.startswith("libtsan.so"):
            return "runtime"
        path = file.split(":", 1)[0]
        if module in self.modules or (path.startswith("/") and os.path.realpath(path).startswith(self.source_dir)):
            return "ours"
        if any(module == lib or module.startswith(lib + ".") for lib in self.libraries):
            return "listed"
        return "other"

    def libraries_own(self, report):
        """Whether a report (its lines) lies wholly inside the listed libraries."""
        stacks = []  # (header, [frame kinds])
        for line in report:
            if UNREADABLE_FRAME.match(line) and stacks:
                stacks[-1][1].append(self.kind(line))
            elif line.startswith("WARNING: ") or (line.startswith("  ") and not line.startswith("    ")):
                stacks.append((line, []))
            elif line.strip() and "failed to restore the stack" in line:
                return False
        leak = bool(report) and "thread leak" in report[0]
        subjects = [kinds for header, kinds in stacks if kinds and (leak or not CONTEXT.match(header))]
        if not subjects:
            return False
        made_by_library = all(
            next((k for k in kinds if k != "runtime"), "none") == "listed" for kinds in subjects
        )
        library_thread = any(all(k in ("runtime", "listed") for k in kinds) for kinds in subjects)
        return made_by_library and library_thread


def split_log(text):
    """The reports of one log file, and its lines outside any report."""
    reports, outside, current = [], [], None
    for line in text.splitlines():
        if line == SEPARATOR:
            if current is None:
                current = []
            else:
                reports.append(current)
                current = None
        elif current is not None:
            current.append(line)
        elif line.strip() and not SUMMARY_LINE.match(line):
            outside.append(line)
    if current:
        reports.append(current)
    return reports, outside


def main(argv):
    if len(argv) < 7 or argv[5] != "--":
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    suppressions, build_dir, source_dir, name = argv[1:5]
    command = argv[6:]
    # A folder for this run alone (the same test may run twice at once), kept only
    # when the test fails.
    os.makedirs(os.path.join(build_dir, "tsan-logs"), exist_ok=True)
    log_dir = tempfile.mkdtemp(prefix=name + ".", dir=os.path.join(build_dir, "tsan-logs"))

    # Every report is written down and the run goes on (halt_on_error would stop
    # at the first, even one of the libraries'); the test's own exit status stands,
    # and the reports are judged here instead of by the sanitizer's exit code.
    options = os.environ.get("TSAN_OPTIONS", "")
    # The longest history, so that the earlier access of a race still has its stack
    # (without it, the Qt thread pool's reports lose theirs and cannot be judged).
    ours = (
        f"log_path={os.path.join(log_dir, name)}:halt_on_error=0:exitcode=0:"
        "second_deadlock_stack=1:history_size=7"
    )
    env = dict(os.environ, TSAN_OPTIONS=f"{options}:{ours}" if options else ours)
    status = subprocess.call(command, env=env)

    judge = Judge(read_libraries(suppressions), our_modules(build_dir), source_dir)
    left, failing = {}, 0
    for log in sorted(os.listdir(log_dir)):
        with open(os.path.join(log_dir, log), encoding="utf-8", errors="replace") as f:
            reports, outside = split_log(f.read())
        for report in reports:
            if judge.libraries_own(report):
                summary = next((l for l in report if l.startswith("SUMMARY:")), "SUMMARY: ?")
                left[summary] = left.get(summary, 0) + 1
            else:
                failing += 1
                print(f"{SEPARATOR} {log}\n" + "\n".join(report) + f"\n{SEPARATOR}")
        if outside:
            failing += 1
            print(f"ThreadSanitizer said, in {log}:\n" + "\n".join(outside))
    for summary, count in sorted(left.items()):
        print(f"tsan: left to the libraries ({count}x): {summary}")
    if failing:
        print(f"tsan: {failing} report(s) not wholly inside {os.path.basename(suppressions)}'s libraries")
        print(f"tsan: the logs are in {log_dir}")
        return status or 1
    shutil.rmtree(log_dir)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
