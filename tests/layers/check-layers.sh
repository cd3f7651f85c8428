#!/bin/sh
# The layer rules that includes can show: windows reach table mappers only through their engines
# and the main window only through the widget floor, no engine of another subsystem includes the
# shell, and the widget floor stands on the platform and the session alone. Prints each breach; fails when there is one.
# Usage: check-layers.sh <src folder>
src=${1:?usage: check-layers.sh <src folder>}
cd "$src" || exit 2
status=0
breach() {
    if [ -n "$2" ]; then
        printf '%s\n%s\n' "$1" "$2"
        status=1
    fi
}
breach "Windows that include a table mapper (go through the engine):" \
    "$(grep -rn --include='*.cpp' --include='*.h' '#include "server/tables/' ./*/ui)"
breach "Windows of another subsystem that include the shell (open windows and ask for rights through the widget floor):" \
    "$(grep -rn --include='*.cpp' --include='*.h' '#include "shell/' ./*/ui | grep -v '^\./shell/')"
breach "Engines that include the shell:" \
    "$(grep -rn --include='*.cpp' --include='*.h' '#include "shell/' ./*/engine | grep -v '^\./shell/')"
breach "The widget floor includes from above the platform and the session:" \
    "$(grep -rn --include='*.cpp' --include='*.h' '#include "' ./widgets | grep -v '#include "\(widgets\|platform\|session\)/' | grep -v '#include "[^/]*"')"
exit $status
