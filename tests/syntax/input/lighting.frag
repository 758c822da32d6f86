#version 450 core
// SPDX-License-Identifier: MIT
#extension GL_ARB_separate_shader_objects : enable
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

/* Forward lighting with one directional light and a few point lights.
   TODO: move the light count into a specialisation constant. */
#define MAX_LIGHTS 8
#ifdef USE_SHADOWS
#define SHADOW_BIAS 0.005
#else
#define SHADOW_BIAS 0.0
#endif

precision highp float;

struct PointLight {
    vec3 position;
    vec3 color;
    float radius;
};

layout(location = 0) in vec3 vNormal;
layout(location = 1) in vec2 vUv;
layout(location = 2) flat in uint vMaterial;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform Lights {
    PointLight points[MAX_LIGHTS];
    int count;
} lights;

layout(binding = 1) uniform sampler2D albedoMap;
layout(binding = 2) uniform sampler2DShadow shadowMap;
layout(binding = 3, rgba8) uniform writeonly image2D debugImage;
uniform mat4x3 boneOffsets[4];
const ivec2 kernel = ivec2(3, 3);
const uint mask = 0xFFu;
const int octalFlags = 017;
const double precisePi = 3.14159265358979lf;

float attenuation(in PointLight light, vec3 worldPos)
{
    float d = distance(light.position, worldPos);
    return clamp(1.0 - d / light.radius, 0.0, 1.0);
}

void main()
{
    vec4 base = texture(albedoMap, vUv);
    if (base.a < 0.5) {
        discard;
    }
    vec3 n = normalize(vNormal);
    vec3 lit = vec3(0.0);
    for (int i = 0; i < lights.count && i < MAX_LIGHTS; ++i) {
        vec3 toLight = lights.points[i].position - gl_FragCoord.xyz;
        float ndotl = max(dot(n, normalize(toLight)), 0.0);
        lit += lights.points[i].color * ndotl * attenuation(lights.points[i], gl_FragCoord.xyz);
    }
    switch (vMaterial & mask) {
    case 1u:
        lit *= 0.5;
        break;
    default:
        break;
    }
    bool visible = true;
    lit = mix(lit, base.rgb, visible ? 0.25 : 1.5e-1);
    fragColor = vec4(lit * base.rgb, base.a);
    imageStore(debugImage, ivec2(gl_FragCoord.xy), fragColor.bgra);
    return;
}
