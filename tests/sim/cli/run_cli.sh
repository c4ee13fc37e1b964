#!/bin/sh
# Runs a command and prints its output, then its exit status as "exit N", so that one CTest
# pattern checks both. Exits 77 (skipped) when the file named by SKIP_WITHOUT is missing.
if [ -n "$SKIP_WITHOUT" ] && [ ! -e "$SKIP_WITHOUT" ]; then
    echo "skipped: no $SKIP_WITHOUT"
    exit 77
fi
"$@" 2>&1
echo "exit $?"
