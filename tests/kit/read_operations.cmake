# Reads the kit's operations list (kit/vxcam_operations.h): sets `names` to
# the operations in order and, for each feature F (LIST, OPEN, TRANSFER,
# PREVIEW, SETTINGS, OPTIONAL), `names_F` to those of that feature.
function(vx_read_kit_operations list_file)
  # Read whole: each line of the macro ends in a backslash, which would
  # escape the separators of a list of lines.
  file(READ "${list_file}" text)
  string(REGEX MATCHALL "X\\(Camera[A-Za-z0-9]+, VXCAM_FEATURE_[A-Z]+\\)" entries "${text}")
  if(NOT entries)
    message(FATAL_ERROR "No operations in ${list_file}")
  endif()
  set(all "")
  foreach(feature LIST OPEN TRANSFER PREVIEW SETTINGS OPTIONAL)
    set(names_${feature} "")
  endforeach()
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "^X\\((Camera[A-Za-z0-9]+), VXCAM_FEATURE_([A-Z]+)\\)$" matched "${entry}")
    list(APPEND all ${CMAKE_MATCH_1})
    list(APPEND names_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
  endforeach()
  set(names ${all} PARENT_SCOPE)
  foreach(feature LIST OPEN TRANSFER PREVIEW SETTINGS OPTIONAL)
    set(names_${feature} ${names_${feature}} PARENT_SCOPE)
  endforeach()
endfunction()
