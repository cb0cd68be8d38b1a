# Builds the Debian package with cpack into PACKAGE_DIR and checks it: the
# dependencies computed from the binaries plus the camera enumeration's, those
# of the build's Qt only, one version in the package, sorvane-analyze
# --version, the manual pages, the metainfo and the changelog, and lintian
# with neither errors nor warnings (its informational tags are shown). Run
# with cmake -P; needs BUILD_DIR, PACKAGE_DIR, CPACK, LINTIAN (empty when
# lintian was not found) and SORVANE_QT (the build's Qt major version).
foreach(var BUILD_DIR PACKAGE_DIR CPACK LINTIAN SORVANE_QT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
if(NOT LINTIAN OR NOT EXISTS "${LINTIAN}")
  message(FATAL_ERROR "lintian is not installed: install lintian (scripts/install-deps.sh) "
                      "and configure again")
endif()

file(REMOVE_RECURSE ${PACKAGE_DIR})

# cpack installs through the build tree's install script.
include(${CMAKE_CURRENT_LIST_DIR}/KeepInstallManifest.cmake)
run_keeping_install_manifest(${BUILD_DIR} rc out err
  COMMAND ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -B ${PACKAGE_DIR})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed (${rc}); is the project built?\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${PACKAGE_DIR}/_CPack_Packages)

file(GLOB debs ${PACKAGE_DIR}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} .deb files in ${PACKAGE_DIR}, not one:\n${out}")
endif()
message(STATUS "Package: ${debs}")

set(problems "")
execute_process(COMMAND dpkg-deb --field ${debs} Depends
                RESULT_VARIABLE rc OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE)
message(STATUS "Depends: ${depends}")
# The Qt of the build, and no other: the libraries are those of its major
# version (QCustomPlot's Qt 6 build too), never the other's.
if(SORVANE_QT STREQUAL "6")
  set(needed_packages gstreamer1.0-plugins-good libqt6core6 libqt6multimedia6
      libqcustomplot2.1-qt6 libopencv-core)
  set(foreign libqt5)
else()
  set(needed_packages libqt5multimedia5-plugins libqt5core5a libqcustomplot libopencv-core)
  set(foreign libqt6)
endif()
foreach(needed ${needed_packages})
  string(FIND "${depends}" "${needed}" at)
  if(at EQUAL -1)
    string(APPEND problems "the package does not depend on ${needed}\n")
  endif()
endforeach()
string(FIND "${depends}" "${foreign}" at)
if(NOT at EQUAL -1)
  string(APPEND problems "a Qt ${SORVANE_QT} package depends on ${foreign}\n")
endif()

# One version everywhere, the package's own.
execute_process(COMMAND dpkg-deb --field ${debs} Version
                OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
set(unpacked ${PACKAGE_DIR}/unpacked)
execute_process(COMMAND dpkg-deb --extract ${debs} ${unpacked} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb could not unpack ${debs}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                        ${unpacked}/usr/bin/sorvane-analyze --version
                OUTPUT_VARIABLE shown OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT shown STREQUAL "sorvane-analyze ${version}")
  string(APPEND problems "sorvane-analyze --version says \"${shown}\", the package ${version}\n")
endif()
file(GLOB pages ${unpacked}/usr/share/man/man1/*.1.gz)
foreach(page ${pages} ${unpacked}/usr/share/doc/sorvane/changelog.gz)
  execute_process(COMMAND gzip -dc ${page} OUTPUT_VARIABLE text)
  get_filename_component(name ${page} NAME)
  if(name STREQUAL "changelog.gz")
    set(wanted "^sorvane \\(${version}\\) ")
  else()
    set(wanted "\n\\.TH [^\n]* \"Sorvane ${version}\"")
  endif()
  if(NOT text MATCHES "${wanted}")
    string(APPEND problems "${name} does not carry the version ${version}\n")
  endif()
endforeach()
file(GLOB metainfo ${unpacked}/usr/share/metainfo/*.metainfo.xml)
file(READ ${metainfo} text)
string(FIND "${text}" "<release version=\"${version}\"" at)
if(at EQUAL -1)
  string(APPEND problems "the metainfo's release is not ${version}\n")
endif()
file(REMOVE_RECURSE ${unpacked})

execute_process(
  COMMAND ${LINTIAN} --fail-on error,warning --display-info ${debs}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("lintian:\n${out}${err}")
if(NOT rc EQUAL 0)
  string(APPEND problems "lintian found errors or warnings (${rc})\n")
endif()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
