#!/bin/bash
# The CLI's outputs and checks in cases that need a shell around the run: redirected or closed
# standard output, device files, a stripped copy of the firmware, a log to read back.
# Usage: output_cases.sh SIM FIRMWARE.elf DATA_DIR CASE. Prints what the case shows, then
# "exit N" of the run; CTest matches the whole. Exits 77 (skipped) without the firmware.
sim=$1 elf=$2 data=$3 case=$4
if [ ! -e "$elf" ]; then
    echo "skipped: no $elf"
    exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
short=(--seconds 0.2)

case $case in
text_to_full_device) "$sim" "$elf" "${short[@]}" --text 2>&1 >/dev/full ;;
text_to_closed_output) "$sim" "$elf" "${short[@]}" --text 2>&1 >&- ;;
log_to_full_device) "$sim" "$elf" "${short[@]}" --log /dev/full 2>&1 ;;
png_to_a_device)
    "$sim" "$elf" "${short[@]}" --png /dev/full 2>&1
    status=$?
    [ -c /dev/full ] && echo "/dev/full is still a character device"
    (exit $status) ;;
png_in_a_missing_directory) "$sim" "$elf" "${short[@]}" --png "$dir/missing/screen.png" 2>&1 ;;
png_replaces_the_file_whole)
    echo "old" >"$dir/screen.png"
    chmod 640 "$dir/screen.png"
    "$sim" "$elf" "${short[@]}" --quiet --png "$dir/screen.png" 2>&1
    status=$?
    echo "files: $(ls -A "$dir" | tr '\n' ' ')mode $(stat -c %a "$dir/screen.png")"
    echo "type: $(head -c 4 "$dir/screen.png" | tail -c 3)"
    (exit $status) ;;
stripped_text)
    arm-none-eabi-strip -o "$dir/stripped.elf" "$elf" || exit 1
    "$sim" "$dir/stripped.elf" --seconds 1000000000 --text 2>&1 ;;
stripped_stack_check)
    arm-none-eabi-strip -o "$dir/stripped.elf" "$elf" || exit 1
    "$sim" "$dir/stripped.elf" "${short[@]}" 2>&1 ;;
log_of_received_lines)
    "$sim" "$elf" --nmea "$data/ten-sentences-1hz.nmea" --seconds 5 --quiet --log "$dir/log" 2>&1
    status=$?
    grep -m1 'received "$GPGGA' "$dir/log"
    grep -m1 'received "[^"]*~' "$dir/log"
    (exit $status) ;;
log_of_pages)
    "$sim" "$elf" --nmea "$data/sample-1hz.nmea" --pace poll --seconds 60 --quiet --log "$dir/log" 2>&1
    status=$?
    grep -m1 -B1 -A1 '] page 1: ' "$dir/log"
    echo "pages: $(grep -c '] page [0-9]*: ' "$dir/log")"
    (exit $status) ;;
log_of_unseen_talkers)
    "$sim" "$elf" --nmea "$data/gn-only.nmea" --pace poll --seconds 60 --quiet --log "$dir/log" 2>&1
    status=$?
    echo "pages: $(grep -c '] page [0-9]*: ' "$dir/log")"
    grep -A1 'read and not shown' "$dir/log"
    (exit $status) ;;
pages_to_full_device)
    "$sim" "$elf" --nmea "$data/sample-1hz.nmea" --pace poll --seconds 5 --pages /dev/full 2>&1 ;;
trace_to_full_device) "$sim" "$elf" "${short[@]}" --quiet --vcd /dev/full 2>&1 ;;
refused_run_keeps_the_files)
    # Refused after the outputs are named: an option check, an input that is not there.
    echo "old log" >"$dir/log" && echo "old trace" >"$dir/trace.vcd"
    "$sim" "$elf" "${short[@]}" --log "$dir/log" --vcd "$dir/trace.vcd" --vcd-from 2 --vcd-to 1 2>&1
    "$sim" "$elf" "${short[@]}" --log "$dir/log" --vcd "$dir/trace.vcd" --nmea "$dir/none" 2>&1
    status=$?
    echo "kept: $(cat "$dir/log") / $(cat "$dir/trace.vcd"), files: $(ls -A "$dir" | tr '\n' ' ')"
    (exit $status) ;;
outputs_replace_their_files)
    echo "old" >"$dir/log" && echo "old" >"$dir/trace.vcd"
    "$sim" "$elf" "${short[@]}" --quiet --log "$dir/log" --vcd "$dir/trace.vcd" 2>&1
    status=$?
    echo "$(tail -n1 "$dir/log" | cut -c1-18) / $(head -c8 "$dir/trace.vcd"), files: $(ls -A "$dir" | tr '\n' ' ')"
    (exit $status) ;;
expect_text_not_a_file)
    "$sim" "$elf" "${short[@]}" --quiet --expect-text "$dir" 2>&1
    "$sim" "$elf" "${short[@]}" --quiet --expect-text /dev/zero 2>&1
    head -c 70000 /dev/zero | tr '\0' ' ' >"$dir/big"
    "$sim" "$elf" "${short[@]}" --quiet --expect-text "$dir/big" 2>&1 ;;
stdin_file_shows_the_file_pages)
    "$sim" "$elf" --nmea "$data/sample-1hz.nmea" --text --quiet >"$dir/file.txt" 2>&1
    "$sim" "$elf" --nmea - --text --quiet <"$data/sample-1hz.nmea" >"$dir/stdin.txt" 2>&1
    cmp "$dir/file.txt" "$dir/stdin.txt" && echo "same pages: $(sed -n 8p "$dir/stdin.txt")" ;;
log_of_dma_buffers)
    "$sim" "$elf" --nmea "$data/ten-sentences-1hz.nmea" --pace line --seconds 5 --log "$dir/log" 2>&1
    status=$?
    grep -m1 'DMA receive buffer done' "$dir/log"
    (exit $status) ;;
outputs_sharing_a_file)
    # One file under two options, directly or through a link that does not lead anywhere yet.
    echo "old" >"$dir/run.log" && ln -s screen.png "$dir/link"
    "$sim" "$elf" "${short[@]}" --log "$dir/run.log" --pages "$dir/run.log" 2>&1
    "$sim" "$elf" "${short[@]}" --png "$dir/screen.png" --pages "$dir/link" 2>&1
    status=$?
    echo "kept: $(cat "$dir/run.log"), files: $(ls -A "$dir" | tr '\n' ' ')"
    (exit $status) ;;
*) echo "no case $case" ;;
esac
echo "exit $?"
