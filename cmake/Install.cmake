# Install layout (default prefix /usr/local):
#   bin/Sorvane, bin/sorvane-analyze
#   bin/sorvane/sorvane_<language>.qm   where the program looks for its translation
#   share/sorvane/stone.ico             the window icon, found in the working directory
#   share/applications/sorvane.desktop  starts Sorvane from share/sorvane
#   share/man/man1/sorvane-analyze.1
include(GNUInstallDirs)

install(TARGETS Sorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET sorvane-analyze)
  install(TARGETS sorvane-analyze RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The program reads its translation from the fixed folder
# /usr/local/bin/sorvane, so this is bin/ whatever CMAKE_INSTALL_BINDIR says.
install(FILES ${SORVANE_QM_FILES} DESTINATION bin/sorvane)

set(SORVANE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/sorvane)
install(FILES ${PROJECT_SOURCE_DIR}/data/stone.ico DESTINATION ${SORVANE_INSTALL_DATADIR})

# The desktop entry names absolute paths, so it is written at install time
# with the prefix actually used (cmake --install --prefix may change it).
set(SORVANE_DESKTOP_IN ${PROJECT_SOURCE_DIR}/data/sorvane.desktop.in)
set(SORVANE_DESKTOP_OUT ${PROJECT_BINARY_DIR}/data/sorvane.desktop)
install(CODE "
  set(SORVANE_BIN_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(SORVANE_DATA_DIR \"\${CMAKE_INSTALL_PREFIX}/${SORVANE_INSTALL_DATADIR}\")
  configure_file(\"${SORVANE_DESKTOP_IN}\" \"${SORVANE_DESKTOP_OUT}\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"${SORVANE_DESKTOP_OUT}\")
")

# The manual page is installed with its tool, once it has been written.
set(SORVANE_MAN_PAGE ${PROJECT_SOURCE_DIR}/doc/sorvane-analyze.1)
if(TARGET sorvane-analyze)
  install(FILES ${SORVANE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 OPTIONAL)
endif()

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
                   -DBINDIR=${CMAKE_INSTALL_BINDIR}
                   -DDATADIR=${CMAKE_INSTALL_DATADIR}
                   -DMANDIR=${CMAKE_INSTALL_MANDIR}
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckInstallLayout.cmake)
  set_tests_properties(install_layout PROPERTIES TIMEOUT 120)
endif()
