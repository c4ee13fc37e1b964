#!/bin/bash
# Fails when a CTest line would run past LIMIT characters (default 100) at the default width.
# CTest pads every name to the longest one: "N/N Test #N: NAME ....   Passed    0.02 sec" takes
# 3 d + 35 characters besides the longest name, d being the digits of the test count N. So the
# longest name allowed follows from the test count: 56 from 100 tests, 53 from 1,000, 50 from
# 10,000; a name that fits today can fail when tests added elsewhere give the count a digit.
# Usage: check_test_names.sh BUILD_DIR [LIMIT]
build=${1:?usage: check_test_names.sh BUILD_DIR [LIMIT]}
limit=${2:-100}
names=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
total=$(grep -c . <<<"$names")
if [ "$total" -eq 0 ]; then
    echo "no tests listed in $build"
    exit 1
fi
digits=${#total}
longest_allowed=$((limit - 3 * digits - 35))
reason="$total tests: $digits digits, so CTest's line takes 3 x $digits + 35 = $((3 * digits + 35))"
reason+=" characters besides the name, leaving $longest_allowed of $limit"
long=$(awk -v most="$longest_allowed" 'length($0) > most { print "  " length($0) "  " $0 }' <<<"$names")
if [ -n "$long" ]; then
    echo "test names longer than $longest_allowed characters; the limit follows from the test count"
    echo "($reason; each further digit takes 3 more):"
    echo "$long"
    echo "Shorten them; parameterised suites: NO_PRETTY_VALUES in gtest_discover_tests and short"
    echo "parameter names from a name generator."
    exit 1
fi
echo "all $total test names within $longest_allowed characters ($reason)"
