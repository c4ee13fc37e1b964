# The shell benchmarks' side of bench/support/verdict.h; source it, then
#     bench_verdict $((growth <= 256)) "flash growth"
# prints "ok" (first argument 1) or "MISSED" (0) and records it as verdict.h does.
bench_verdict() {
  local word=MISSED
  [ "$1" = 1 ] && word=ok
  [ -n "${GPS_BENCH_VERDICTS:-}" ] && printf '%s\t%s\n' "$word" "$2" >>"$GPS_BENCH_VERDICTS"
  echo "$word"
}
