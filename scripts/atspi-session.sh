#!/bin/sh
# Runs a command with a session bus and an accessibility bus, Qt's accessibility on, so that
# scripts/atspi-tree.py can read Quillmark started by the command. Needs at-spi2-core and
# python3-pyatspi. Example, on an X display with a window manager:
#   scripts/atspi-session.sh sh -c 'build/quillmark samples/customers.pdb & sleep 3; scripts/atspi-tree.py Sort'
[ -n "$DBUS_SESSION_BUS_ADDRESS" ] || exec dbus-run-session -- "$0" "$@"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
sleep 1
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
status=$?
kill "$launcher"
exit $status
