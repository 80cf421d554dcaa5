#!/usr/bin/env bash
# Message boxes, input boxes and file dialogs belong to the prompt layer alone, so that every one
# of them can be answered in tests. Fails when one appears anywhere else.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
hits=$(grep -rnE 'QMessageBox|QInputDialog|QFileDialog::get' --include='*.cpp' --include='*.h' \
    platform frame settings masterdata contracts docsheet docprint shipping verification backup app 2>/dev/null \
    | grep -v '^platform/ui/prompt\.' || true)
if [ -n "$hits" ]; then
    echo "check-prompts: dialogs outside the prompt layer (platform/ui/prompt.*):" >&2
    echo "$hits" >&2
    exit 1
fi
