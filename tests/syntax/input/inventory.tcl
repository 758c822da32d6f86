#!/usr/bin/env tclsh
# SPDX-License-Identifier: MIT
# Small stock keeper with a Tk front end.  TODO: persist to SQLite.

package require Tcl 8.6
package require Tk

namespace eval ::stock {
    variable items [dict create]
    variable limit 0x40 ;# hexadecimal on purpose
    variable rate 2.5e-1
    variable mode 0o644
    variable flags 0b1011
    variable offset -12

    namespace export add remove report
}

proc ::stock::add {name {count 1}} {
    variable items
    if {$count <= 0} {
        error "count must be positive, got $count"
    } elseif {[dict exists $items $name]} {
        dict incr items $name $count
    } else {
        dict set items $name $count
    }
    return [dict get $items $name]
}

proc ::stock::remove {name} {
    variable items
    # a comment inside a body
    if {![dict exists $items $name]} { return -code error "no such item: \"$name\"" }
    set items [dict remove $items $name]; # comment after a semicolon
}

proc ::stock::report {{channel stdout}} {
    variable items
    set total 0
    foreach {name count} $items {
        puts $channel [format "%-12s %5d" $name $count]
        incr total $count
    }
    puts $channel "Total:\t$total items (${::stock::rate} rate)"
    return $total
}

oo::class create Shelf {
    variable slots
    constructor {size} {
        set slots [lrepeat $size {}]
    }
    method put {index value} {
        lset slots $index $value
        my log "put $value at $index"
    }
    method log {message} {
        puts stderr "\[shelf\] $message"
    }
}

set args(verbose) 1
set path [file join [pwd] data "stock-$args(verbose).txt"]
set lines [split [string trim [read [open $path r]]] \n]

switch -glob -- [lindex $lines 0] {
    "#*" { puts "header line" }
    default {
        for {set i 0} {$i < [llength $lines]} {incr i} {
            lassign [split [lindex $lines $i] ,] name count
            ::stock::add $name $count
        }
    }
}

try {
    ::stock::remove widget
} on error {message options} {
    puts "warning: $message"
} finally {
    puts "done \u00e9\x41"
}

set long_command [list first \
    second \
    third]

# --- the window ---
wm title . "Stock"
ttk::frame .main -padding 8
ttk::label .main.title -text "Items on hand"
listbox .main.list -height 10 -width 30
button .main.refresh -text "Refresh" -command {
    .main.list delete 0 end
    dict for {name count} $::stock::items {
        .main.list insert end "$name: $count"
    }
}
grid .main -sticky nsew
pack .main.title .main.list .main.refresh -side top -fill x
bind . <Control-q> { exit 0 }
after 1000 [list ::stock::report]
uplevel #0 [list set quote a"b]
vwait forever
