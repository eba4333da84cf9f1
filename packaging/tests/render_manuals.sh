#!/bin/sh
# Each manual page renders with man -l, and groff finds nothing to warn about; each has its
# EXIT STATUS and a full date (YYYY-MM-DD) in its header.
set -u
man_dir=$1
command -v man >/dev/null 2>&1 || { echo "SKIPPED: man is not installed"; exit 77; }
status=0
for page in "$man_dir"/*.[18]; do
    out=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
    text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null)
    name=$(basename "$page" | sed 's/\.[18]$//' | tr a-z A-Z)
    if [ -n "$out" ]; then echo "$page: $out"; status=1; fi
    case "$text" in
        *NAME*"SYNOPSIS"*"DESCRIPTION"*"EXIT STATUS"*) ;;
        *) echo "$page: no NAME, SYNOPSIS, DESCRIPTION and EXIT STATUS"; status=1 ;;
    esac
    grep -q '^\.TH [A-Z]* [18] "[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]" ' "$page" || { echo "$page: the date is no full date"; status=1; }
    echo "$text" | head -1 | grep -q "^$name(" || { echo "$page: the header is not $name"; status=1; }
done
[ $status -eq 0 ] && echo "all pages render"
exit $status
