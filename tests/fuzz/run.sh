#!/usr/bin/env bash
# Runs each libFuzzer target for a while on a copy of its seed corpus inside the build folder, so
# that the inputs it finds never land in the source tree. Prints each target's executions; fails
# when a target finds a fault, keeping the input in <build>/fuzz/artifacts/ with its report.
# Usage: tests/fuzz/run.sh <fuzz-build-dir> [seconds per target, default 60]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
seconds="${2:-60}"
work="$build/fuzz"
targets=(settings cli)

rm -rf "$work"
mkdir -p "$work/artifacts"
declare -A pid
for t in "${targets[@]}"; do
  mkdir -p "$work/corpus/$t"
  cp "$here/corpus/$t/"* "$work/corpus/$t/"
  # -timeout bounds one input; timeout(1) bounds the whole run, should libFuzzer itself hang.
  timeout -k 10 $((seconds + 120)) "$build/bin/${t}_fuzz" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -dict="$here/$t.dict" -artifact_prefix="$work/artifacts/$t-" "$work/corpus/$t" \
    >"$work/$t.log" 2>&1 &
  pid[$t]=$!
done

failed=()
for t in "${targets[@]}"; do
  rc=0
  wait "${pid[$t]}" || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log")
  added=$(sed -n 's/^stat::new_units_added: *//p' "$work/$t.log")
  echo "${t}_fuzz: ${runs:-?} executions in ${seconds} s, ${added:-?} new inputs, exit status $rc"
  if [ "$rc" -ne 0 ]; then
    failed+=("${t}_fuzz")
    echo "---- ${t}_fuzz report (full log: $work/$t.log) ----"
    grep -v '^#[0-9]' "$work/$t.log" | tail -n 40
    ls "$work/artifacts/$t-"* 2>/dev/null || true
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "FUZZING FAILED: ${failed[*]}" >&2
  exit 1
fi
