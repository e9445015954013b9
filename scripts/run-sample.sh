#!/usr/bin/env bash
# Runs the tools on the bundled sample program, one after the other, and
# shows what each made of it: kv-plain, kv-tally and kv-short in a row,
# kv-renum numbering kv-plain's output anew, and kv-xref's cross reference
# of the sample.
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
step "$build/renum/kv-renum" "$out/plain.bas" "$out/renum.bas" 1000,,10
step "$build/xref/kv-xref" "$sample" "$out/xref.txt"
step "$build/xref/kv-xref" "$sample" "$out/xref.json" --json

echo
echo "== Results in $out/:"
wc -l "$sample" "$out"/plain.bas "$out"/tally.bas "$out"/short.bas "$out"/short.txt \
  "$out"/renum.bas "$out"/xref.txt "$out"/xref.json
echo
echo "== First lines of $out/short.bas (un-numbered, numbered again, renamed):"
head -n 15 "$out/short.bas" | tr -d '\r\032'
echo
echo "== First lines of $out/renum.bas (kv-plain's output numbered from 1000 in tens):"
head -n 15 "$out/renum.bas" | tr -d '\r\032'
echo
echo "== What looks wrong in $sample, from $out/xref.txt:"
sed -n '/^What looks wrong:/,/^\*\*/p' "$out/xref.txt" | tr -d '\r\032' | sed '$d'

# The promise: the rewritten program still runs as the original does.
if command -v pcbasic >/dev/null 2>&1; then
  run_basic() {
    local dir
    dir=$(mktemp -d)
    cp "$1" "$dir/PROG.BAS"
    (cd "$dir" && HOME="$dir" pcbasic PROG.BAS -n -q -o=STDOUT: \
      < "$OLDPWD/examples/sample.answers")
    rm -rf "$dir"
  }
  echo
  for result in short.bas renum.bas; do
    if cmp -s <(run_basic "$sample") <(run_basic "$out/$result"); then
      echo "== Under PC-BASIC, $out/$result prints exactly what $sample prints."
    else
      echo "== Under PC-BASIC, $out/$result prints something else than $sample!"
      exit 1
    fi
  done
fi
