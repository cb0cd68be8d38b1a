# Installs the build tree into a scratch DESTDIR with the prefix /usr/local,
# lists what landed and checks it against the expected layout: nothing
# missing, nothing extra, and a desktop entry whose paths resolve to the
# installed program and icon. Run with cmake -P; needs BUILD_DIR, SOURCE_DIR,
# STAGE_DIR, HAS_ANALYZE, BINDIR, DATADIR and MANDIR.
foreach(var BUILD_DIR SOURCE_DIR STAGE_DIR HAS_ANALYZE BINDIR DATADIR MANDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(prefix /usr/local)
set(root ${STAGE_DIR}${prefix})
file(REMOVE_RECURSE ${STAGE_DIR})

# cmake --install rewrites install_manifest.txt in the build tree; put back
# the one of a real install, if there is one, so that it still lists the
# files of that install.
set(manifest ${BUILD_DIR}/install_manifest.txt)
set(had_manifest FALSE)
if(EXISTS ${manifest})
  file(READ ${manifest} saved_manifest)
  set(had_manifest TRUE)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE_DIR}
          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(had_manifest)
  file(WRITE ${manifest} "${saved_manifest}")
else()
  file(REMOVE ${manifest})
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}); is the project built?\n${out}\n${err}")
endif()

file(GLOB_RECURSE landed RELATIVE ${STAGE_DIR} LIST_DIRECTORIES false ${STAGE_DIR}/*)
list(SORT landed)
list(JOIN landed "\n  " listing)
message(STATUS "Installed under ${STAGE_DIR}:\n  ${listing}")

set(expected
    ${prefix}/${BINDIR}/Sorvane
    ${prefix}/${DATADIR}/sorvane/stone.ico
    ${prefix}/${DATADIR}/applications/sorvane.desktop)
file(GLOB ts_files ${SOURCE_DIR}/translations/sorvane_*.ts)
if(NOT ts_files)
  message(FATAL_ERROR "no translations/sorvane_*.ts in ${SOURCE_DIR}")
endif()
foreach(ts ${ts_files})
  get_filename_component(name ${ts} NAME_WE)
  list(APPEND expected ${prefix}/bin/sorvane/${name}.qm)
endforeach()
if(HAS_ANALYZE)
  list(APPEND expected ${prefix}/${BINDIR}/sorvane-analyze)
  if(EXISTS ${SOURCE_DIR}/doc/sorvane-analyze.1)
    list(APPEND expected ${prefix}/${MANDIR}/man1/sorvane-analyze.1)
  endif()
endif()
string(REGEX REPLACE "^/" "" expected "${expected}")
string(REGEX REPLACE ";/" ";" expected "${expected}")

set(missing ${expected})
list(REMOVE_ITEM missing ${landed})
set(extra ${landed})
list(REMOVE_ITEM extra ${expected})
set(problems "")
if(missing)
  string(APPEND problems "missing: ${missing}\n")
endif()
if(extra)
  string(APPEND problems "not expected: ${extra}\n")
endif()

foreach(program Sorvane sorvane-analyze)
  set(path ${root}/${BINDIR}/${program})
  if(EXISTS ${path})
    execute_process(COMMAND test -x ${path} RESULT_VARIABLE not_executable)
    if(not_executable)
      string(APPEND problems "${program} is not executable\n")
    endif()
  endif()
endforeach()

# The desktop entry must start the installed program in the folder that
# holds stone.ico, and show that icon.
set(desktop ${root}/${DATADIR}/applications/sorvane.desktop)
if(EXISTS ${desktop})
  file(STRINGS ${desktop} entry)
  foreach(key Exec Path Icon)
    set(value "")
    foreach(line ${entry})
      if(line MATCHES "^${key}=(.*)$")
        set(value "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(value STREQUAL "")
      string(APPEND problems "desktop entry has no ${key}=\n")
      continue()
    endif()
    if(key STREQUAL "Exec")
      set(target "${value}")
    elseif(key STREQUAL "Path")
      set(target "${value}/stone.ico")
    else()
      set(target "${value}")
    endif()
    if(NOT target MATCHES "^/" OR NOT EXISTS ${STAGE_DIR}${target})
      string(APPEND problems "desktop entry ${key}=${value}: ${target} was not installed\n")
    endif()
  endforeach()
endif()

if(problems)
  message(FATAL_ERROR "install layout is wrong (left in ${STAGE_DIR}):\n${problems}")
endif()
file(REMOVE_RECURSE ${STAGE_DIR})
