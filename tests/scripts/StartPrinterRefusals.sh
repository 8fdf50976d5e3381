#!/usr/bin/env bash
# scripts/start-printer runs as root and writes the queue's name into a path
# under /etc/cups and makes its print folder writable for all: it must
# refuse a queue name that is not plain and a folder that is a symbolic
# link before it touches anything, as any user (the refusals come before the
# root check, so this needs neither root nor the printer service).
#
#   StartPrinterRefusals.sh PATH-TO-start-printer
set -uo pipefail
script="$1"
scratch="$(mktemp -d)"
trap 'rm -rf -- "$scratch"' EXIT
mkdir "$scratch/target"
chmod 0755 "$scratch/target"
ln -s "$scratch/target" "$scratch/link"

passed=0
failed=0
# expect_refusal WHAT TEXT QUEUE FOLDER: the script exits non-zero and says TEXT.
expect_refusal() {
  local what="$1" text="$2" said
  if said="$(COMBLINE_PRINT_QUEUE="$3" COMBLINE_PRINT_DIR="$4" "$script" --not-default 2>&1)"; then
    echo "FAIL: $what: accepted"
    failed=$((failed + 1))
  elif [[ "$said" != *"$text"* ]]; then
    echo "FAIL: $what: said '$said', not '$text'"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
}

folder="$scratch/out"
expect_refusal "a path in the name" "not a plain name" "../../tmp/Comb" "$folder"
expect_refusal "a slash in the name" "not a plain name" "Comb/PDF" "$folder"
expect_refusal "a blank in the name" "not a plain name" "Comb PDF" "$folder"
expect_refusal "a line break in the name" "not a plain name" $'Comb\nPDF' "$folder"
expect_refusal "a leading digit" "not a plain name" "1Comb" "$folder"
expect_refusal "a leading hyphen" "not a plain name" "-Comb" "$folder"
expect_refusal "a dot in the name" "not a plain name" "Comb.PDF" "$folder"
expect_refusal "a symbolic link as folder" "symbolic link" "CombRefusal" "$scratch/link"
expect_refusal "a relative folder" "absolute path" "CombRefusal" "relative/out"
expect_refusal "a line break in the folder" "absolute path" "CombRefusal" $'/var/tmp/a\nOut /etc'

# Nothing was made or changed on the way.
if [ -e "$folder" ] || [ "$(stat -c %a "$scratch/target")" != 755 ] || [ -e /etc/cups/cups-pdf-CombRefusal.conf ]; then
  echo "FAIL: a refused call left a folder, a mode or a queue file behind"
  failed=$((failed + 1))
else
  passed=$((passed + 1))
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
