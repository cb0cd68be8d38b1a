# Instrumented builds, switched by two options.
#
# SORVANE_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer on every
#   target of the project (library, program, tools, tests). Any finding ends
#   the process with an error, so a test that triggers one fails. ctest run in
#   such a build folder gives the tests the runtime options below.
# SORVANE_FUZZ: the libFuzzer targets of fuzz/ (clang only). The library is
#   then built with coverage instrumentation and the same sanitizers.
#
# Qt and OpenCV themselves are not instrumented: the sanitizers see only the
# project's own code and the calls it makes into them.
option(SORVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SORVANE_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

if(SORVANE_SANITIZE OR SORVANE_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)

  # Runtime options for every test process that ctest starts in this build
  # folder; a value already in the environment is kept.
  set(SORVANE_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/lsan.supp)
  set(SORVANE_SANITIZER_ENV ${CMAKE_BINARY_DIR}/SanitizerEnvironment.cmake)
  file(WRITE ${SORVANE_SANITIZER_ENV}
"if(NOT DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} \"detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:halt_on_error=1\")
endif()
if(NOT DEFINED ENV{UBSAN_OPTIONS})
  set(ENV{UBSAN_OPTIONS} \"print_stacktrace=1:halt_on_error=1\")
endif()
# OpenCV probes every capture backend when a source is opened. Its gphoto2
# backend has libgphoto2 autodetect cameras, and libgphoto2's USB port driver
# leaks the libusb device list on every probe (hundreds of reports per test,
# from a module it has unloaded, which only slow full unwinding could name).
# No test uses a gphoto2 camera: the instrumented tests run without that
# backend.
if(NOT DEFINED ENV{OPENCV_VIDEOIO_PRIORITY_GPHOTO2})
  set(ENV{OPENCV_VIDEOIO_PRIORITY_GPHOTO2} 0)
endif()
if(NOT DEFINED ENV{LSAN_OPTIONS})
  set(ENV{LSAN_OPTIONS} \"suppressions=${SORVANE_LSAN_SUPPRESSIONS}:print_suppressions=0\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${SORVANE_SANITIZER_ENV})
endif()

if(SORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SORVANE_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  # Coverage feedback for the fuzzer in all the project's code; only the fuzz
  # targets link the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
