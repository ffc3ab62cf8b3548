# The product folders' libraries. Each reaches the headers of the folders it
# links as "<folder>/<header>" through those folders' include roots, and no
# other folder's: an include across the layers fails to build, as the
# include check (check_includes.cmake) says it may not be written.
#
# vx_folder_root(<target> <folder> [INTERFACE]): gives <target> the include
# root of <folder>, a directory of the build that holds only a link to the
# folder, handed on to whatever links <target>.
function(vx_folder_root target folder)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  if(ARGV2 STREQUAL "INTERFACE")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
