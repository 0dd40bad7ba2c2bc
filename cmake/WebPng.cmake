# zlib and libpng for the browser build: compiled from Debian's source packages
# (fetched by tools/web/setup.sh into build/web-deps/zlib and
# build/web-deps/libpng) as static WebAssembly libraries. They answer the same
# find_package(PNG) (and the find_package(ZLIB) inside it) as the native build,
# with the same targets, PNG::PNG and ZLIB::ZLIB.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "cmake/WebPng.cmake is only for the Emscripten build")
endif()
if(TARGET PNG::PNG)
  return()
endif()

set(RAGFIGHT_WEB_ZLIB_SOURCE "${PROJECT_SOURCE_DIR}/build/web-deps/zlib"
    CACHE PATH "Unpacked Debian source package of zlib")
set(RAGFIGHT_WEB_PNG_SOURCE "${PROJECT_SOURCE_DIR}/build/web-deps/libpng"
    CACHE PATH "Unpacked Debian source package of libpng")
foreach(_file "${RAGFIGHT_WEB_ZLIB_SOURCE}/zlib.h" "${RAGFIGHT_WEB_PNG_SOURCE}/png.h")
  if(NOT EXISTS "${_file}")
    message(FATAL_ERROR "${_file} is missing: run tools/web/setup.sh")
  endif()
endforeach()

# Third-party code: its warnings are not ours to fix; always optimised.
set(_zlib "${RAGFIGHT_WEB_ZLIB_SOURCE}")
add_library(ragfight_web_zlib STATIC
  ${_zlib}/adler32.c ${_zlib}/compress.c ${_zlib}/crc32.c ${_zlib}/deflate.c
  ${_zlib}/infback.c ${_zlib}/inffast.c ${_zlib}/inflate.c ${_zlib}/inftrees.c
  ${_zlib}/trees.c ${_zlib}/uncompr.c ${_zlib}/zutil.c)
target_include_directories(ragfight_web_zlib SYSTEM PUBLIC "${_zlib}")
target_compile_options(ragfight_web_zlib PRIVATE -w ${RAGFIGHT_WEB_DEPS_OPT})
add_library(ZLIB::ZLIB ALIAS ragfight_web_zlib)

# libpng's build configuration is the one its sources ship prebuilt.
set(_png "${RAGFIGHT_WEB_PNG_SOURCE}")
set(_png_config "${CMAKE_BINARY_DIR}/web-png")
configure_file("${_png}/scripts/pnglibconf.h.prebuilt" "${_png_config}/pnglibconf.h" COPYONLY)
add_library(ragfight_web_png STATIC
  ${_png}/png.c ${_png}/pngerror.c ${_png}/pngget.c ${_png}/pngmem.c ${_png}/pngpread.c
  ${_png}/pngread.c ${_png}/pngrio.c ${_png}/pngrtran.c ${_png}/pngrutil.c ${_png}/pngset.c
  ${_png}/pngtrans.c ${_png}/pngwio.c ${_png}/pngwrite.c ${_png}/pngwtran.c ${_png}/pngwutil.c)
target_include_directories(ragfight_web_png SYSTEM PUBLIC "${_png}" "${_png_config}")
target_compile_options(ragfight_web_png PRIVATE -w ${RAGFIGHT_WEB_DEPS_OPT})
target_link_libraries(ragfight_web_png PUBLIC ragfight_web_zlib)
add_library(PNG::PNG ALIAS ragfight_web_png)

# find_package(PNG) and find_package(ZLIB) in module mode: pre-set what the
# finders would search for; the targets above already exist, so they are kept.
set(ZLIB_INCLUDE_DIR "${_zlib}" CACHE PATH "" FORCE)
set(ZLIB_LIBRARY_RELEASE ragfight_web_zlib CACHE STRING "" FORCE)
set(PNG_PNG_INCLUDE_DIR "${_png}" CACHE PATH "" FORCE)
set(PNG_LIBRARY_RELEASE ragfight_web_png CACHE STRING "" FORCE)
