# velmora_library(<folder> [DEPS targets...])
# One static library per folder of src/, built from every .cpp file in it.
# The target is velmora_<folder>; headers are included as "<folder>/Name.h".
function(velmora_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(velmora_${folder} STATIC ${sources})
    target_include_directories(velmora_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(velmora_${folder} PUBLIC ${ARG_DEPS})
  else()
    # A folder with headers only (or none yet).
    add_library(velmora_${folder} INTERFACE)
    target_include_directories(velmora_${folder} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(velmora_${folder} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# velmora_tests(<folder> [DEPS targets...])
# One test program per folder of tests/, built from every .cpp file in it.
# Each test runs with a fresh home, configuration and temporary folder.
function(velmora_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${folder}_tests ${sources})
  target_link_libraries(${folder}_tests PRIVATE velmora_test_main ${ARG_DEPS})
  target_compile_definitions(${folder}_tests PRIVATE
    VELMORA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    VELMORA_SOURCE_DATA="${PROJECT_SOURCE_DIR}/data")
  gtest_discover_tests(${folder}_tests DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600)
endfunction()
