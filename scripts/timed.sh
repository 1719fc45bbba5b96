#!/usr/bin/env bash
# Runs one part of the suite and says how long it took, so that the part that
# makes `make test` slow is read off CI's log rather than guessed. The part's
# own exit status is passed on.
set -u
label=$1
shift
start=$(date +%s)
"$@"
status=$?
echo "[time] $label: $(($(date +%s) - start)) s (exit $status; load $(cut -d' ' -f1-3 /proc/loadavg))"
exit $status
