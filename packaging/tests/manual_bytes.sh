#!/bin/sh
# No manual page holds a control byte but newline and tab: a form feed or an escape that an
# editor or a script let in shows as garbage in man, and groff does not always say so.
#   manual_bytes.sh MAN_DIR
set -u
man_dir=$1
status=0
pages=0
for page in "$man_dir"/*.[0-9]; do
    [ -f "$page" ] || continue
    pages=$((pages + 1))
    count=$(LC_ALL=C tr -d '\011\012\040-\176\200-\377' <"$page" | wc -c)
    [ "$count" -eq 0 ] && continue
    status=1
    # The lines of every control byte but NUL, which a pattern cannot hold (the count has it).
    lines=$(LC_ALL=C grep -an "$(printf '[\001-\010\013-\037\177]')" "$page" | cut -d: -f1 | paste -sd' ')
    echo "$page: $count control bytes (lines ${lines:-unknown})"
done
[ $pages -gt 0 ] || { echo "no manual pages in $man_dir"; exit 1; }
[ $status -eq 0 ] && echo "$pages pages, no control bytes"
exit $status
