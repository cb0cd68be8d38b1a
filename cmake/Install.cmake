# Install layout, after GNUInstallDirs (prefix /usr/local by default, /usr in
# the package); <id> is the desktop id ${SORVANE_DESKTOP_ID}:
#   bin/Sorvane, bin/sorvane-analyze
#   share/sorvane/translations/sorvane_<language>.qm
#   share/icons/hicolor/<size>x<size>/apps/<id>.png, .../scalable/apps/<id>.svg
#   share/applications/<id>.desktop
#   share/metainfo/<id>.metainfo.xml
#   share/man/man1/Sorvane.1.gz, share/man/man1/sorvane-analyze.1.gz
#   share/doc/sorvane/LICENSE, copyright, opencv-license.txt, changelog.gz
# The program finds its translation and its icon from its own folder, so the
# prefix may be anything.

install(TARGETS Sorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET sorvane-analyze)
  install(TARGETS sorvane-analyze RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${SORVANE_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/sorvane/translations)

# Icons: the drawing, and PNG sizes rendered from it by the build.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the icons: install librsvg2-bin (scripts/install-deps.sh)")
endif()
set(SORVANE_ICON_SVG ${PROJECT_SOURCE_DIR}/data/${SORVANE_DESKTOP_ID}.svg)
set(SORVANE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(SORVANE_ICON_DIR ${PROJECT_BINARY_DIR}/data/icons/hicolor)
set(icon_files "")
foreach(size ${SORVANE_ICON_SIZES})
  set(png ${SORVANE_ICON_DIR}/${size}x${size}/apps/${SORVANE_DESKTOP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SORVANE_ICON_DIR}/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${SORVANE_ICON_SVG}
    DEPENDS ${SORVANE_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} icon" VERBATIM)
  list(APPEND icon_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(sorvane_icons ALL DEPENDS ${icon_files})
install(FILES ${SORVANE_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${PROJECT_SOURCE_DIR}/data/${SORVANE_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(SORVANE_METAINFO ${PROJECT_BINARY_DIR}/data/${SORVANE_DESKTOP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/data/${SORVANE_DESKTOP_ID}.metainfo.xml.in
               ${SORVANE_METAINFO} @ONLY)
install(FILES ${SORVANE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages: version and date filled in, then compressed as Debian wants
# them (gzip -9, no name or time stamp inside, so the same bytes every time).
find_program(GZIP_PROGRAM gzip)
if(NOT GZIP_PROGRAM)
  message(FATAL_ERROR "gzip compresses the manual pages: install gzip")
endif()
set(SORVANE_MAN_PAGES Sorvane.1)
if(TARGET sorvane-analyze)
  list(APPEND SORVANE_MAN_PAGES sorvane-analyze.1)
endif()
set(man_files "")
foreach(page ${SORVANE_MAN_PAGES})
  set(plain ${PROJECT_BINARY_DIR}/doc/${page})
  configure_file(${PROJECT_SOURCE_DIR}/doc/${page}.in ${plain} @ONLY)
  add_custom_command(
    OUTPUT ${plain}.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -f -k ${plain}
    DEPENDS ${plain}
    COMMENT "Compressing the manual page ${page}" VERBATIM)
  list(APPEND man_files ${plain}.gz)
  install(FILES ${plain}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(sorvane_manpages ALL DEPENDS ${man_files})

# The package's changelog, in Debian's format and compressed like the manual
# pages. Its date is the release date in the form of RFC 2822, with the day of
# the week computed from the date (Sakamoto's method).
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" release_date
       "${SORVANE_RELEASE_DATE}")
if(NOT release_date)
  message(FATAL_ERROR "SORVANE_RELEASE_DATE must be YYYY-MM-DD, not ${SORVANE_RELEASE_DATE}")
endif()
set(year ${CMAKE_MATCH_1})
set(day_of_month ${CMAKE_MATCH_3})
string(REGEX REPLACE "^0" "" month "${CMAKE_MATCH_2}")
string(REGEX REPLACE "^0" "" day "${day_of_month}")
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(day_names Sun Mon Tue Wed Thu Fri Sat)
math(EXPR month_index "${month} - 1")
list(GET month_offsets ${month_index} offset)
list(GET month_names ${month_index} month_name)
set(y ${year})
if(month LESS 3)
  math(EXPR y "${y} - 1")
endif()
math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
list(GET day_names ${weekday} day_name)
set(SORVANE_RELEASE_DATE_RFC2822
    "${day_name}, ${day_of_month} ${month_name} ${year} 00:00:00 +0000")
set(SORVANE_CHANGELOG ${PROJECT_BINARY_DIR}/doc/changelog)
configure_file(${PROJECT_SOURCE_DIR}/doc/changelog.in ${SORVANE_CHANGELOG} @ONLY)
add_custom_command(
  OUTPUT ${SORVANE_CHANGELOG}.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -f -k ${SORVANE_CHANGELOG}
  DEPENDS ${SORVANE_CHANGELOG}
  COMMENT "Compressing the changelog" VERBATIM)
add_custom_target(sorvane_changelog ALL DEPENDS ${SORVANE_CHANGELOG}.gz)

# Debian names the documentation folder after the package, whatever the
# project's name (GNUInstallDirs' DOCDIR would be share/doc/Sorvane).
set(SORVANE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/sorvane)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/doc/copyright
              ${PROJECT_SOURCE_DIR}/doc/opencv-license.txt
              ${SORVANE_CHANGELOG}.gz
        DESTINATION ${SORVANE_INSTALL_DOCDIR})

# Suite check: install into a scratch DESTDIR and compare what landed with
# the layout above.
if(SORVANE_BUILD_TESTS)
  if(TARGET sorvane-analyze)
    set(SORVANE_HAS_ANALYZE ON)
  else()
    set(SORVANE_HAS_ANALYZE OFF)
  endif()
  add_test(NAME install_layout
           COMMAND ${CMAKE_COMMAND}
                   -DBUILD_DIR=${PROJECT_BINARY_DIR}
                   -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DSTAGE_DIR=${PROJECT_BINARY_DIR}/install_layout_stage
                   -DHAS_ANALYZE=${SORVANE_HAS_ANALYZE}
                   -DDESKTOP_ID=${SORVANE_DESKTOP_ID}
                   -DVERSION=${PROJECT_VERSION}
                   "-DICON_SIZES=${SORVANE_ICON_SIZES}"
                   -DBINDIR=${CMAKE_INSTALL_BINDIR}
                   -DDATADIR=${CMAKE_INSTALL_DATADIR}
                   -DDATADIR_FROM_BINDIR=${SORVANE_DATADIR_FROM_BINDIR}
                   -DMANDIR=${CMAKE_INSTALL_MANDIR}
                   -DDOCDIR=${SORVANE_INSTALL_DOCDIR}
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckInstallLayout.cmake)
  # cmake --install and cpack both write the build tree's install manifest.
  set_tests_properties(install_layout PROPERTIES TIMEOUT 120 RESOURCE_LOCK install_manifest)
endif()
