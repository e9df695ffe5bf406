# Paired whole-process timings, sourced by the comparison scripts of bench/:
#   paired_runs NAME 'COMMAND A' 'COMMAND B'
# runs A and B in turn (a warm-up of each, then A B A B ... $runs times, 7
# unless the script sets it), each with its output thrown away, and prints
# the median of the pairs' ratios A/B of processor time (user and system).
# Each pair's ratio is taken within the pair, so the figure holds while the
# machine's speed drifts. The commands are strings, split as the shell
# splits words. With QM_BENCH_CPU set, every run is kept on that processor.
# Needs /usr/bin/time (Debian package time).

[ -x /usr/bin/time ] || { echo "paired_runs: /usr/bin/time is missing" >&2; exit 1; }

# Processor seconds of one run of the command, its output thrown away; the
# timing comes back on descriptor 3, apart from what the command prints
# (and apart from the line time writes before it when the command's exit
# status is not 0).
cpu_seconds() {
  if [ -n "${QM_BENCH_CPU:-}" ]; then
    set -- taskset -c "$QM_BENCH_CPU" "$@"
  fi
  { /usr/bin/time -f "%U %S" -o /dev/fd/3 "$@" >/dev/null 2>&1; } 3>&1 |
    awk '/^[0-9.]+ [0-9.]+$/ { print $1 + $2 }'
}

paired_runs() {
  local name=$1 a=$2 b=$3 n=${runs:-7} ratios=()
  cpu_seconds $a >/dev/null; cpu_seconds $b >/dev/null  # warm-up
  for _ in $(seq "$n"); do
    local ta tb
    ta=$(cpu_seconds $a)
    tb=$(cpu_seconds $b)
    ratios+=("$(awk -v x="$ta" -v y="$tb" 'BEGIN { printf "%.3f %.3f %.4f", x, y, (y > 0 ? x / y : 0) }')")
  done
  printf '%s\n' "${ratios[@]}" | sort -k3 -n |
    awk -v name="$name" -v n="$n" '{ r[NR] = $3; a[NR] = $1; b[NR] = $2 }
      END { m = int((n + 1) / 2); printf "%s: median A/B %.3f (A %.3f s, B %.3f s; pairs from %.3f to %.3f)\n",
            name, r[m], a[m], b[m], r[1], r[n] }'
}
