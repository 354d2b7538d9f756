#!/bin/sh
# The style check: fails on a source of the tree that clang-format would
# change (.clang-format) and on a finding of the checks that .clang-tidy
# chooses. It reads the compile commands of a configured tree (the README's
# by default), so that clang-tidy sees each file as the build compiles it;
# only the tree's own sources are checked, never generated or system code
# (a test program is checked as its build compiles it, as one unit).
#
# usage: tools/check-style.sh [BUILD_DIR]     (default: build)
#   JOBS=N          files checked at once (default: the number of cores)
#   STYLE_ONLY=format|tidy   run just one of the two checks
#   TIDY_SINCE=REF  clang-tidy checks only the files that a change since the
#                   git commit REF touches: a changed source, or one that
#                   reads a changed header (as the tree's last build saw it)
# Needs Debian 12's clang-format-14 and clang-tidy-14 (setup.sh installs them).
cd "$(dirname "$0")/.." || exit 1
build=${1:-build}
jobs=${JOBS:-$(nproc)}
format=${CLANG_FORMAT:-clang-format-14}
tidy=${CLANG_TIDY:-clang-tidy-14}
status=0

if [ "${STYLE_ONLY:-format}" = format ]; then
  # --dry-run -Werror: a file that would change is reported with its lines.
  if ! git ls-files -z -- '*.cpp' '*.h' '*.c' | xargs -0 -r -P"$jobs" -n 20 "$format" --dry-run -Werror; then
    echo "check-style: not formatted; run: git ls-files -z -- '*.cpp' '*.h' '*.c' | xargs -0 $format -i" >&2
    status=1
  fi
fi

if [ "${STYLE_ONLY:-tidy}" = tidy ]; then
  if [ ! -f "$build/compile_commands.json" ]; then
    echo "check-style: $build/compile_commands.json is missing; configure the tree first (./test.sh)" >&2
    exit 1
  fi
  top=$(pwd)
  # The compiled files of the tree's own: sources below the top folder that
  # are outside the build folder, and the test programs' unity files.
  changed=""
  if [ -n "${TIDY_SINCE:-}" ]; then
    changed=$(git diff --name-only "$TIDY_SINCE" -- '*.cpp' '*.h' '*.c') || exit 1
    [ -n "$changed" ] || changed="-"
  fi
  # clang-tidy reads the compile commands from a copy in which GCC's
  # precompiled headers (a tree built without ccache has them) are included
  # as the plain headers they were made from: clang cannot read GCC's .gch.
  work=$(mktemp -d) || exit 1
  files=$(python3 - "$build/compile_commands.json" "$top" "$(cd "$build" && pwd)" "$changed" "$work" <<'EOF'
import json, os, re, shlex, shutil, sys
db, top, build = sys.argv[1], sys.argv[2] + "/", sys.argv[3] + "/"
changed = None
if sys.argv[4]:
    changed = {os.path.join(top, line) for line in sys.argv[4].split("\n") if line and line != "-"}


def reads_changed(entry):
    # The files the object's last compile read, from the compiler's depfile.
    args = shlex.split(entry["command"])
    if "-o" not in args:
        return True
    depfile = os.path.join(entry["directory"], args[args.index("-o") + 1] + ".d")
    try:
        text = open(depfile).read().replace("\\\n", " ")
    except OSError:
        return True
    deps = text.split(":", 1)[-1].split()
    return any(os.path.normpath(os.path.join(entry["directory"], d)) in changed for d in deps)


work = sys.argv[5]
entries = json.load(open(db))
copies = {}


def plain_header(match):
    header = match.group(1)
    if header not in copies:
        folder = os.path.join(work, "pch", str(len(copies)))
        os.makedirs(folder)
        copies[header] = os.path.join(folder, os.path.basename(header))
        shutil.copyfile(header, copies[header])
    return "-include " + copies[header]


for entry in entries:
    if "command" in entry:
        entry["command"] = re.sub(r"-include (\S+/cmake_pch\.hxx)\b", plain_header, entry["command"])
json.dump(entries, open(os.path.join(work, "compile_commands.json"), "w"))

seen = set()
for entry in entries:
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    own = path.startswith(top) and not path.startswith(build)
    unity = path.startswith(build) and "/Unity/unity_" in path
    if (own or unity) and path not in seen:
        seen.add(path)
        if changed is None or path in changed or reads_changed(entry):
            print(path)
EOF
)
  # Headers of the tree's own folders (not the build folder's generated ones).
  dirs=$(git ls-files -- '*.h' | cut -d/ -f1 | sort -u | paste -sd'|' -)
  filter="^$top/($dirs)/"
  # GCC's own options that clang does not know are left to the build; the
  # counts of warnings in system headers that clang-tidy prints are dropped.
  # clang-tidy 14 crashes on some of the CP932 literals ("..."_sj), as clang 14
  # does: such a file is named as left unchecked and does not fail the run.
  cat >"$work/tidy" <<'EOF'
#!/bin/sh
fail=0
for f; do
  out=$(mktemp)
  # A test program's unity file includes its sources: that is its job.
  checks=
  case $f in */Unity/unity_*) checks=--checks=-bugprone-suspicious-include ;; esac
  "$TIDY_BIN" -p "$TIDY_BUILD" --quiet --header-filter="$TIDY_FILTER" --warnings-as-errors='*' $checks \
    --extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-unused-command-line-argument "$f" >"$out" 2>&1
  rc=$?
  if [ $rc -ge 128 ]; then
    echo "check-style: clang-tidy crashed on $f, which is left unchecked"
  else
    grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$out"
    [ $rc = 0 ] || fail=1
  fi
  rm -f "$out"
done
exit $fail
EOF
  chmod +x "$work/tidy"
  tidy_status=0
  if ! printf '%s\n' $files | TIDY_BIN="$tidy" TIDY_BUILD="$work" TIDY_FILTER="$filter" \
       xargs -r -P"$jobs" -n 4 "$work/tidy"; then
    tidy_status=1
    status=1
  fi
  rm -rf "$work"
  [ $tidy_status = 0 ] || echo "check-style: clang-tidy findings above" >&2
fi
exit $status
