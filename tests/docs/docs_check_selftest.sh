#!/bin/sh
# The docs check on pages of its own: a command no entry names fails it, a
# named command that fails fails it, and pages whose commands all pass or
# are listed as not runnable pass it.
#
# usage: docs_check_selftest.sh SOURCE_DIR FOLDER
set -eu
source_dir="$1" folder="$2"
rm -rf "$folder"
mkdir -p "$folder"
check="$source_dir/scripts/docs-check.py"
failed=0

page() {  # page NAME COMMAND...: a page with one indented block of the commands
  name="$folder/$1.md"
  shift
  printf 'Some text.\n\n' > "$name"
  for command in "$@"; do printf '    %s\n' "$command" >> "$name"; done
  printf '\nMore text, and `inline code`.\n' >> "$name"
}
cat > "$folder/table.json" <<JSON
[{"page": "$folder/passing.md", "command": "true", "run": "sh"},
 {"page": "$folder/passing.md", "command": "C:\\\\setup.exe /S", "skip": "a Windows command"},
 {"page": "$folder/failing.md", "command": "true", "run": "sh"},
 {"page": "$folder/failing.md", "command": "false", "run": "sh"},
 {"page": "$folder/unclassified.md", "command": "true", "run": "sh"}]
JSON
page passing true 'C:\setup.exe /S'
page failing true false
page unclassified true 'echo an added command'

# expect STATUS TEXT PAGE: the check on PAGE ends with STATUS and prints TEXT
expect() {
  status=0
  python3 "$check" --build "$folder" --work "$folder/work" --pages "$folder/$3.md" \
    --extra-table "$folder/table.json" > "$folder/$3.out" 2>&1 || status=$?
  if [ "$status" = "$1" ] && grep -qF -- "$2" "$folder/$3.out"; then
    echo "ok   $3.md: status $status, \"$2\""
  else
    echo "FAIL $3.md: status $status (not $1), or no \"$2\" in:"
    cat "$folder/$3.out"
    failed=$((failed + 1))
  fi
}
expect 0 "docs check: 1 passed, 0 failed, 1 not run here" passing
expect 1 "unclassified command: echo an added command" unclassified
expect 1 "docs check: 1 passed, 1 failed, 0 not run here" failing
[ "$failed" -eq 0 ]
