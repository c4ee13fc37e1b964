#!/bin/bash
# The virtual board's layers as sim/README.md draws them, checked on every #include "sim/..."
# line under sim/: a directory includes only from lower layers (or from itself), never from a
# higher one or from a sibling on its own layer. The small screen headers (its size, the
# RGB565 widening, the frame as the views read it) sit below everything and include nothing.
# Then the seam: the front ends (sim/cli, tests/system, bench) hold a Machine and never the
# board, its scheduler or a device. Inside sim/cpu, the parts stand below the CPU's face and
# Impl. Last the models' registers: a stored register is its header's row and nothing more,
# so no model copies a row's reset value, handles a register that only stores, or resets
# without its table.
# Usage: check_layers.sh SOURCE_DIR
set -u
cd "$1" || exit 2

# Layer of each directory of sim/, from the bottom. 0: standalone libraries, which include
# nothing of sim/ but the two screen headers.
declare -A layer=(
    [live]=0 [gdb]=0 [expect]=0 [window]=0 [terminal]=0 [web]=0 [files]=0
    [core]=1 [trace]=1
    [devices]=2
    [parts]=3
    [board]=4
    [cpu]=5 [host]=5 [pin_trace]=5 [screen]=5
    [machine]=6
    [cli]=7
)
leaf_headers='^sim/screen/(geometry|rgb565|frame)\.h$'

status=0
for dir in sim/*/; do
    dir=${dir%/}
    name=${dir#sim/}
    if [[ -z ${layer[$name]+set} ]]; then
        echo "$dir: no layer (add it to sim/README.md and to this check)"
        status=1
        continue
    fi
    while IFS=: read -r file _ target; do
        [[ $target =~ $leaf_headers ]] && continue
        other=${target#sim/}
        other=${other%%/*}
        [[ $other == "$name" ]] && continue
        if [[ $file =~ $leaf_headers ]]; then
            echo "$file: includes $target, but the screen's small headers include nothing of sim/"
            status=1
        elif [[ -z ${layer[$other]+set} ]]; then
            echo "$file: includes $target from sim/$other, which has no layer"
            status=1
        elif ((layer[$other] >= layer[$name])); then
            echo "$file: includes $target, from sim/$other (layer ${layer[$other]}) into" \
                 "sim/$name (layer ${layer[$name]})"
            status=1
        fi
    done < <(grep -rnoE '^#include "sim/[^"]+"' "$dir" | sed -E 's/#include "(.*)"$/\1/')
done

# Inside sim/cpu the arrows run one way too: the shared values at the bottom, the parts on
# them, the CPU's face above the parts (which never include it), and Cpu::Impl, which puts the
# parts together, at the top. A part's .cpp stands with its header; the face's and the others
# are Impl's.
declare -A cpu_rank=(
    [memory_map]=0 [fault]=0 [cpu_debugger]=0 [elf_image]=0 [arm_timing]=0
    [cpu_types]=1 [slice]=1
    [engine]=2 [stop_state]=2 [poll_detector]=2
    [block_costs]=3 [dma_port]=3 [flash_latch]=3
    [block_timeline]=4
    [debug_session]=5 [fault_reports]=5 [flash_speed]=5
    [board_sync]=6
    [block_hook]=7 [mmio_windows]=7
    [run_loop]=8
    [debug_runs]=9
    [cpu]=10
    [cpu_impl]=11
)
for file in sim/cpu/*.h sim/cpu/*.cpp; do
    stem=$(basename "${file%.*}")
    if [[ $file == *.cpp ]]; then
        rank=${cpu_rank[cpu_impl]}
        [[ -n ${cpu_rank[$stem]+set} ]] && ((cpu_rank[$stem] < cpu_rank[cpu])) && rank=${cpu_rank[$stem]}
    elif [[ -n ${cpu_rank[$stem]+set} ]]; then
        rank=${cpu_rank[$stem]}
    else
        echo "$file: no rank among the CPU's parts (add it to this check)"
        status=1
        continue
    fi
    while IFS= read -r target; do
        other=$(basename "${target%.h}")
        if [[ -z ${cpu_rank[$other]+set} ]]; then
            echo "$file: includes $target, which has no rank among the CPU's parts"
            status=1
        elif ((cpu_rank[$other] > rank)) ||
                { ((cpu_rank[$other] == rank)) && [[ $file == *.h ]]; }; then
            echo "$file: includes $target, which stands above it or beside it in sim/cpu"
            status=1
        fi
    done < <(grep -oE '^#include "sim/cpu/[^"]+"' "$file" | sed -E 's/#include "(.*)"$/\1/')
done

# The front ends reach the board only through Machine.
if grep -rnE '\bboard\(\)|\b(Board|Scheduler|Usart|Pio|Pmc|Watchdog|LcdController)\b' \
        sim/cli tests/system bench --include='*.cpp' --include='*.h'; then
    echo "front ends above name the board, its scheduler or a device: use sim::Machine"
    status=1
fi
# The models' stored registers live in their Device, built and reset from the table's rows.
models='sim/devices'
if grep -rn 'reset_value(' "$models"; then
    echo "a model copies a register's reset value by hand: its Device holds it (reg(NAME))"
    status=1
fi
# A case that only returns or stores a value, the register it names or a member of the
# model's own, is a stored register kept by hand.
only_stores='case (\w+):\s*(return (reg\(\1\)|[a-z]\w*_);|(reg\(\1\)|[a-z]\w*_) = value;\s*(return|break);)'
for file in $(grep -rlPz "$only_stores" "$models"); do
    echo "$file: a case handles a register that only stores: leave it to the model's Device"
    status=1
done
for file in "$models"/*.cpp; do
    if ! awk '/::reset\(\) \{/ {body = 1} body && /reset_registers\(\)/ {found = 1}
              body && /^}/ {exit !found} END {if (!body) exit 0}' "$file"; then
        echo "$file: reset() does not put the registers back with reset_registers()"
        status=1
    fi
done
exit $status
