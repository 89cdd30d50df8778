# cmake -DSOURCE_DIR=<repo> -P CheckLayers.cmake
# Fails when a unit under src/ includes a header of a unit at its own level or
# above: platform <- general, audio <- game, core, loadingscene, plugin, lobby.
# Arrows run one way, so a lower unit never names a higher one and the top
# units reach each other only through the contract in general/.
set(rank_platform 0)
set(rank_general 1)
# The audio device library, loaded by the platform at run time.
set(rank_audio 1)
foreach(top game core loadingscene plugin lobby)
  set(rank_${top} 2)
endforeach()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.in)
set(faults 0)
foreach(rel IN LISTS sources)
  string(REGEX MATCH "^[^/]+" unit "${rel}")
  if(NOT DEFINED rank_${unit})
    message(SEND_ERROR "src/${rel}: folder '${unit}' is no known build unit; give it a rank in cmake/CheckLayers.cmake")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${rel} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/.*" "\\1" target "${line}")
    if(target STREQUAL unit OR NOT DEFINED rank_${target})
      continue()
    endif()
    if(NOT rank_${target} LESS rank_${unit})
      message(SEND_ERROR "src/${rel}: ${unit} must not include ${target}/ (${line})")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) run against the unit order")
endif()
list(LENGTH sources count)
message(STATUS "include layers: ${count} files, every include runs down")
