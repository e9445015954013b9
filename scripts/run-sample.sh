#!/usr/bin/env bash
# Runs the three tools on the bundled sample program, one after the other,
# and shows what each made of it.
set -euo pipefail
build=${1:-build}
out=${2:-out}
mkdir -p "$out"
sample=examples/sample.bas

step() {
  echo
  echo "== $*"
  "$@"
  # Give a moment to look at the status screen before the next one.
  if [ -t 1 ]; then sleep 1; fi
}

step "$build/plain/kv-plain" "$sample" "$out/plain.bas" /C/R/T
step "$build/tally/kv-tally" "$out/plain.bas" "$out/tally.bas"
step "$build/short/kv-short" "$out/tally.bas" "$out/short.bas" "$out/short.txt"

echo
echo "== Results in $out/:"
wc -l "$sample" "$out"/plain.bas "$out"/tally.bas "$out"/short.bas "$out"/short.txt
echo
echo "== First lines of $out/short.bas (un-numbered, numbered again, renamed):"
head -n 15 "$out/short.bas" | tr -d '\r\032'
