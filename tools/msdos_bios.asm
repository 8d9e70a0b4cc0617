; msdos_bios.asm: the code of the emulated PC's BIOS image, the project's own.
;
; Assembled with nasm as a flat image that the emulator reads to F000:0100, where the reset
; starts it. Image offset 3 holds the table directory, which gen_bios fills (with the decoder
; tables it appends after this code). The image holds the interrupt handlers the emulator
; relies on (vectors 0, 1, 3, 4, 7, 8 and 0x10, every other vector returning at once) and a
; small console program: a banner printed through interrupt 0x10, typed keys echoed, and the
; host's clock at the top right, read through the emulator's service opcode.
;
; What the emulator does around this code: interrupt 0x10 with AH = 0x0E or 0x02 is mirrored
; onto the screen and cursor before the handler runs (so the handler prints nothing itself);
; interrupt 8 comes every 4,095 instructions while IF = 1, and a typed key comes through
; interrupt 7 right after it, its byte at 0000:04A6 and a scan-code flag at 0000:04A5.

        cpu     8086
        bits    16
        org     0x100

%define SERVICE_TIME    db 0x0F, 0x01   ; the host's date and time to ES:BX (nine dwords)

STACK_SEGMENT   equ 0x7000
SCREEN_SEGMENT  equ 0xB800
TITLE_ATTR      equ 0x1F            ; white on blue
TEXT_ATTR       equ 0x07            ; grey on black
CLOCK_COLUMN    equ 71

; Variables in the free memory after the BIOS data area (segment 0).
KEY_BUFFER      equ 0x500           ; 16 words: key byte, scan-code flag
KEY_HEAD        equ 0x520           ; written by the keyboard handler
KEY_TAIL        equ 0x521           ; written by the program
LINE_LENGTH     equ 0x522           ; characters typed on the current line
TIME_RECORD     equ 0x530           ; 36 bytes from the service opcode
TICKS           equ 0x46C           ; timer interrupts counted, as a PC BIOS keeps them

entry:
        jmp     near start
directory:
        times   52 * 4 db 0         ; table directory, filled by gen_bios

start:
        cli
        mov     bx, STACK_SEGMENT   ; AX:CX hold the hard disk's sector count: keep them
        mov     ss, bx
        mov     sp, 0xFFFE
        push    cx
        push    ax
        xor     bx, bx
        mov     ds, bx
        mov     es, bx
        cld

        ; Every vector returns at once, but those this BIOS handles.
        xor     di, di
        mov     cx, 256
.vector:
        mov     word [di], ignore_interrupt
        mov     [di + 2], cs
        add     di, 4
        loop    .vector
        mov     word [0x00 * 4], divide_error
        mov     word [0x01 * 4], single_step
        mov     word [0x03 * 4], breakpoint
        mov     word [0x04 * 4], overflow
        mov     word [0x07 * 4], keyboard
        mov     word [0x08 * 4], timer
        mov     word [0x10 * 4], video

        mov     byte [KEY_HEAD], 0
        mov     byte [KEY_TAIL], 0
        mov     byte [LINE_LENGTH], 0
        mov     word [TICKS], 0

        ; The screen: a title bar over grey text on black.
        mov     ax, SCREEN_SEGMENT
        mov     es, ax
        xor     di, di
        mov     ax, TITLE_ATTR << 8 | ' '
        mov     cx, 80
        rep     stosw
        mov     ax, TEXT_ATTR << 8 | ' '
        mov     cx, 80 * 24
        rep     stosw

        mov     ah, 0x02            ; cursor to the top left
        xor     bh, bh
        xor     dx, dx
        int     0x10
        mov     si, banner
        call    print
        mov     si, disk_text
        call    print
        pop     ax
        pop     dx
        call    print_number
        mov     si, sectors_text
        call    print
        mov     si, help_text
        call    print
        call    prompt

; The console: echoes every key the keyboard handler queued.
console:
        sti
.wait:
        mov     bl, [KEY_TAIL]
        cmp     bl, [KEY_HEAD]
        je      .wait
        xor     bh, bh
        shl     bx, 1
        mov     ax, [KEY_BUFFER + bx]
        shr     bx, 1
        inc     bl
        and     bl, 15
        mov     [KEY_TAIL], bl
        test    ah, ah              ; a key without a character (arrows and the like)
        jnz     .wait
        cmp     al, 13
        je      .enter
        cmp     al, 8
        je      .backspace
        cmp     al, ' '
        jb      .wait
        cmp     al, 127
        jae     .wait
        cmp     byte [LINE_LENGTH], 76
        jae     .wait
        inc     byte [LINE_LENGTH]
        call    put_char
        jmp     .wait
.enter:
        call    new_line
        call    prompt
        jmp     .wait
.backspace:
        cmp     byte [LINE_LENGTH], 0
        je      .wait
        dec     byte [LINE_LENGTH]
        call    put_char            ; the mirror steps back and blanks the cell
        jmp     .wait

; Prints the character in AL through the video interrupt.
put_char:
        push    ax
        push    bx
        mov     ah, 0x0E
        mov     bx, TEXT_ATTR
        int     0x10
        pop     bx
        pop     ax
        ret

new_line:
        push    ax
        mov     al, 13
        call    put_char
        mov     al, 10
        call    put_char
        pop     ax
        ret

prompt:
        mov     byte [LINE_LENGTH], 0
        mov     si, prompt_text
        ; fall through

; Prints the zero-terminated text at CS:SI.
print:
        push    ax
.next:
        mov     al, [cs:si]
        inc     si
        test    al, al
        jz      .done
        call    put_char
        jmp     .next
.done:
        pop     ax
        ret

; Prints DX:AX as an unsigned decimal number.
print_number:
        push    bx
        push    cx
        push    si
        xor     cx, cx
        mov     bx, 10
.divide:
        push    ax                  ; DX:AX / 10 in two steps: the high word first
        mov     ax, dx
        xor     dx, dx
        div     bx
        mov     si, ax
        pop     ax
        div     bx                  ; remainder of the high word : low word
        push    dx                  ; the digit
        inc     cx
        mov     dx, si
        mov     si, ax
        or      si, dx
        jnz     .divide
.digit:
        pop     ax
        add     al, '0'
        call    put_char
        loop    .digit
        pop     si
        pop     cx
        pop     bx
        ret

; ---- Interrupt handlers -------------------------------------------------------------------

; Vector 7: the emulator delivers one key; it goes into the queue the console reads.
keyboard:
        push    ax
        push    bx
        push    ds
        xor     ax, ax
        mov     ds, ax
        mov     al, [0x4A6]
        mov     ah, [0x4A5]
        mov     bl, [KEY_HEAD]
        xor     bh, bh
        shl     bx, 1
        mov     [KEY_BUFFER + bx], ax
        shr     bx, 1
        inc     bl
        and     bl, 15
        mov     [KEY_HEAD], bl
        pop     ds
        pop     bx
        pop     ax
        iret

; Vector 8: counts the ticks; every sixteenth shows the host's time at the top right.
timer:
        push    ax
        push    bx
        push    di
        push    ds
        push    es
        cld
        xor     ax, ax
        mov     ds, ax
        inc     word [TICKS]
        test    byte [TICKS], 15
        jnz     .done
        mov     es, ax
        mov     bx, TIME_RECORD
        SERVICE_TIME
        mov     ax, SCREEN_SEGMENT
        mov     es, ax
        mov     di, CLOCK_COLUMN * 2
        mov     al, [TIME_RECORD + 8]   ; hours
        call    put_two_digits
        mov     al, ':'
        call    put_cell
        mov     al, [TIME_RECORD + 4]   ; minutes
        call    put_two_digits
        mov     al, ':'
        call    put_cell
        mov     al, [TIME_RECORD + 0]   ; seconds
        call    put_two_digits
.done:
        pop     es
        pop     ds
        pop     di
        pop     bx
        pop     ax
        iret

; Writes AL (0..99) as two digits to the title bar at ES:DI.
put_two_digits:
        aam                         ; AH = tens, AL = ones
        xchg    al, ah
        add     al, '0'
        call    put_cell
        mov     al, ah
        add     al, '0'
        ; fall through

; Writes AL with the title attribute to ES:DI and moves on.
put_cell:
        push    ax
        mov     ah, TITLE_ATTR
        stosw
        pop     ax
        ret

; Vector 0x10: the emulator has already mirrored the call onto the screen.
video:
        iret

; Vector 0: a division that did not fit. The program reports it and starts its console
; afresh, since returning would run the same division again.
divide_error:
        mov     ax, STACK_SEGMENT
        mov     ss, ax
        mov     sp, 0xFFFE
        xor     ax, ax
        mov     ds, ax
        call    new_line
        mov     si, divide_text
        call    print
        call    new_line
        call    prompt
        jmp     console

; Vectors 1 (single step), 3 (breakpoint), 4 (overflow) and every unused one: nothing to do.
single_step:
breakpoint:
overflow:
ignore_interrupt:
        iret

banner          db " Wendarolith PC", 13, 10, 10, 0
disk_text       db " BIOS of the Quillevante demo. Hard disk: ", 0
sectors_text    db " sectors.", 13, 10, 0
help_text       db " Type away: the keys echo below.", 13, 10, 10, 0
prompt_text     db "> ", 0
divide_text     db "Divide error", 0
