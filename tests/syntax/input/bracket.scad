// Wall bracket with two screw holes.
// SPDX-License-Identifier: MIT
include <MCAD/units.scad>
use <fillets.scad>

$fn = 64;
width = 40;
depth = 25.5;
thickness = 3;
hole_d = 4.2;
label = "BRK-01\tv2";
holes = [for (x = [-1, 1]) [x * width / 3, depth / 2]];

/* The bracket is an L of two plates; the holes go
   through the upright one. FIXME: add a gusset. */
module plate(w, d, t = thickness) {
    cube([w, d, t], center = false);
}

function hole_offset(i) = i == 0 ? 0 : width / len(holes) * i;

module bracket() {
    difference() {
        union() {
            plate(width, depth);
            translate([0, 0, 0]) rotate([90, 0, 0]) mirror([0, 1, 0]) plate(width, 20);
        }
        for (h = holes) {
            translate([h[0] + width / 2, -1, h[1]])
                rotate([-90, 0, 0]) cylinder(d = hole_d, h = thickness + 2);
        }
    }
}

if (version_num() >= 20190500) {
    color("SteelBlue", 0.9) bracket();
} else {
    echo(str("old OpenSCAD: ", version()));
}

%translate([0, 0, -1]) square([width, depth]);
#linear_extrude(height = 0.6) text(label, size = 4);
let (angle = atan2(depth, width)) echo(angle = angle, pi = PI, unset = undef, flag = true && !false);
assert(len(holes) == 2, "two holes expected");
scale(1.5e-1) sphere(r = 2);
