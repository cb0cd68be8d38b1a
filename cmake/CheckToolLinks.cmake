# Checks that sorvane-analyze does not load OpenCV's capture library, which
# brings some 240 libraries with it (GStreamer's among them) and had tripled
# the tool's start: the tool reads its videos with FFmpeg's libraries. Run
# with cmake -P; needs TOOL (the tool's path).
if(NOT DEFINED TOOL)
  message(FATAL_ERROR "TOOL is not set")
endif()
execute_process(COMMAND ldd ${TOOL} RESULT_VARIABLE rc OUTPUT_VARIABLE loaded)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd failed on ${TOOL}")
endif()
if(loaded MATCHES "libopencv_videoio")
  message(FATAL_ERROR "sorvane-analyze loads libopencv_videoio")
endif()
string(REGEX MATCHALL "\n" lines "${loaded}")
list(LENGTH lines count)
message(STATUS "sorvane-analyze loads ${count} libraries, not OpenCV's capture")
