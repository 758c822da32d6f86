; hello.asm: write a greeting and exit, x86-64 Linux
; build: nasm -f elf64 hello.asm && ld -o hello hello.o
%include "syscalls.inc"
%define STDOUT 1
%assign COUNT 3

%macro print 2
        mov     rax, SYS_write
        mov     rdi, STDOUT
        lea     rsi, [rel %1]
        mov     rdx, %2
        syscall
%endmacro

struc point
.x:     resd 1
.y:     resd 1
endstruc

        bits 64
        default rel

section .data
msg:    db "Hello, world", 10, 0
msglen: equ $ - msg
esc:    db `tab\there\n`, 0
quote:  db 'single', 0
table:  dd 0x1F, 0FFh, 1010b, 0b1100, 17q, 0o17, 1_000
pi:     dq 3.14159
        times 4 db 0

section .bss
buffer: resb 64

section .text
        global _start
_start:
        xor     ecx, ecx
.loop:                          ; print COUNT times
        push    rcx
        print   msg, msglen
        pop     rcx
        inc     ecx
        cmp     ecx, COUNT
        jl      .loop
%if COUNT > 2
        movdqu  xmm0, [buffer]
        vpxor   ymm1, ymm1, ymm1
        mov     r8d, dword [rsp + 8]
%else
        nop
%endif
        mov     eax, 60         ; TODO: exit with a status
        xor     edi, edi
        syscall
