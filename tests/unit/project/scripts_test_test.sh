#!/usr/bin/env bash
# scripts/test in a scratch copy of the repository, with cmake and ctest replaced by scripts that
# print what ninja and CTest print: --help says what it does and builds nothing; the build and the
# tests show progress and name their logs; no passing test's line is repeated in the summary,
# whatever the width of its count; failures are shown and counted.
#   scripts_test_test.sh PATH-TO-scripts/test
set -uo pipefail
script=${1:?the path of scripts/test}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/repo/scripts" "$tmp/bin"
cp "$script" "$tmp/repo/scripts/test"
printf '#!/bin/sh\nexit 0\n' >"$tmp/repo/scripts/setup-deps"
chmod +x "$tmp/repo/scripts/setup-deps" "$tmp/repo/scripts/test"

# cmake: configuring succeeds; --build prints 40 ninja steps.
cat >"$tmp/bin/cmake" <<'EOF'
#!/bin/sh
echo "cmake $*" >>"$FAKE_CALLS"
if [ "$1" = "--build" ]; then
  i=1; while [ $i -le 40 ]; do echo "[$i/40] Building CXX object unit$i.o"; i=$((i + 1)); done
  exit 0
fi
while [ $# -gt 0 ]; do [ "$1" = -B ] && mkdir -p "$2"; shift; done
exit 0
EOF
# ctest: 120 tests, the one numbered 107 fails (with its output), as CTest prints them.
cat >"$tmp/bin/ctest" <<'EOF'
#!/bin/sh
echo "ctest $*" >>"$FAKE_CALLS"
echo "Test project $(pwd)"
i=1
while [ $i -le 120 ]; do
  if [ $i -eq 107 ]; then
    printf '%3d/120 Test #%d: suite.Broken ....................***Failed    0.02 sec\n' $i $i
    echo "broken: expected 1, got 2"
  else
    printf '%3d/120 Test #%d: suite.Case%d ....................   Passed    0.01 sec\n' $i $i $i
  fi
  i=$((i + 1))
done
echo
echo "99% tests passed, 1 tests failed out of 120"
exit 8
EOF
chmod +x "$tmp/bin/cmake" "$tmp/bin/ctest"
export PATH="$tmp/bin:$PATH" FAKE_CALLS="$tmp/calls" ZR_JOBS=2
fail=0
check() { # check DESCRIPTION COMMAND...
  if ! "${@:2}"; then echo "FAIL: $1"; fail=1; fi
}

# --help: the description, status 0, nothing built.
: >"$tmp/calls"
help=$(timeout 20 "$tmp/repo/scripts/test" --help)
check "--help exits 0" test $? -eq 0
check "--help says what it does" grep -q 'build/asan' <<<"$help"
check "--help names the logs" grep -q 'build/TREE.build.log' <<<"$help"
check "--help builds nothing" test ! -s "$tmp/calls"
timeout 20 "$tmp/repo/scripts/test" --bogus >/dev/null 2>&1
check "an unknown argument is a usage error" test $? -eq 2
check "an unknown argument builds nothing" test ! -s "$tmp/calls"

# A whole run.
out=$(timeout 60 "$tmp/repo/scripts/test" 2>&1)
rc=$?
check "a failed test fails the run" test $rc -ne 0
check "the build log is named" grep -qF '=== build main (log: build/main.build.log)' <<<"$out"
check "the test log is named" grep -qF '=== test asan (log: build/asan.ctest.log)' <<<"$out"
check "the build shows progress" grep -qx '  build main 20/40' <<<"$out"
check "the tests show progress" grep -qx '  test main 60/120' <<<"$out"
check "the build's output is in its log" grep -q '^\[40/40\]' "$tmp/repo/build/main.build.log"
check "the failed test is shown with its output" grep -q 'broken: expected 1, got 2' <<<"$out"
check "the failed test is shown as it happens" grep -q '^    107/120 Test #107: suite.Broken' <<<"$out"
if grep -E 'Test +#[0-9]+: .*Passed' <<<"$out" >/dev/null; then
  echo "FAIL: passing lines are repeated:"; grep -E 'Test +#[0-9]+: .*Passed' <<<"$out" | head -n 3; fail=1
fi
check "the totals of the three trees" grep -qx '357 passed, 3 failed' <<<"$out"

# A build that fails: its errors, where its log is, and a failure in the totals.
cat >"$tmp/bin/cmake" <<'EOF'
#!/bin/sh
if [ "$1" = "--build" ]; then echo "[1/2] Building CXX object a.o"; echo "a.cpp:1:1: error: boom"; exit 1; fi
while [ $# -gt 0 ]; do [ "$1" = -B ] && mkdir -p "$2"; shift; done
exit 0
EOF
broken=$(timeout 60 "$tmp/repo/scripts/test" 2>&1)
check "a failed build fails the run" test $? -ne 0
check "a failed build shows its error" grep -q 'a.cpp:1:1: error: boom' <<<"$broken"
check "a failed build names its log" grep -qF 'build of main failed: see build/main.build.log' <<<"$broken"
check "a failed build counts as a failure" grep -qx '0 passed, 1 failed' <<<"$broken"

[ $fail -eq 0 ] || { echo "--- output of scripts/test:"; echo "$out"; echo "$broken"; }
exit $fail
