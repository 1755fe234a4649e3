#!/bin/sh
# Start-up of the application, offscreen, from process start to the system
# manager window painted, with and without the demo devices. Every run starts
# in fresh application-data, runtime and temporary folders (a first start)
# and again in the same ones (a later start). Prints the phases of each start
# as the application reports them under ZUV_STARTUP_TIMING, and the wall
# time of the process until it left.
#
# The application discovers devices: run it in a network namespace of its own,
#   unshare -n sh -c 'ip link set lo up && benchmarks/scripts/startup.sh build/qt5/zuv/tarvos'
#
# Usage: startup.sh <tarvos> [runs per case, default 3]
set -eu
app=${1:?usage: startup.sh <tarvos> [runs]}
runs=${2:-3}
echo "nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u +%Y-%m-%dT%H:%M:%SZ)"
for demo in "" "--d3mo"; do
    i=0
    while [ "$i" -lt "$runs" ]; do
        i=$((i + 1))
        root=$(mktemp -d)
        mkdir -p "$root/tmp" "$root/run" "$root/appdata" "$root/home"
        chmod 700 "$root/run"
        for start in first later; do
            echo "== ${demo:-plain} run $i, $start start"
            begin=$(date +%s%N)
            env QT_QPA_PLATFORM=offscreen ZUV_STARTUP_TIMING=quit TMPDIR="$root/tmp" \
                XDG_RUNTIME_DIR="$root/run" ZUV_APPDATA_DIR="$root/appdata" HOME="$root/home" \
                XDG_CONFIG_HOME="$root/home/.config" "$app" $demo 2>&1 \
                | grep '^startup ' || true
            end=$(date +%s%N)
            echo "process wall time $(( (end - begin) / 1000000 )) ms"
        done
        rm -rf "$root"
    done
done
