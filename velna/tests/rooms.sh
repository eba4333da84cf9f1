#!/bin/sh
# Each room of velnad includes only itself and the rooms beneath it (velna/CMakeLists.txt tells
# the order): a lower room that reached up would tie the link together again. Tests and fuzz
# targets of a room are not rooms and may use anything.
set -u
root=${1:?velna source folder}
status=0

allowed() {
    case $1 in
    base | spool | tool) echo "" ;;
    peer) echo "base" ;;
    security) echo "base peer" ;;
    node) echo "base peer security spool" ;;
    print) echo "base peer security spool node" ;;
    check) echo "base peer security spool node print" ;;
    operator) echo "base peer security spool node print check" ;;
    *) echo "?" ;;
    esac
}

for dir in "$root"/*/; do
    room=$(basename "$dir")
    [ "$room" = testing ] || [ "$room" = tests ] || [ "$room" = fuzz ] && continue
    ok=$(allowed "$room")
    if [ "$ok" = "?" ]; then
        echo "velna/$room: a folder that is no room; name it in tests/rooms.sh and velna/CMakeLists.txt"
        status=1
        continue
    fi
    for file in "$dir"*.cpp "$dir"*.h; do
        [ -e "$file" ] || continue
        for used in $(sed -n 's|^#include "velna/\([^"]*\)".*|\1|p' "$file"); do
            case $used in
            */*) target=${used%%/*} ;;
            *) target=. ;;  # a file of the node itself, the top
            esac
            [ "$target" = "$room" ] && continue
            case " $ok " in
            *" $target "*) continue ;;
            esac
            echo "velna/$room/$(basename "$file") includes velna/$used: $target is not beneath $room"
            status=1
        done
    done
done
[ "$status" = 0 ] && echo "every room includes only the rooms beneath it"
exit $status
