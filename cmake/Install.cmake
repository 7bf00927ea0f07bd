# SPDX-License-Identifier: MIT
# What `cmake --install` puts on the system, and the Debian package built from it with
# `cpack -G DEB`. Included last by the top-level CMakeLists.txt.

# The program, its desktop entry (the program names itself "quorin-tv" to the desktop) and its
# AppStream description.
install(TARGETS ${QUORIN_APP_ID} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QUORIN_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/io.quorin.tv.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon at every size the program's multi-size icon holds, and at 256 px, which docks and
# launchers take on screens of density 2. tools/assets/make_assets.py draws both the .ico and
# these PNGs from the same pictures.
set(QUORIN_ICON_SIZES 16 24 32 48 64 72 96 128 256)
foreach(size IN LISTS QUORIN_ICON_SIZES)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/hicolor/${size}x${size}/apps/${QUORIN_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# The same drawing as SVG, for any other size.
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/hicolor/scalable/apps/${QUORIN_APP_ID}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The documents a Debian package carries in /usr/share/doc/quorin-tv: the copyright file
# (machine-readable, https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/) and the
# changelog, which Debian wants as changelog.gz in a native package (a version without a Debian
# revision, as this one). The manual page goes beside the others. Debian wants the changelog and
# manual pages compressed with gzip -9; -n leaves out the name and time, so the same sources
# make the same bytes. The changelog's newest entry carries the project's version (the packaging
# test holds them together).
find_program(QUORIN_GZIP gzip REQUIRED)
set(QUORIN_PACKAGE_DOC_DIR ${PROJECT_BINARY_DIR}/packaging)
set(QUORIN_COMPRESSED_DOCS)
foreach(doc IN ITEMS changelog ${QUORIN_APP_ID}.1)
    set(copy ${QUORIN_PACKAGE_DOC_DIR}/${doc})
    add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORIN_PACKAGE_DOC_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/${doc} ${copy}
        COMMAND ${QUORIN_GZIP} -9nf ${copy}
        DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${doc}
        COMMENT "Compressing packaging/${doc}"
        VERBATIM)
    list(APPEND QUORIN_COMPRESSED_DOCS ${copy}.gz)
endforeach()
add_custom_target(quorin_package_docs ALL DEPENDS ${QUORIN_COMPRESSED_DOCS})
# Building the program alone makes them too, so that an install after it finds them.
add_dependencies(${QUORIN_APP_ID} quorin_package_docs)

set(QUORIN_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${QUORIN_APP_ID})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${QUORIN_PACKAGE_DOC_DIR}/changelog.gz
    DESTINATION ${QUORIN_PACKAGE_DOCDIR})
install(FILES ${QUORIN_PACKAGE_DOC_DIR}/${QUORIN_APP_ID}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The program is linked as Debian links its programs (dpkg-buildflags' hardening): relocations
# resolved at start, then made read-only (-z relro alone leaves the lazily bound entries writable).
target_link_options(${QUORIN_APP_ID} PRIVATE LINKER:-z,relro LINKER:-z,now)
# A stripped install (cpack, cmake --install --strip) also drops what the program does not need
# at run time and strip leaves: the compilers' version notes, as Debian's packaging tools do.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${QUORIN_APP_ID}\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")

# ---- Debian package ------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QUORIN_APP_ID})
set(CPACK_PACKAGE_VENDOR "Quorin TV")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorin TV <tv@quorin.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop portal for the Quorin Internet-TV site")
# Debian wants the long description wrapped; an empty line becomes a paragraph break.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "A small skinned desktop window for the Quorin Internet-television site. Its"
    "five tabs show the site's live broadcast, programme guide, sponsors,"
    "announcements and contact pages in embedded web views."
    ""
    "The title strip shows the title line the site publishes, the status strip"
    "its notice line and how many people are watching.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # quorin-tv_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quorin.example/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# dpkg-shlibdeps adds the libraries the program links (Qt Widgets and WebEngine, libcurl, ...).
# Not linked but needed at run time: the web engine's helper process, which Debian ships in a
# package of its own; a font with Chinese glyphs, which is all the program's text; and the
# program's language everywhere: Qt's and the web engine's Chinese texts (message boxes,
# JavaScript dialogs, the page menu) and the engine's zh-CN locale pack (error pages, form
# controls).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6webenginecore6-bin, libqt6webengine6-data, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")
# Typing Chinese into the site's login and search fields through fcitx5 (ibus's Qt front end
# comes with Qt itself); xdg-open for the home-page button; Qt's Wayland platform, without which
# a Wayland session runs the program through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6, xdg-utils, qt6-wayland")

set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/out/" "__pycache__")

include(CPack)
