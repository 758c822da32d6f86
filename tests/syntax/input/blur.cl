// SPDX-License-Identifier: MIT
// Separable Gaussian blur over an RGBA image.
#define RADIUS 4
#pragma OPENCL EXTENSION cl_khr_fp16 : enable

__constant sampler_t smp = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

/* Weights are computed on the host; TODO: move them into constant memory. */
__kernel void blur_rows(__read_only image2d_t src,
                        __write_only image2d_t dst,
                        __global const float *weights)
{
    const int2 pos = (int2)(get_global_id(0), get_global_id(1));
    float4 sum = (float4)(0.0f);
    for (int i = -RADIUS; i <= RADIUS; ++i) {
        float4 pixel = read_imagef(src, smp, pos + (int2)(i, 0));
        sum += pixel * weights[i + RADIUS];
    }
    write_imagef(dst, pos, sum);
}

kernel void reduce_sum(global const float *input, global float *output, local float *scratch)
{
    const size_t lid = get_local_id(0);
    const size_t gid = get_global_id(0);
    scratch[lid] = input[gid];
    barrier(CLK_LOCAL_MEM_FENCE);
    for (uint stride = get_local_size(0) / 2; stride > 0; stride >>= 1) {
        if (lid < stride)
            scratch[lid] += scratch[lid + stride];
        barrier(CLK_LOCAL_MEM_FENCE);
    }
    if (lid == 0)
        output[get_group_id(0)] = scratch[0];
}

__kernel __attribute__((reqd_work_group_size(64, 1, 1)))
void swizzle(__global float4 *data, const uint count)
{
    size_t i = get_global_id(0);
    if (i >= count)
        return;
    float4 v = data[i];
    float2 lo = v.lo;
    v.xy = v.wz;
    v.s23 = lo;
    half h = 0x1p-3;
    uchar16 bytes = as_uchar16(v);
    data[i] = normalize(v) * mad(2.0f, 0.5f, 1.0f) + (float)bytes.s0 + (float)h;
    printf("item %d: %f\n", (int)i, v.x);
}

typedef struct {
    float3 position;
    ushort flags;
} particle_t;

__kernel void advance(__global particle_t *particles, float dt)
{
    private int id = get_global_id(0);
    particles[id].position += (float3)(0.0f, -9.81f * dt, 0.0f);
    particles[id].flags |= 0x01u;
    atomic_inc((volatile __global int *)&particles[0].flags);
    bool moved = true;
    char c = 'p';
    (void)moved;
    (void)c;
}
