# The version of a tree without git: a source archive's VERSION file, else 0.0.0; whatever the
# file holds, only plain characters reach the code and the file names.
# Run as: cmake -DVERSION_SCRIPT=<cmake/Version.cmake> -DSCRATCH=<new folder> -P VersionTests.cmake
file(MAKE_DIRECTORY "${SCRATCH}")
set(PROJECT_SOURCE_DIR "${SCRATCH}")

# Writes `text` as the VERSION file (no file when `text` is NONE) and checks what it gives.
function(check text expected)
  file(REMOVE "${SCRATCH}/VERSION")
  if(NOT text STREQUAL "NONE")
    file(WRITE "${SCRATCH}/VERSION" "${text}")
  endif()
  include("${VERSION_SCRIPT}")
  if(NOT RAGFIGHT_VERSION STREQUAL expected)
    message(SEND_ERROR "VERSION [${text}] gave \"${RAGFIGHT_VERSION}\", not \"${expected}\"")
  endif()
endfunction()

check("1.4.2\n" "1.4.2")
check("  2.0-rc1  \n\nignored\n" "2.0-rc1")
check([[1.0"); system("x]] "1.0systemx")
check("\n" "0.0.0")
check("NONE" "0.0.0")
file(REMOVE_RECURSE "${SCRATCH}")
