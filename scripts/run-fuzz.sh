#!/bin/bash
# Runs every fuzz target of a fuzz build side by side for SECONDS each, on
# a corpus of its own under the build directory that starts from the
# suite's BASIC programs, and tells for each the executions, the seconds
# and the corpus size.  Fails when a target breaks a promise or crashes;
# the input that did it is left in the build directory's crashes/.
#   scripts/run-fuzz.sh BUILD_DIR SECONDS
set -u
build=${1:?usage: run-fuzz.sh BUILD_DIR SECONDS}
seconds=${2:?usage: run-fuzz.sh BUILD_DIR SECONDS}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
targets=$(cd "$build/fuzz" && ls -- *_fuzz)

# The seeds of a target: the suite's programs (for kv-renum behind a
# numbering field of their own; for kv-list as text and saved tokenized by
# the interpreter) and the small inputs of fuzz/seeds/.
seed_target() {
  local target=$1 corpus=$2 program field=0
  case $target in
    plain_options_fuzz) cp "$source_dir"/fuzz/seeds/options/* "$corpus"/ ;;
    renum_fuzz)
      for program in "$source_dir"/tests/programs/*.bas \
                     "$source_dir"/examples/*.bas; do
        field=$((field + 1))
        { printf '%d,%s,%d\n' $((field * 100)) \
            "$( ((field % 2)) && echo 20)" $((field % 7 + 1))
          cat "$program"; } >"$corpus/$(basename "$program")"
      done
      cp "$source_dir"/fuzz/seeds/renum/* "$corpus"/ ;;
    list_fuzz) cp "$source_dir"/fuzz/seeds/tokenized/* \
          "$source_dir"/tests/programs/*.bas "$corpus"/ ;;
    *) cp "$source_dir"/tests/programs/*.bas "$source_dir"/examples/*.bas \
          "$source_dir"/fuzz/seeds/programs/* "$corpus"/ ;;
  esac
}

mkdir -p "$build/fuzz-logs" "$build/crashes"
pids=()
for target in $targets; do
  corpus="$build/fuzz-corpus/$target"
  if [ ! -d "$corpus" ]; then
    mkdir -p "$corpus"
    seed_target "$target" "$corpus"
  fi
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
    -max_len=4096 -dict="$source_dir/fuzz/basic.dict" -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$target-" "$corpus" \
    >"$build/fuzz-logs/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
set -- $targets
for pid in "${pids[@]}"; do
  target=$1
  shift
  if ! wait "$pid"; then
    failed=1
    echo "$target: FAILED, see $build/fuzz-logs/$target.log"
    grep -a -A3 'BROKEN PROMISE\|ERROR: \|runtime error' \
      "$build/fuzz-logs/$target.log" | head -20
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' \
    "$build/fuzz-logs/$target.log")
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' \
    "$build/fuzz-logs/$target.log")
  corpus=$(sed -n 's/.*DONE .* corp: \([0-9]*\)\/.*/\1/p' \
    "$build/fuzz-logs/$target.log")
  echo "$target: $runs executions in $took s, corpus $corpus inputs"
done
exit $failed
