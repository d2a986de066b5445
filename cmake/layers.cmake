# gabby_layer(<layer> FOLDERS <dir>... [USES <layer>...] [LINKS <target>...]
#             [TEST_ONLY] [PROGRAMS])
#
# One row of the layer table: the library gabby_<layer> built from the .cpp
# files of its folders, linked to the layers it may use. TEST_ONLY layers are
# built only with the tests; PROGRAMS rows hold main() files, which are
# checked but built by their own add_executable.
set_property(GLOBAL PROPERTY GABBY_LAYER_ROWS "")

function(gabby_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 L "TEST_ONLY;PROGRAMS" "" "FOLDERS;USES;LINKS")
  string(REPLACE ";" "," folders "${L_FOLDERS}")
  string(REPLACE ";" "," used "${L_USES}")
  set_property(GLOBAL APPEND PROPERTY GABBY_LAYER_ROWS "${layer}|${folders}|${used}")
  if(L_PROGRAMS OR (L_TEST_ONLY AND NOT GABBY_TESTS))
    return()
  endif()
  set(sources "")
  foreach(folder ${L_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  set(uses "")
  foreach(used ${L_USES})
    list(APPEND uses gabby_${used})
  endforeach()
  set(name gabby_${layer})
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} ${scope} ${uses} ${L_LINKS})
endfunction()

# The table as the layer check reads it: one "layer|folders|uses" row a
# line, the lists separated by commas.
function(gabby_write_layer_table)
  get_property(rows GLOBAL PROPERTY GABBY_LAYER_ROWS)
  file(WRITE ${PROJECT_BINARY_DIR}/layer_table.txt "")
  foreach(row ${rows})
    file(APPEND ${PROJECT_BINARY_DIR}/layer_table.txt "${row}\n")
  endforeach()
endfunction()
