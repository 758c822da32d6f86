#!/usr/bin/awk -f
# SPDX-License-Identifier: MIT
# Summarise an access log by status code and client.
# Input: "client - - [date] "request" status bytes" lines.
# TODO: read the field layout from a header line.

@include "lib/round.awk"

function human(bytes,    units, i) {
    split("B KiB MiB GiB TiB", units, " ")
    for (i = 1; bytes >= 1024 && i < 5; i++)
        bytes /= 1024
    return sprintf("%.1f %s", bytes, units[i])
}

function top(arr, n,    key, count, best, seen) {
    count = 0
    while (count < n) {
        best = ""
        for (key in arr)
            if (!(key in seen) && (best == "" || arr[key] > arr[best]))
                best = key
        if (best == "") break
        seen[best] = 1
        printf "  %-20s %8d\n", best, arr[best]
        count++
    }
}

BEGIN {
    FS = " "
    OFS = "\t"
    IGNORECASE = 1
    limit = ENVIRON["TOP"] ? ENVIRON["TOP"] + 0 : 5
    threshold = 1.5e6
    mask = 0x1F
    perms = 0755
    ratio = .25
    print "report for", ARGV[1] > "/dev/stderr"
}

# Skip comments and blank lines.
/^[[:space:]]*(#|$)/ { next }

$9 ~ /^[45][0-9][0-9]$/ {
    errors[$9]++
    clients_failed[$1]++
}

$7 ~ /\.(png|jpe?g|gif)$/ && $9 == 200 { images++ }

/POST \/api\// , /DELETE/ { api_range++ }

{
    status[$9]++
    bytes = $NF == "-" ? 0 : $NF
    total += bytes
    per_client[$1] += bytes
    half = total / 2
    rate = NR / (NF - 1)
    last = $(NF - 1)
    path = $7
    sub(/\?.*$/, "", path)
    gsub(/\/+/, "/", path)
    if (match(path, /\/users\/[0-9]+/)) {
        users[substr(path, RSTART + 7, RLENGTH - 7)]++
    }
    hour = substr($4, 14, 2)
    hours[hour + 0]++
}

FNR == 1 && NR != 1 { files++ }

END {
    printf "%d requests, %s served, %d images\n", NR, human(total), images
    print "status codes:"
    for (code in status)
        print "  " code, status[code] | "sort -n"
    close("sort -n")
    if (length(errors) > 0) {
        print "clients with errors:"
        top(clients_failed, limit)
    } else
        print "no errors"
    "date +%F" | getline today
    while ((getline line < "extra.txt") > 0)
        extra++
    n = split("a:b:c", parts, ":")
    delete parts
    busiest = -1
    for (h = 0; h < 24; h++) {
        if (hours[h] > busiest) { busiest = hours[h]; peak = h }
    }
    switch (peak) {
    case 0:
        label = "midnight"
        break
    default:
        label = toupper(sprintf("%02d:00", peak))
    }
    print "peak hour:", label, "on", today, "\"quoted\"\tand tabbed"
    exit (errors[500] > 0)
}
