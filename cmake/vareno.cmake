# Helpers shared by the folders' CMakeLists.

# Warnings are errors in our own code (Qt and the other libraries come in as system headers).
function(vareno_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Umbrella target that links every subsystem library; the executable and the tests use it.
add_library(vareno_all INTERFACE)

# Files are found by globbing, so a new header reaches a target only when CMake runs again. The
# moc step of a target must then run again too, but the Ninja build only reruns it when its
# timestamp is missing: when the target's list of sources changed, the timestamp is removed.
function(vareno_autogen_follows_sources target sources)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  set(before "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" before)
  endif()
  if(NOT before STREQUAL "${sources}")
    file(WRITE "${list_file}" "${sources}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

# vareno_library(<name> [DEPS <targets>...] [EXCLUDE <file names>...])
# One library per source folder: every .cpp/.h in src/<name> (not recursive) but the excluded
# ones. A folder that has no sources yet stays an interface target so that others may already
# depend on it.
function(vareno_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${sources})
    vareno_warnings(${name})
    vareno_autogen_follows_sources(${name} "${sources}")
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_definitions(${name} PRIVATE VARENO_SHARE_DIR="${PROJECT_SOURCE_DIR}/share")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  target_link_libraries(vareno_all INTERFACE ${name})
endfunction()

# vareno_test(<folder> [DEPS <targets>...])
# One test executable per tests/<folder>, with the shared test main of tests/common.
function(vareno_test folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp"
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${sources})
  vareno_warnings(${exe})
  vareno_autogen_follows_sources(${exe} "${sources}")
  target_link_libraries(${exe} PRIVATE vareno_testmain ${ARG_DEPS})
  target_compile_definitions(${exe} PRIVATE
    VARENO_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    VARENO_SHARE_DIR="${PROJECT_SOURCE_DIR}/share")
  # Each test runs as its own CTest entry so that ctest -j spreads them over the cores.
  include(GoogleTest)
  gtest_discover_tests(${exe}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VARENO_UPDATE_URL="
    DISCOVERY_TIMEOUT 60)
endfunction()
