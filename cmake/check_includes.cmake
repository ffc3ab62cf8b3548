cmake_minimum_required(VERSION 3.20)
# Fails when a product folder includes a header of a folder above it, or when
# the folders' includes form a cycle. Run as
#   cmake -DSOURCE_DIR=<checkout> -P cmake/check_includes.cmake
# Layers, top first (folders of one layer joined by |); a folder may include
# only the layers below its own. The TWAIN records (records/) are the
# vocabulary every layer speaks, so they sit below all of them, beside the
# camera library kit's records (kit/) and the resources' identifiers. The
# build's include roots (folder_library.cmake) refuse the same includes.
set(layers "twain" "preview" "capture" "caps|frames" "camera" "framework" "records|resources|kit")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not set")
endif()
# A relative folder (".") is taken from where cmake runs.
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(folders "")
list(LENGTH layers count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET layers ${i} layer)
  string(REPLACE "|" ";" members "${layer}")
  foreach(folder IN LISTS members)
    set(rank_${folder} ${i})
    list(APPEND folders ${folder})
  endforeach()
endforeach()

# The folder a file belongs to.
function(node_of path out)
  string(REGEX REPLACE "/.*" "" folder "${path}")
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

set(failures "")
set(edges "")
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    message(FATAL_ERROR "no folder ${SOURCE_DIR}/${folder}: the layers name a folder that is not there")
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h
       ${SOURCE_DIR}/${folder}/*.c ${SOURCE_DIR}/${folder}/*.inc)
  foreach(source IN LISTS sources)
    node_of(${source} from)
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      if(NOT header MATCHES "/")
        set(header ${folder}/${header})  # beside the including file
      endif()
      string(REGEX REPLACE "/.*" "" top "${header}")
      if(NOT DEFINED rank_${top})
        continue()  # a system or stand-in header
      endif()
      node_of(${header} to)
      if(to STREQUAL from)
        continue()
      endif()
      list(APPEND edges "${from}>${to}")
      if(NOT rank_${to} GREATER rank_${from})
        list(APPEND failures "${source} includes ${header}: ${from} may not include ${to}")
      endif()
    endforeach()
  endforeach()
endforeach()

# Cycles: repeatedly take away nodes that include nothing left; what remains cycles.
list(REMOVE_DUPLICATES edges)
set(remaining ${folders})
set(progress TRUE)
while(progress)
  set(progress FALSE)
  foreach(node IN LISTS remaining)
    set(leaf TRUE)
    foreach(edge IN LISTS edges)
      if(edge MATCHES "^${node}>(.*)$" AND CMAKE_MATCH_1 IN_LIST remaining)
        set(leaf FALSE)
      endif()
    endforeach()
    if(leaf)
      list(REMOVE_ITEM remaining ${node})
      set(progress TRUE)
    endif()
  endforeach()
endwhile()
if(remaining)
  list(JOIN remaining ", " cycle)
  list(APPEND failures "the includes of these folders form a cycle: ${cycle}")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes against the folders' layers:\n  ${text}")
endif()
list(LENGTH edges edgeCount)
message(STATUS "Includes follow the layers: ${edgeCount} arrows between folders, all downward")
