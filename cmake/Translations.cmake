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
