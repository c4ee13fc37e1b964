#!/bin/bash
# Fails when a CTest line would run past LIMIT characters (default 100) at the default width.
# CTest pads every name to the longest one: "NNN/NNN Test #NNN: NAME ....   Passed    0.02 sec"
# takes 3 d + 35 characters besides the longest name, d being the digits of the test count.
# Usage: check_test_names.sh BUILD_DIR [LIMIT]
build=${1:?usage: check_test_names.sh BUILD_DIR [LIMIT]}
limit=${2:-100}
names=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
total=$(grep -c . <<<"$names")
if [ "$total" -eq 0 ]; then
    echo "no tests listed in $build"
    exit 1
fi
longest_allowed=$((limit - 3 * ${#total} - 35))
long=$(awk -v most="$longest_allowed" 'length($0) > most { print "  " length($0) "  " $0 }' <<<"$names")
if [ -n "$long" ]; then
    echo "test names longer than $longest_allowed characters (CTest lines over $limit with $total tests):"
    echo "$long"
    echo "Shorten them; parameterised suites: NO_PRETTY_VALUES in gtest_discover_tests and short"
    echo "parameter names from a name generator."
    exit 1
fi
echo "all $total test names within $longest_allowed characters"
