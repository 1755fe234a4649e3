#!/bin/sh
# Stands in for the SPI programmer: tells its arguments on standard output, a
# line on standard error, then waits (FLASHROM_STUB_SLEEP seconds) and exits
# with FLASHROM_STUB_EXIT.
echo "stub flashrom $*"
echo "stub progress on stderr" >&2
if [ -n "$FLASHROM_STUB_SLEEP" ]; then
  exec sleep "$FLASHROM_STUB_SLEEP"
fi
exit "${FLASHROM_STUB_EXIT:-0}"
