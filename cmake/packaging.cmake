# The Debian package, from CPack: `cpack -G DEB` in the build folder.

set(VENBROOK_MAINTAINER "The Venbrook developers <venbrook@venbrook.example.org>"
    CACHE STRING "Maintainer named in the package")

# The manual page and the documents Debian expects beside every package,
# compressed as Debian keeps them.
if(UNIX AND NOT APPLE)
    find_program(GZIP gzip REQUIRED)
    configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog.in
        ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
    set(compressed)
    foreach(file IN ITEMS ${CMAKE_BINARY_DIR}/debian/changelog ${CMAKE_SOURCE_DIR}/data/venbrook.1)
        get_filename_component(name ${file} NAME)
        set(out ${CMAKE_BINARY_DIR}/debian/${name}.gz)
        add_custom_command(OUTPUT ${out}
            COMMAND ${GZIP} -9nc ${file} > ${out}
            DEPENDS ${file}
            VERBATIM)
        list(APPEND compressed ${out})
    endforeach()
    add_custom_target(venbrook_docs ALL DEPENDS ${compressed})
    install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/venbrook)
    install(FILES ${CMAKE_BINARY_DIR}/debian/venbrook.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME venbrook)
set(CPACK_PACKAGE_VENDOR "The Venbrook developers")
set(CPACK_PACKAGE_CONTACT "${VENBROOK_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small always-on-top desktop bar with clock and helpers")
set(CPACK_STRIP_FILES ON)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # venbrook_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VENBROOK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VENBROOK_HOMEPAGE}")
# The summary above is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Venbrook is a slim borderless bar that stays above all other windows, with a
clock, a hint line, a quick-start menu that launches four programs of your
choice, and an options menu that opens a skin chooser, a music player for
MP3, FLAC, Ogg Vorbis, Opus, WAV and MIDI files, which the desktop's media
keys control, a planner of dated notes and a web news reader.
Every window is small, borderless and skinnable from a folder of bitmaps;
two skins come with it.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The audio libraries are opened when the music player first plays, so the
# linker does not see them; MIDI files need a General MIDI sound font; the
# windows' text is drawn in DejaVu Sans Condensed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-mixer-2.0-0 (>= 2.6), timgm6mb-soundfont | fluid-soundfont-gm, fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
