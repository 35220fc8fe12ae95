#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The editor's half of the folder swap in shared_list_test.sh, run as the list's owner under
# with_session_bus.sh (a screen reader's view of their own tells where the buttons are): opens the
# editor on the list in FOLDER and types a line, says so by SIGNALS/ready, and once
# SIGNALS/swapped is there presses Save/Ende twice, writing what each box said to SIGNALS/said1
# and SIGNALS/said2. Usage: folder_swap_editor.sh KERBELIN FOLDER SIGNALS
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
folder=$2
signals=$3
work=$(mktemp -d)
trap end_test EXIT
cd "$folder"
start_accessibility_bus
start_for_editing
editor_open
type_at_end "$wid" "Eva Neu,3.3.1990"
touch "$signals/ready"
for _ in $(seq 200); do [ -e "$signals/swapped" ] && break; sleep 0.05; done
for round in 1 2; do
  click "Save/Ende"
  box_text > "$signals/said$round"
  close_box || true
done
