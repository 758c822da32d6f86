// glass.pov: a glass sphere on a checkered plane
// Render: povray +W800 +H600 glass.pov
#version 3.7;
#include "colors.inc"
#include "textures.inc"

global_settings { assumed_gamma 1.0 max_trace_level 10 }

#declare Radius = 1.25;
#declare Glass = material {
    texture { pigment { rgbf <1, 1, 1, 0.95> } finish { specular 0.8 roughness 0.001 reflection 0.1 } }
    interior { ior 1.5 }
};

camera {
    location <0, 2, -6>
    look_at <0, 1, 0>
    angle 40
}

light_source { <5, 10, -5> color rgb <1, 1, 1> area_light <2, 0, 0>, <0, 0, 2>, 4, 4 adaptive 1 jitter }

plane { y, 0
    pigment { checker color White, color rgb <0.2, 0.2, 0.3> scale 0.5 }
}

/* A row of small spheres in front.
   FIXME: spacing depends on the radius */
#macro Row(N, Spacing)
    #local I = 0;
    #while (I < N)
        sphere { <I * Spacing - 2, 0.2, -1.5>, 0.2 pigment { color rgb <I / N, 0.5, 1 - I / N> } }
        #local I = I + 1;
    #end
#end

sphere { <0, Radius, 0>, Radius material { Glass } photons { target reflection on refraction on } }
Row(5, 1.0)

#if (clock > 0.5)
    box { <-3, 0, 2>, <3, 2.5, 2.2> pigment { color Gray50 } }
#else
    text { ttf "timrom.ttf" "Velloram" 0.1, 0 pigment { Red } translate <-1.5, 0.1, 2> }
#end
#debug concat("radius: ", str(Radius, 0, 2), "\n")
