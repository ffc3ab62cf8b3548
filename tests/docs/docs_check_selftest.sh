#!/bin/sh
# The docs check on pages of its own: a command no entry names fails it, a
# named command that fails fails it, and pages whose commands all pass or
# are listed as not runnable pass it. The check of the installing page's
# tables against a prefix: each wrong row of a copy fails it, naming the row.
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

# The installing page's tables: a page with a copy of their form, and a 64-bit
# prefix made of the files the check reads, as the setup program leaves them.
prefix="$folder/pfx"
program="$prefix/drive_c/Program Files (x86)/Vexelor"
mkdir -p "$prefix/dosdevices" "$prefix/drive_c/windows/twain_32/Vexelor" "$prefix/drive_c/windows/twain_64/Vexelor" \
  "$program" "$prefix/drive_c/users/me/Temp"
ln -s ../drive_c "$prefix/dosdevices/c:"
module() {  # module FILE MACHINE: a DOS header pointing at a PE header with that machine field (octal bytes)
  printf "MZ%058d\\100\\000\\000\\000PE\\000\\000$2" 0 > "$1"
}
module "$prefix/drive_c/windows/twain_32/Vexelor/vexelor.ds" '\114\001'
module "$prefix/drive_c/windows/twain_64/Vexelor/vexelor.ds" '\144\206'
module "$program/twapp.exe" '\114\001'
module "$program/twapp64.exe" '\144\206'
echo "setup log" > "$prefix/drive_c/users/me/Temp/vexelor-twain-setup.log"
printf '#arch=win64\n\n[Software\\\\Ardentis] 1\n"Company"="Vexelor"\n\n' > "$prefix/system.reg"
printf '[Software\\\\Wow6432Node\\\\Ardentis] 1\n"Company"="Vexelor"\n\n' >> "$prefix/system.reg"
printf '[Environment] 1\n"TEMP"="C:\\\\users\\\\me\\\\Temp"\n' > "$prefix/user.reg"
cat > "$folder/tables.md" <<'PAGE'
| What | 32-bit source | 64-bit source (64-bit Windows only) |
|---|---|---|
| data source | `C:\Windows\twain_32\Vexelor\vexelor.ds` | `C:\Windows\twain_64\Vexelor\vexelor.ds` |
| registry values | the 32-bit view of `HKEY_LOCAL_MACHINE` | the 64-bit view |
| TWAIN application tool | `<folder>\twapp.exe` | `<folder>\twapp64.exe` |
| log of the last run | `%TEMP%\vexelor-twain-setup.log` | the same one |

| Key | Value | Written |
|---|---|---|
| `Software\Ardentis` | `Company` | `Vexelor`, the maker's key name |
PAGE

# expect_tables STATUS TEXT NAME SED: the check on tables.md as SED changes it ends with STATUS and prints TEXT
expect_tables() {
  sed "$4" "$folder/tables.md" > "$folder/$3.md"
  status=0
  python3 "$source_dir/scripts/installing_claims.py" --page "$folder/$3.md" --prefix "$prefix" \
    --folder 'C:\Program Files (x86)\Vexelor' --bits 32 64 > "$folder/$3.out" 2>&1 || status=$?
  if [ "$status" = "$1" ] && grep -qF -- "$2" "$folder/$3.out"; then
    printf 'ok   %s.md: status %s, "%s"\n' "$3" "$status" "$2"  # printf: the paths' backslashes as written
  else
    printf 'FAIL %s.md: status %s (not %s), or no "%s" in:\n' "$3" "$status" "$1" "$2"
    cat "$folder/$3.out"
    failed=$((failed + 1))
  fi
}
in64="64-bit source (64-bit Windows only)"
expect_tables 0 "4 rows of the files table" tables-as-installed ''
tool='C:\Program Files (x86)\Vexelor\twapp.exe'
expect_tables 1 "tool.md:5 (TWAIN application tool, $in64): $tool is a 32-bit module" \
  tool 's/twapp64.exe/twapp.exe/'
expect_tables 1 "log.md:6 (log of the last run, 32-bit source): no file C:\\users\\me\\Temp\\setup.log" \
  log 's/vexelor-twain-setup.log/setup.log/'
expect_tables 1 "value.md:10 (\`Software\\Ardentis\` \`Company\`, 64-bit view): Company in HKLM\\Software\\Ardentis is \
'Vexelor', not Vexelor2" \
  value 's/`Vexelor`, the maker/`Vexelor2`, the maker/'
expect_tables 1 "unreadable.md:5 (TWAIN application tool, 32-bit source): a cell the check cannot read: 'next to'" \
  unreadable 's/| `<folder>\\twapp.exe` |/| next to `<folder>\\twapp.exe` |/'
[ "$failed" -eq 0 ]
