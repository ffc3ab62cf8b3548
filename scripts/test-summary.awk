# Reads the JUnit files of the CTest runs and prints every skip with its
# reason, then the closing line "N passed, N failed, N skipped".
# A test CTest skipped as a whole counts as skipped; a GoogleTest case that
# skipped itself inside a test that ran is listed, its test counted as run.
function attribute(line, key,    start, rest) {
    start = index(line, " " key "=\"")
    if (start == 0) return ""
    rest = substr(line, start + length(key) + 3)
    return substr(rest, 1, index(rest, "\"") - 1)
}
function plain(text) {
    gsub(/\r/, "", text)
    gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text); gsub(/&quot;/, "\"", text)
    gsub(/&apos;/, "'", text); gsub(/&amp;/, "\\&", text)
    return text
}
function build(file,    parts, count) {
    count = split(file, parts, "/")
    sub(/^ctest-/, "", parts[count]); sub(/\.xml$/, "", parts[count])
    return "build/" parts[count]
}
FNR == 1 { where = build(FILENAME) }
/<testcase / {
    test = attribute($0, "name"); status = attribute($0, "status")
    reading = 0; reason = ""; lastLine = ""; caseSkips = 0; skipRule = ""
    next
}
# CTest writes "not run" for a skip and for a program it could not start alike.
/^[ \t]*<skipped message="/ { skipRule = attribute($0, "message"); next }
/<\/testcase>/ {
    if (status == "fail" || (status == "notrun" && skipRule !~ /^SKIP_/)) failed++
    else if (status == "notrun" || status == "disabled") {
        skipped++
        if (caseSkips == 0) print where " " test ": " (lastLine != "" ? lastLine : "skipped, no reason given")
    } else passed++
    next
}
{
    line = plain($0)
    sub(/^[ \t]*<system-out>/, "", line)
    sub(/<\/system-out>.*/, "", line)
    if (line ~ /^\[  SKIPPED \] [^ ]+ \(/) {
        split(line, words, " ")
        print where " " test " " words[4] ": " (reason != "" ? reason : "skipped, no reason given")
        caseSkips++; reading = 0; reason = ""
    } else if (reading) {
        reason = reason (reason != "" ? " " : "") line
    } else if (line ~ /: Skipped$/) {
        reading = 1; reason = ""
    }
    if (line !~ /^[ \t]*$/) lastLine = line
}
END { printf "%d passed, %d failed, %d skipped\n", passed, failed, skipped }
