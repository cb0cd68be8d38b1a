# Installs the build tree into a scratch DESTDIR with the prefix /usr/local,
# lists what landed and checks it against the expected layout: nothing
# missing, nothing extra, icons of the size their folder names, compressed
# manual pages, and a desktop entry and metainfo that name the installed
# program and icon. Run with cmake -P; needs BUILD_DIR, SOURCE_DIR, STAGE_DIR,
# HAS_ANALYZE, DESKTOP_ID, VERSION, ICON_SIZES, BINDIR, DATADIR,
# DATADIR_FROM_BINDIR, MANDIR and DOCDIR.
foreach(var BUILD_DIR SOURCE_DIR STAGE_DIR HAS_ANALYZE DESKTOP_ID VERSION ICON_SIZES BINDIR
            DATADIR DATADIR_FROM_BINDIR MANDIR DOCDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(prefix /usr/local)
set(root ${STAGE_DIR}${prefix})
file(REMOVE_RECURSE ${STAGE_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/KeepInstallManifest.cmake)
run_keeping_install_manifest(${BUILD_DIR} rc out err
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE_DIR}
          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}); is the project built?\n${out}\n${err}")
endif()

file(GLOB_RECURSE landed RELATIVE ${STAGE_DIR} LIST_DIRECTORIES false ${STAGE_DIR}/*)
list(SORT landed)
list(JOIN landed "\n  " listing)
message(STATUS "Installed under ${STAGE_DIR}:\n  ${listing}")

set(id ${DESKTOP_ID})
set(icons ${prefix}/${DATADIR}/icons/hicolor)
set(expected
    ${prefix}/${BINDIR}/Sorvane
    ${prefix}/${MANDIR}/man1/Sorvane.1.gz
    ${prefix}/${DATADIR}/applications/${id}.desktop
    ${prefix}/${DATADIR}/metainfo/${id}.metainfo.xml
    ${icons}/scalable/apps/${id}.svg
    ${prefix}/${DOCDIR}/LICENSE
    ${prefix}/${DOCDIR}/copyright
    ${prefix}/${DOCDIR}/opencv-license.txt
    ${prefix}/${DOCDIR}/changelog.gz)
foreach(size ${ICON_SIZES})
  list(APPEND expected ${icons}/${size}x${size}/apps/${id}.png)
endforeach()
file(GLOB ts_files ${SOURCE_DIR}/translations/sorvane_*.ts)
if(NOT ts_files)
  message(FATAL_ERROR "no translations/sorvane_*.ts in ${SOURCE_DIR}")
endif()
set(qm_names "")
foreach(ts ${ts_files})
  get_filename_component(name ${ts} NAME_WE)
  list(APPEND expected ${prefix}/${DATADIR}/sorvane/translations/${name}.qm)
  list(APPEND qm_names ${name}.qm)
endforeach()
if(HAS_ANALYZE)
  list(APPEND expected ${prefix}/${BINDIR}/sorvane-analyze
       ${prefix}/${MANDIR}/man1/sorvane-analyze.1.gz)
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

# The program looks for its translations in
# <DATADIR_FROM_BINDIR>/sorvane/translations from its own folder.
foreach(name ${qm_names})
  set(from_bin ${DATADIR_FROM_BINDIR}/sorvane/translations)
  if(NOT EXISTS ${root}/${BINDIR}/${from_bin}/${name})
    string(APPEND problems "${name} is not in ${from_bin} from ${BINDIR}\n")
  endif()
endforeach()

# Each PNG icon is as large as its folder says (width and height from the
# PNG header).
foreach(size ${ICON_SIZES})
  set(png ${root}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${id}.png)
  if(EXISTS ${png})
    file(READ ${png} header LIMIT 24 HEX)
    math(EXPR want "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(REGEX REPLACE "^0x" "" want "${want}")
    string(LENGTH "${want}" digits)
    math(EXPR pad "8 - ${digits}")
    string(REPEAT "0" ${pad} zeros)
    set(want "${zeros}${want}")
    if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452${want}${want}$")
      string(APPEND problems "icon ${size}x${size} is not a ${size}x${size} PNG\n")
    endif()
  endif()
endforeach()

# The manual pages and the changelog are gzip files.
file(GLOB man_pages ${root}/${MANDIR}/man1/*)
foreach(page ${man_pages} ${root}/${DOCDIR}/changelog.gz)
  file(READ ${page} magic LIMIT 2 HEX)
  if(NOT magic STREQUAL "1f8b")
    string(APPEND problems "${page} is not compressed with gzip\n")
  endif()
endforeach()

# The desktop entry starts an installed program by its name, with the files
# opened with it (%F), and shows the icon installed under the desktop id; it
# sets no working directory.
function(entry_value file key out)
  file(STRINGS ${file} lines)
  set(value "")
  foreach(line ${lines})
    if(line MATCHES "^${key}=(.*)$")
      set(value "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
set(desktop ${root}/${DATADIR}/applications/${id}.desktop)
if(EXISTS ${desktop})
  entry_value(${desktop} Exec exec)
  entry_value(${desktop} Icon icon)
  entry_value(${desktop} Path path)
  if(NOT exec STREQUAL "Sorvane %F")
    string(APPEND problems "desktop entry Exec=${exec}, not Sorvane %F\n")
  endif()
  if(NOT icon STREQUAL id)
    string(APPEND problems "desktop entry Icon=${icon}, not ${id}\n")
  endif()
  if(NOT path STREQUAL "")
    string(APPEND problems "desktop entry sets Path=${path}\n")
  endif()
endif()

# The metainfo names the same id, its desktop entry and this version.
set(metainfo ${root}/${DATADIR}/metainfo/${id}.metainfo.xml)
if(EXISTS ${metainfo})
  file(READ ${metainfo} xml)
  foreach(needed "<id>${id}</id>" "<launchable type=\"desktop-id\">${id}.desktop</launchable>"
                 "<release version=\"${VERSION}\"")
    string(FIND "${xml}" "${needed}" at)
    if(at EQUAL -1)
      string(APPEND problems "metainfo lacks ${needed}\n")
    endif()
  endforeach()
endif()

if(problems)
  message(FATAL_ERROR "install layout is wrong (left in ${STAGE_DIR}):\n${problems}")
endif()
file(REMOVE_RECURSE ${STAGE_DIR})
