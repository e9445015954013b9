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
check "kv-xref prog.bas --" "--json --quiet --to="
check "kv-xref -" "--json --quiet --to= -q"
check "kv-xref --json pl" "plain.bas"

# The switches, before any "--" and in every form.
check "kv-tally --c" "--check"
check "kv-renum --" "--backup= --check --in-place --quiet --to="
check "kv-plain prog.bas -" "--backup= --check --in-place --quiet --to= -q"
check "kv-short --check -- -" ""
# A directory behind --to=, whether bash cut the word at "=" or not.
check "kv-plain --to=p" "--to=progs/"
check "kv-plain --to=" "--to=progs/"
check "kv-plain --to = p" "progs/"
check "kv-plain --to = " "progs/"
check "kv-plain --to =" "progs/"
# -q moves no field along.
check "kv-plain -q prog.bas plain.bas /C" "/C /C/I /C/L /C/R /C/T"
check "kv-renum --quiet prog.bas plain.bas " ""
check "kv-short prog.bas -q plain.bas no" "notes.txt"
# The forms over many files: files, kv-plain's option field before them.
check "kv-plain --to=progs /C" "/C /C/I /C/L /C/R /C/T"
check "kv-plain --to = progs /C/T /" "/C /I /L /R"
check "kv-plain --in-place /C pl" "plain.bas"
check "kv-plain --check prog.bas pl" "plain.bas"
check "kv-tally --in-place --backup=.old prog.bas pl" "plain.bas"
check "kv-short --to=progs prog.bas plain.bas no" "notes.txt"
check "kv-renum --check 100,,5 pr" "prog.bas progs"
check "kv-plain --check -- /C" ""
check "kv-list --to=progs /" "/B"
check "kv-list --to=progs /B pr" "prog.bas progs"
check "kv-xref --to=progs --json pr" "prog.bas progs"

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
