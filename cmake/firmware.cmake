# The firmware image for the board: gps-display.elf linked from the firmware modules with our
# start-up and linker script, its .map, the .bin and .hex for flashing, and a size report on
# every build.
set(GPS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/board/SAM7.ld)

add_executable(gps-display.elf
    $<TARGET_OBJECTS:fw_board>
    $<TARGET_OBJECTS:fw_lcd>
    $<TARGET_OBJECTS:fw_app>)
# -nostartfiles (toolchain): SAM7.S replaces picolibc's crt0.
target_link_options(gps-display.elf PRIVATE
    -T${GPS_LINKER_SCRIPT}
    -Wl,-Map=$<TARGET_FILE_DIR:gps-display.elf>/gps-display.map
    -Wl,--cref
    # The firmware scans nothing but "%s" tokens: picolibc's integer-only scanf does that in
    # a third of the flash of the double-precision one (printf stays double precision).
    -Wl,--defsym=vfscanf=__i_vfscanf
    # Nothing in the firmware reads the build options' record; this keeps it from the section
    # garbage collection for the tools that read it from the image.
    -Wl,--require-defined=gps_build_options)
set_target_properties(gps-display.elf PROPERTIES LINK_DEPENDS ${GPS_LINKER_SCRIPT})

add_custom_command(TARGET gps-display.elf POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:gps-display.elf>
            $<TARGET_FILE_DIR:gps-display.elf>/gps-display.bin
    COMMAND ${CMAKE_OBJCOPY} -O ihex $<TARGET_FILE:gps-display.elf>
            $<TARGET_FILE_DIR:gps-display.elf>/gps-display.hex
    BYPRODUCTS gps-display.bin gps-display.hex gps-display.map
    VERBATIM)

# The size report on every build, not only after a link: it reads the ELF, which is cheap, so a
# build with nothing to do still shows the figures.
add_custom_target(size-report ALL
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/size-report $<TARGET_FILE:gps-display.elf>
    DEPENDS gps-display.elf
    VERBATIM)
