# The names a module exports, as the build's objdump lists them, into `out`
# of the caller; for the scripts that hold a built library's exports against
# a list.
function(vx_read_exports objdump library out)
  execute_process(COMMAND "${objdump}" -p "${library}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${objdump} could not read ${library}")
  endif()
  # The name table follows its header, one "[ n] name" line per export.
  string(REPLACE ";" "," dump "${dump}")
  string(REPLACE "\n" ";" dumpLines "${dump}")
  set(exported "")
  set(inTable FALSE)
  foreach(line IN LISTS dumpLines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(inTable TRUE)
    elseif(inTable AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
      list(APPEND exported "${CMAKE_MATCH_1}")
    elseif(inTable)
      break()
    endif()
  endforeach()
  set(${out} ${exported} PARENT_SCOPE)
endfunction()
