# Shows both guards of the layers refusing a planted include of a folder
# above: the include check on a tree of its own, and the build, whose
# include roots give a lower folder's code no path to a higher folder.
#   -DSOURCE_DIR=<checkout> -DWORK=<scratch folder> -DCOMPILER=<c++>
#   -DLOWER_INCLUDES=<a lower library's include folders, joined by |>
cmake_minimum_required(VERSION 3.20)
foreach(var SOURCE_DIR WORK COMPILER LOWER_INCLUDES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "planted_include_check: ${var} not given")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})

# The include check: every layer's folder, and in caps/ one file that
# includes a header of twain/, which is above it.
foreach(folder twain preview capture caps frames camera framework records resources kit)
  file(MAKE_DIRECTORY ${WORK}/tree/${folder})
endforeach()
file(WRITE ${WORK}/tree/twain/handlers.h "#pragma once\n")
file(WRITE ${WORK}/tree/caps/planted.cpp "#include \"twain/handlers.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK}/tree -P ${SOURCE_DIR}/cmake/check_includes.cmake
                RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(checked EQUAL 0 OR NOT err MATCHES "caps/planted.cpp includes twain/handlers.h")
  message(FATAL_ERROR "the include check let caps include twain:\n${out}${err}")
endif()

# The build: code of a lower library, with that library's include folders,
# cannot reach a header of twain/, and does reach one of its own layers.
string(REPLACE "|" ";" includes "${LOWER_INCLUDES}")
set(flags "")
foreach(folder IN LISTS includes)
  list(APPEND flags "-I${folder}")
endforeach()
file(WRITE ${WORK}/planted.cpp "#include \"twain/handlers.h\"\n")
file(WRITE ${WORK}/allowed.cpp "#include \"records/twain_types.h\"\n")
execute_process(COMMAND ${COMPILER} ${flags} -fsyntax-only ${WORK}/planted.cpp RESULT_VARIABLE planted
                OUTPUT_QUIET ERROR_VARIABLE plantedErr)
execute_process(COMMAND ${COMPILER} ${flags} -fsyntax-only ${WORK}/allowed.cpp RESULT_VARIABLE allowed
                ERROR_VARIABLE allowedErr)
if(planted EQUAL 0)
  message(FATAL_ERROR "the build let a lower folder's code include twain/handlers.h")
endif()
if(NOT allowed EQUAL 0)
  message(FATAL_ERROR "the lower folder's own layers are out of reach too:\n${allowedErr}")
endif()
message(STATUS "the include check and the include roots both refuse caps -> twain")
