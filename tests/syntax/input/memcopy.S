/* memcopy.S: a small copy routine for x86-64 (System V ABI).
 * SPDX-License-Identifier: MIT */
#include <asm/unistd.h>
#define CHUNK 8

        .section .rodata
greeting:
        .asciz "copied\n"
        .byte 'A', 0x0a, 0b101, 017
        .double 0d2.5e3

        .text
        .globl  memcopy
        .type   memcopy, @function
# void *memcopy(void *dst, const void *src, size_t n)
memcopy:
        movq    %rdi, %rax          # return value is dst
        testq   %rdx, %rdx
        jz      2f
1:      movb    (%rsi), %cl
        movb    %cl, (%rdi)
        incq    %rsi; incq %rdi
        decq    %rdx
        jnz     1b
2:      ret
        .size   memcopy, .-memcopy

        .macro  SYSCALL nr
        movl    $\nr, %eax
        syscall
        .endm

        .globl  _start
_start:
        leaq    greeting(%rip), %rsi
        movl    $CHUNK, %edx
        movl    $1, %edi
        SYSCALL __NR_write
        .if CHUNK > 4
        addq    $-16, %rsp          // keep the stack aligned
        .else
        nop
        .endif
        xorl    %edi, %edi
        movl    $60, %eax
        syscall                     # TODO: use exit_group
