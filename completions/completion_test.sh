#!/usr/bin/env bash
# Completes command lines with the installed completion script, as bash
# would on Tab, and compares the words offered.
# Usage: completion_test.sh COMPLETION-SCRIPT
set -uo pipefail
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch prog.bas plain.bas notes.txt
mkdir progs

# shellcheck source=kv-basic-tools
source "$script"

checks=0 failures=0
# check "COMMAND LINE UP TO THE CURSOR" "EXPECTED WORDS"
check() {
  local line=$1 expected=$2
  checks=$((checks + 1))
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  local function
  function=$(complete -p "${COMP_WORDS[0]}" 2>/dev/null | sed -n 's/.*-F \([^ ]*\).*/\1/p')
  if [[ -z $function ]]; then
    echo "FAIL: no completion for ${COMP_WORDS[0]}"
    failures=$((failures + 1))
    return
  fi
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  got=${got% }
  if [[ $got != "$expected" ]]; then
    echo "FAIL: '$line' offered '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

# File names for the input and output of every program.
check "kv-plain pr" "prog.bas progs"
check "kv-tally prog.bas p" "plain.bas prog.bas progs"
check "kv-short n" "notes.txt"
check "kv-tally prog.bas plain.bas " ""
check "kv-renum prog.bas pl" "plain.bas"
# kv-renum's third field is a number field.
check "kv-renum prog.bas plain.bas " ""
# kv-short's third field is the report file.
check "kv-short prog.bas plain.bas no" "notes.txt"
check "kv-short prog.bas plain.bas notes.txt " ""
# kv-plain's third field is the option field, one letter at a time.
check "kv-plain prog.bas plain.bas " "/C /I /L /R"
check "kv-plain prog.bas plain.bas /" "/C /I /L /R"
check "kv-plain prog.bas plain.bas /C" "/C /C/I /C/L /C/R /C/T"
check "kv-plain prog.bas plain.bas /C/" "/C/I /C/L /C/R /C/T"
check "kv-plain prog.bas plain.bas /C/T" "/C/T /C/T/L /C/T/R"
check "kv-plain prog.bas plain.bas /c/i" "/c/i /c/i/L /c/i/R"
check "kv-plain prog.bas plain.bas /I/L/C/R/" ""
check "kv-plain prog.bas plain.bas /X" ""
check "kv-plain prog.bas plain.bas /C " ""
# kv-list's third field is its one option, in either letter case.
check "kv-list pr" "prog.bas progs"
check "kv-list prog.bas p" "plain.bas prog.bas progs"
check "kv-list prog.bas plain.bas " "/B"
check "kv-list prog.bas plain.bas /b" "/B"
check "kv-list prog.bas plain.bas /X" ""
check "kv-list prog.bas plain.bas /B " ""

# kv-xref: file names, and its switches wherever they stand.
check "kv-xref pr" "prog.bas progs"
check "kv-xref prog.bas n" "notes.txt"
check "kv-xref prog.bas --" "--json --quiet"
check "kv-xref -" "--json --quiet -q"
check "kv-xref --json pl" "plain.bas"

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
