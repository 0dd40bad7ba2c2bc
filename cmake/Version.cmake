# The game's version, fixed at configure time: `git describe` in a checkout, the VERSION file
# in a source archive without git, 0.0.0 when neither says. Sets RAGFIGHT_VERSION.
set(RAGFIGHT_VERSION "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" describe --tags --always --dirty
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE RAGFIGHT_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET RESULT_VARIABLE git_status)
  if(NOT git_status EQUAL 0)
    set(RAGFIGHT_VERSION "")
  endif()
  # A new commit or checkout configures again, so the version never names an older commit.
  execute_process(COMMAND "${GIT_EXECUTABLE}" symbolic-ref -q HEAD WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  foreach(ref HEAD ${branch})
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --git-path "${ref}" WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      OUTPUT_VARIABLE ref_file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    get_filename_component(ref_file "${ref_file}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
    if(EXISTS "${ref_file}")
      set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ref_file}")
    endif()
  endforeach()
endif()
if(RAGFIGHT_VERSION STREQUAL "" AND EXISTS "${PROJECT_SOURCE_DIR}/VERSION")
  file(STRINGS "${PROJECT_SOURCE_DIR}/VERSION" RAGFIGHT_VERSION LIMIT_COUNT 1)
  string(STRIP "${RAGFIGHT_VERSION}" RAGFIGHT_VERSION)
endif()
# The version lands in C++ and JavaScript strings and in file names: keep only plain characters.
string(REGEX REPLACE "[^A-Za-z0-9.+~_-]" "" RAGFIGHT_VERSION "${RAGFIGHT_VERSION}")
if(RAGFIGHT_VERSION STREQUAL "")
  set(RAGFIGHT_VERSION "0.0.0")
endif()
message(STATUS "ragfight version ${RAGFIGHT_VERSION}")
