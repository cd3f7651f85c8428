#!/bin/sh
# The layer rules that includes can show: windows reach table mappers only through their engines
# and the main window only through the widget floor, no engine of another subsystem includes the
# shell, and the widget floor stands on the platform and the session alone. And the owners of money state:
# only its mapper writes a money table (the demo's seed rows aside). Prints each breach; fails when there is one.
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
# The statements that write `table` anywhere but in its owner's file.
writes() {
    grep -rniE --include='*.cpp' --include='*.h' "(UPDATE|INSERT INTO|DELETE FROM)[[:space:]]+$1([^A-Za-z0-9_]|\$)" . |
        grep -v '^\./demo/' | grep -v "^\./server/tables/$2:"
}
breach "Money tables written outside their owner (call the owner's function):" \
    "$(writes SF_BRJFB0 Payments.cpp; writes SF_PJSYQK InvoiceUsage.cpp; writes SF_PJSYMX InvoiceUsage.cpp;
       writes SF_BRZHXX Accounts.cpp; writes BM_PJLYQK ReceiptBooks.cpp;
       writes BM_JKB000 HandIns.cpp; writes BM_JKKJMX HandIns.cpp; writes BM_JKMXB0 HandIns.cpp; writes BM_JKQR00 HandIns.cpp)"
exit $status
