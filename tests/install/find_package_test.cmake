# cmake -P script: install the runtime's development files into
# WORK_DIR/prefix, then build the program in CONSUMER_DIR against that prefix
# alone twice, with find_package(Ravendel) (checking that the program carries
# its trace table) and with pkg-config, and run each offscreen.
# The program draws, prints the colour it reads back and closes its window.
function(run_consumer program)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${program}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "consumer: pixel ff0000\n")
    message(FATAL_ERROR "${program} ended with ${rc}:\n${out}\n${err}")
  endif()
  message(STATUS "ran ${program}: ok")
endfunction()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
  message(STATUS "${what}: ok")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component ravendel_dev)

foreach(f include/ravendel/ravendel.h lib/cmake/Ravendel/RavendelConfig.cmake ${LIBDIR}/pkgconfig/ravendel.pc
          bin/rv_trace_gen)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# Only the public headers: each names nothing but its fellows and the
# standard library.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*)
foreach(h IN LISTS headers)
  if(NOT h MATCHES "^ravendel/[a-z_]+\\.h$")
    message(FATAL_ERROR "not a public header: include/${h}")
  endif()
  file(STRINGS ${prefix}/include/${h} includes REGEX "^#include")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "^#include <(ravendel/[a-z_]+\\.h|[a-z_]+|std[a-z]+\\.h)>$")
      message(FATAL_ERROR "include/${h} reaches outside the public headers: ${line}")
    endif()
  endforeach()
endforeach()
file(GLOB libs RELATIVE ${prefix}/lib ${prefix}/lib/librv_*.a)
list(SORT libs)
set(expected librv_diag.a librv_dialog.a librv_dialog_core.a librv_fonts.a librv_graphics.a librv_images.a
             librv_platform.a librv_window.a)
if(NOT libs STREQUAL expected)
  message(FATAL_ERROR "expected the runtime libraries ${expected}, found: ${libs}")
endif()
# Nothing of the source tree may leak into the installed package.
get_filename_component(src_root ${CONSUMER_DIR}/../../.. ABSOLUTE)
file(GLOB cmake_files ${prefix}/lib/cmake/Ravendel/*.cmake)
foreach(f IN LISTS cmake_files)
  file(READ ${f} text)
  string(FIND "${text}" "${src_root}/" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${f} names the source tree ${src_root}")
  endif()
endforeach()

# The prefix is the only place the program may find the runtime in.
run("configure" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
run("build" ${CMAKE_COMMAND} --build ${WORK_DIR}/build -j2)

set(program ${WORK_DIR}/build/consumer)
if(NOT EXISTS ${program})
  message(FATAL_ERROR "the program was not built")
endif()
execute_process(COMMAND ${OBJDUMP} -h ${program} OUTPUT_VARIABLE sections)
if(NOT sections MATCHES "\\.trace")
  message(FATAL_ERROR "the program has no .trace section:\n${sections}")
endif()
message(STATUS "built ${program} with its trace table")
# A C++ consumer also runs, and is built a second time through pkg-config.
if(NOT EXISTS ${CONSUMER_DIR}/main.cpp)
  return()
endif()
run_consumer(${program})

# The same program through pkg-config, with nothing but its flags.
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs ravendel RESULT_VARIABLE rc OUTPUT_VARIABLE flags
                ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config --cflags --libs ravendel failed (${rc}): ${err}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
set(pc_program ${WORK_DIR}/consumer_pc)
run("pkg-config build" ${CXX} -std=c++20 ${CONSUMER_DIR}/main.cpp -o ${pc_program} ${flags})
run_consumer(${pc_program})
