# Compiles the Qt Linguist sources in translations/ into .qm files.
# The program looks its translation up as sorvane_<locale>, so each file is
# named sorvane_<language>.ts; the compiled files land in
# ${SORVANE_QM_DIR} of the build tree, where the tests load them. The
# versionless command runs the lrelease of the Qt the build uses (its
# LinguistTools are found with Qt in the top-level list).

file(GLOB SORVANE_TS_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/translations/sorvane_*.ts)
set(SORVANE_QM_DIR ${PROJECT_BINARY_DIR}/translations)
set_source_files_properties(${SORVANE_TS_FILES} PROPERTIES OUTPUT_LOCATION ${SORVANE_QM_DIR})
qt_add_translation(SORVANE_QM_FILES ${SORVANE_TS_FILES})
add_custom_target(sorvane_translations ALL DEPENDS ${SORVANE_QM_FILES})
# A copy beside the build tree's program, in the folder it searches after the
# installed ones (InstallPaths.h), so that it runs in the user's language.
add_custom_command(TARGET sorvane_translations POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:Sorvane>/translations
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SORVANE_QM_FILES}
          $<TARGET_FILE_DIR:Sorvane>/translations
  VERBATIM)
