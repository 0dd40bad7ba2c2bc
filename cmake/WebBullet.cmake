# Bullet for the browser build: compiles LinearMath, BulletCollision and
# BulletDynamics from Debian's Bullet source package (fetched by
# tools/web/setup.sh into build/web-deps/bullet) as static WebAssembly
# libraries. The targets carry the names of Debian's shared libraries and the
# include layout of libbullet-dev, so `#include <btBulletDynamicsCommon.h>` and
# both find_package(Bullet) flavours resolve to them unchanged.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "cmake/WebBullet.cmake is only for the Emscripten build")
endif()
if(TARGET BulletDynamics)
  return()
endif()

set(RAGFIGHT_WEB_BULLET_SOURCE "${PROJECT_SOURCE_DIR}/build/web-deps/bullet"
    CACHE PATH "Unpacked Debian source package of Bullet")
set(_bullet_src "${RAGFIGHT_WEB_BULLET_SOURCE}/src")
if(NOT EXISTS "${_bullet_src}/btBulletDynamicsCommon.h")
  message(FATAL_ERROR "Bullet's source is missing at ${RAGFIGHT_WEB_BULLET_SOURCE}: run tools/web/setup.sh")
endif()

# Each part is compiled from every source file of its folder, as Bullet's own
# build does; its headers stay reachable from the package's src/ folder.
foreach(_part LinearMath BulletCollision BulletDynamics)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${_bullet_src}/${_part}/*.cpp")
  add_library(${_part} STATIC ${_sources})
  target_include_directories(${_part} SYSTEM PUBLIC "${_bullet_src}")
  # Third-party code: its warnings are not ours to fix, and it is always
  # optimised, since an unoptimised solver is unplayably slow in a browser.
  target_compile_options(${_part} PRIVATE -w ${RAGFIGHT_WEB_DEPS_OPT})
  set_target_properties(${_part} PROPERTIES
    ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/web-bullet")
endforeach()
target_link_libraries(BulletCollision PUBLIC LinearMath)
target_link_libraries(BulletDynamics PUBLIC BulletCollision)

# FindBullet also asks for the soft-body library, which the game does not use
# and the browser build does not compile: an empty stand-in satisfies it.
add_library(BulletSoftBody INTERFACE)

# find_package(Bullet) in module mode: pre-set what FindBullet would search for.
set(BULLET_INCLUDE_DIR "${_bullet_src}" CACHE PATH "" FORCE)
set(BULLET_DYNAMICS_LIBRARY BulletDynamics CACHE STRING "" FORCE)
set(BULLET_COLLISION_LIBRARY BulletCollision CACHE STRING "" FORCE)
set(BULLET_MATH_LIBRARY LinearMath CACHE STRING "" FORCE)
set(BULLET_SOFTBODY_LIBRARY BulletSoftBody CACHE STRING "" FORCE)

# find_package(Bullet CONFIG): a package file that names the same targets.
set(_bullet_config "${CMAKE_BINARY_DIR}/web-packages/bullet")
file(WRITE "${_bullet_config}/BulletConfig.cmake"
  "set(BULLET_FOUND 1)\n"
  "set(BULLET_DEFINITIONS \"\")\n"
  "set(BULLET_INCLUDE_DIR \"${_bullet_src}\")\n"
  "set(BULLET_INCLUDE_DIRS \"${_bullet_src}\")\n"
  "set(BULLET_LIBRARIES \"LinearMath;BulletCollision;BulletDynamics\")\n"
  "set(BULLET_VERSION_STRING \"3.24\")\n")
set(Bullet_DIR "${_bullet_config}" CACHE PATH "" FORCE)
