# The shell benchmarks' side of bench/support/verdict.h; source it, then
#     bench_verdict $((growth <= 256)) "flash growth"
# prints "ok" (first argument 1) or "MISSED" (0) and records it as verdict.h does.
bench_verdict() {
  local word=MISSED
  [ "$1" = 1 ] && word=ok
  [ -n "${GPS_BENCH_VERDICTS:-}" ] && printf '%s\t%s\n' "$word" "$2" >>"$GPS_BENCH_VERDICTS"
  echo "$word"
}

# A measured figure against its goal: bench_below VALUE GOAL "figure" (VALUE < GOAL),
# bench_at_most (<=), bench_at_least (>=). A value that is not a number (a script that failed
# and measured nothing) misses its goal.
bench_compare() {
  bench_verdict "$(awk -v v="$1" -v g="$2" -v op="$4" 'BEGIN {
    if (v !~ /^-?[0-9]+(\.[0-9]+)?$/) { print 0; exit }
    print (op == "<" ? v < g : op == "<=" ? v <= g : v >= g) ? 1 : 0 }')" "$3"
}
bench_below() { bench_compare "$1" "$2" "$3" "<"; }
bench_at_most() { bench_compare "$1" "$2" "$3" "<="; }
bench_at_least() { bench_compare "$1" "$2" "$3" ">="; }

# The verdict on a script the benchmark ran, by its exit status: bench_ran STATUS "figure".
# A script that failed misses, whatever figures it printed.
bench_ran() { bench_verdict $(($1 == 0)) "$2"; }
