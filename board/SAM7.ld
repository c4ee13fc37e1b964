/* Memory layout of the firmware on the AT91SAM7X256: 256 KB of flash at 0x100000 (shown at 0
   after reset), 64 KB of RAM at 0x200000. Flash: RESET first (vectors at 0x100000), code,
   constants, then the initial values of the data and the RAM code. RAM: initialised data,
   zero-initialised data, the empty heap, the stack region ending at Stack_Top; the RAM code
   alone on the last 1 KB page. */

MEMORY
{
    flash (rx) : ORIGIN = 0x00100000, LENGTH = 256K
    ram (rwx)  : ORIGIN = 0x00200000, LENGTH = 64K
}

ENTRY(Reset_Handler)

/* Program headers as a loader (OpenOCD, the virtual board) sees them: the flash image, the
   initial values of the data (run in RAM, loaded in flash), the RAM that _start clears; and
   the TLS block, which lies inside the data regions. The TLS header's memory size comes out
   meaningless with a block loaded elsewhere than it runs; nothing reads it. */
PHDRS
{
    text PT_LOAD;
    ram_init PT_LOAD;
    ram PT_LOAD;
    ram_code PT_LOAD;
    tls PT_TLS;
}

SECTIONS
{
    /* Vector table, exception handlers and Reset_Handler: the chip starts here. */
    RESET : {
        KEEP(*(RESET))
    } >flash :text

    .text : {
        *(.text .text.* .gnu.linkonce.t.*)
        *(.glue_7 .glue_7t .vfp11_veneer .v4_bx)
    } >flash

    .rodata : {
        *(.rodata .rodata.* .gnu.linkonce.r.*)
    } >flash

    /* Static constructors, run by the start-up code before main; the pre-init array comes
       first and directly before the init array. */
    .init_array : {
        PROVIDE_HIDDEN(__preinit_array_start = .);
        KEEP(*(.preinit_array))
        PROVIDE_HIDDEN(__preinit_array_end = .);
        PROVIDE_HIDDEN(__init_array_start = .);
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array .ctors))
        PROVIDE_HIDDEN(__init_array_end = .);
        PROVIDE_HIDDEN(__fini_array_start = .);
        KEEP(*(SORT_BY_INIT_PRIORITY(.fini_array.*)))
        KEEP(*(.fini_array .dtors))
        PROVIDE_HIDDEN(__fini_array_end = .);
    } >flash

    /* Unwind tables of library code; nothing here throws, but the linker may keep a few.
       Ends 8-aligned so that the initial values of the data start on the same alignment in
       flash as the data in RAM. */
    .ARM.exidx : {
        *(.ARM.exidx* .gnu.linkonce.armexidx.*)
        . = ALIGN(8);
    } >flash

    /* Initialised data: run at 0x200000, loaded after the constants; _start copies
       __data_start..__data_end from __data_load. The thread-local template .tdata is part of it
       and, with .tbss behind it, is the one TLS block of the program. Both end 8-aligned, so
       that .tdata follows .data without a gap in flash and in RAM alike. */
    .data : ALIGN(8) {
        __data_start = .;
        *(.data .data.* .gnu.linkonce.d.*)
        . = ALIGN(8);
    } >ram AT>flash :ram_init
    __data_load = LOADADDR(.data);

    .tdata : ALIGN(8) {
        *(.tdata .tdata.* .gnu.linkonce.td.*)
        . = ALIGN(8);
    } >ram AT>flash :tls :ram_init
    __data_end = .;
    ASSERT(LOADADDR(.tdata) - LOADADDR(.data) == ADDR(.tdata) - ADDR(.data),
           "the initial values of .tdata do not follow those of .data as in RAM")

    /* Zero-initialised data, cleared by _start from __bss_start to __bss_end: .tbss, .bss, the
       heap and the stack region. */
    .tbss (NOLOAD) : ALIGN(4) {
        __bss_start = .;
        *(.tbss .tbss.* .gnu.linkonce.tb.*)
    } >ram AT>ram :tls :ram
    /* The linker gives .tbss no space of its own (its addresses are per thread); the one
       thread here uses the block in place, so this reserves it before .bss. */
    .tbss_space (NOLOAD) : {
        . = ADDR(.tbss) + SIZEOF(.tbss);
    } >ram AT>ram :ram

    .bss (NOLOAD) : ALIGN(4) {
        *(.bss .bss.* .gnu.linkonce.b.*)
        *(COMMON)
        . = ALIGN(4);
    } >ram AT>ram :ram

    HEAP (NOLOAD) : ALIGN(4) {
        KEEP(*(HEAP))
    } >ram AT>ram :ram

    STACK (NOLOAD) : ALIGN(8) {
        KEEP(*(STACK))
    } >ram AT>ram :ram
    __bss_end = .;

    /* Code in .ramfunc runs from RAM, where a fetch pays no flash wait state, on a 1 KB page
       of its own at the top of RAM, apart from the data and the stack: no store of data ever
       overwrites code the virtual board's CPU engine has translated (which would throw that
       translation away). Loaded after the initial values of the data; _start copies it as it
       copies them. */
    .ramfunc ORIGIN(ram) + LENGTH(ram) - 1024 : ALIGN(4) {
        __ramfunc_start = .;
        *(.ramfunc .ramfunc.*)
        . = ALIGN(4);
        __ramfunc_end = .;
    } >ram AT>flash :ram_code
    __ramfunc_load = LOADADDR(.ramfunc);

    /* The TLS block as picolibc's _set_tls and its thread-pointer arithmetic expect it: the
       thread pointer lies __arm32_tls_tcb_offset bytes below the block. */
    __tls_base = ADDR(.tdata);
    __tls_align = MAX(ALIGNOF(.tdata), ALIGNOF(.tbss));
    __arm32_tls_tcb_offset = MAX(8, __tls_align);
}
