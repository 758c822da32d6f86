/* SPDX-License-Identifier: MIT */
/*
 * ringbuf.c - a fixed-size byte ring buffer with a small self test.
 * TODO: grow on demand instead of failing.
 */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <stdint.h>
#include "ringbuf.h"

#define RB_MIN_CAPACITY 16u
#define RB_MASK(rb, i) ((i) & ((rb)->capacity - 1))
#define RB_TRACE(fmt, ...) \
    fprintf(stderr, "rb: " fmt "\n" __VA_OPT__(,) __VA_ARGS__)
#define STR(x) #x
#define CAT(a, b) a##b
#define QUIET _Pragma("GCC diagnostic ignored \"-Wunused\"")

#pragma region storage

/**
 * \brief A ring buffer of bytes.
 *
 * The capacity is always a power of two, so indices wrap with a mask.
 * @see rb_push(), rb_pop()
 */
typedef struct ringbuf {
    uint8_t *data;   ///< Storage, \p capacity bytes.
    size_t capacity; ///< Always a power of two.
    size_t head;     //!< Next byte to read.
    size_t tail;
    _Atomic(int) users;
} ringbuf;

#pragma endregion

static const char banner[] = u8"ring buffer \u00e9dition\x41\t";
static const wchar_t wide[] = L"wide \"quoted\" text";
static const char16_t narrow = u'\x263A';
static const char32_t star = U'\U0001F31F';
static const char letters[] = { 'a', '\n', '\'', '\0', '\x7f', '\101' };
static const int multi = 'ab';
static const char *long_line = "first half, \
second half";

enum rb_status { RB_OK = 0, RB_FULL = -1, RB_EMPTY = -2 };

static const unsigned masks[] = { 0xFFu, 0x7f'ff, 0b1010'1010, 0B11, 0777, 0, 1'000'000UL, 42ull };
static const double limits[] = { 1.5, .25, 3., 6.02e23, 1e-9, 0x1.8p3, 2.5f, 1.0L, 3.0df };

[[nodiscard]] static inline size_t rb_round(size_t n)
{
    size_t p = RB_MIN_CAPACITY;
    while (p < n) {
        p <<= 1;
    }
    return p;
}

[[deprecated("use rb_init")]] int rb_create(ringbuf *rb, size_t capacity);

int rb_init(ringbuf *restrict rb, size_t capacity)
{
    if (rb == NULL || capacity == 0 || capacity > SIZE_MAX / 2) {
        return RB_FULL;
    }
    rb->capacity = rb_round(capacity);
    rb->data = calloc(rb->capacity, sizeof *rb->data);
    rb->head = rb->tail = 0;
    return rb->data != nullptr ? RB_OK : RB_FULL;
}

bool rb_push(ringbuf *rb, uint8_t byte)
{
    if (rb->tail - rb->head == rb->capacity)
        return false;
    rb->data[RB_MASK(rb, rb->tail++)] = byte;
    return true;
}

int rb_pop(ringbuf *rb)
{
    if (rb->head == rb->tail) {
        return RB_EMPTY;
    }
    return rb->data[RB_MASK(rb, rb->head++)];
}

static void rb_dump(const ringbuf *rb, FILE *out)
{
    for (size_t i = rb->head; i != rb->tail; ++i) {
        switch (rb->data[RB_MASK(rb, i)]) {
        case '\n':
            fputs("\\n", out);
            break;
        default:
            fprintf(out, "%02x ", rb->data[RB_MASK(rb, i)]);
            continue;
        }
    }
    putc('\n', out);
}

#if 0
    rb_dump(&rb, stdout);   /* kept for debugging */
#ifdef RB_VERBOSE
    FIXME: this never built
#endif
#elif defined(RB_SELFTEST) && __STDC_VERSION__ >= 202311L
static_assert(sizeof(uint8_t) == 1, "bytes are octets");
#else
# warning "self test disabled"
#endif

int main(int argc, char *argv[])
{
    ringbuf rb;
    if (rb_init(&rb, argc > 1 ? strtoul(argv[1], NULL, 10) : 8) != RB_OK) {
        RB_TRACE("cannot allocate %s", STR(capacity));
        return EXIT_FAILURE;
    }
    for (int c = 0; c < 20 && rb_push(&rb, (uint8_t)c); c++)
        ;
    int sum = 0, v;
    while ((v = rb_pop(&rb)) >= 0)
        sum += v % 3 ? v : -v;
    printf("%s sum=%d ~%d !%d\n", banner, sum, ~sum, !sum);
    free(rb.data);
    goto done;
done:
    return sum > 0 ? EXIT_SUCCESS : EXIT_FAILURE; // vim: set ts=4 sw=4 et:
}
