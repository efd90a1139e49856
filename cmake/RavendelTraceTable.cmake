# rv_add_trace_table(<target>): after every link of the executable <target>,
# generates its ".trace" table and adds it to the program image, where the
# run-time tracebacks read routine names, source files and lines.
# Used in the runtime's own tree and, installed, by programs built on it.

if(NOT CMAKE_OBJCOPY)
  find_program(CMAKE_OBJCOPY objcopy REQUIRED)
endif()

function(rv_add_trace_table target)
  if(TARGET rv_trace_gen)
    # Built in this tree: the generator must exist before the program links.
    add_dependencies(${target} rv_trace_gen)
    set(gen $<TARGET_FILE:rv_trace_gen>)
  else()
    set(gen $<TARGET_FILE:Ravendel::rv_trace_gen>)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${gen} $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.trace
    COMMAND ${CMAKE_OBJCOPY} --add-section .trace=$<TARGET_FILE:${target}>.trace
            --set-section-flags .trace=readonly,contents $<TARGET_FILE:${target}>
    COMMENT "Adding the trace table to ${target}"
    VERBATIM)
endfunction()
