# FreeType for the browser build: compiled from Debian's source package
# (fetched by tools/web/setup.sh into build/web-deps/freetype) as a static
# WebAssembly library holding only what the game uses: TrueType faces and the
# smooth and distance-field renderers. It answers the same find_package(Freetype)
# as the native build, with the same target, Freetype::Freetype.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "cmake/WebFreetype.cmake is only for the Emscripten build")
endif()
if(TARGET Freetype::Freetype)
  return()
endif()

set(RAGFIGHT_WEB_FREETYPE_SOURCE "${PROJECT_SOURCE_DIR}/build/web-deps/freetype"
    CACHE PATH "Unpacked Debian source package of FreeType")
set(_ft "${RAGFIGHT_WEB_FREETYPE_SOURCE}")
if(NOT EXISTS "${_ft}/include/freetype/freetype.h")
  message(FATAL_ERROR "FreeType's source is missing at ${_ft}: run tools/web/setup.sh")
endif()

# The module list replaces FreeType's full one (its other font formats stay out).
set(_ft_config "${CMAKE_BINARY_DIR}/web-freetype")
file(WRITE "${_ft_config}/ragfight_ftmodule.h"
  "FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )\n"
  "FT_USE_MODULE( FT_Module_Class, sfnt_module_class )\n"
  "FT_USE_MODULE( FT_Module_Class, psnames_module_class )\n"
  "FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )\n"
  "FT_USE_MODULE( FT_Renderer_Class, ft_sdf_renderer_class )\n"
  "FT_USE_MODULE( FT_Renderer_Class, ft_bitmap_sdf_renderer_class )\n")

add_library(ragfight_web_freetype STATIC
  ${_ft}/src/base/ftsystem.c ${_ft}/src/base/ftinit.c ${_ft}/src/base/ftdebug.c
  ${_ft}/src/base/ftbase.c ${_ft}/src/base/ftbbox.c ${_ft}/src/base/ftbitmap.c
  ${_ft}/src/base/ftglyph.c ${_ft}/src/base/ftmm.c
  ${_ft}/src/truetype/truetype.c ${_ft}/src/sfnt/sfnt.c ${_ft}/src/psnames/psnames.c
  ${_ft}/src/smooth/smooth.c ${_ft}/src/sdf/sdf.c ${_ft}/src/gzip/ftgzip.c)
target_include_directories(ragfight_web_freetype SYSTEM PUBLIC "${_ft}/include")
target_include_directories(ragfight_web_freetype PRIVATE "${_ft_config}")
# Compressed (WOFF) faces are inflated by the zlib of cmake/WebPng.cmake, as
# Debian's own build uses the system's.
target_compile_definitions(ragfight_web_freetype PRIVATE
  FT2_BUILD_LIBRARY FT_CONFIG_OPTION_SYSTEM_ZLIB "FT_CONFIG_MODULES_H=<ragfight_ftmodule.h>")
target_link_libraries(ragfight_web_freetype PRIVATE ragfight_web_zlib)
# Third-party code: its warnings are not ours to fix; always optimised.
target_compile_options(ragfight_web_freetype PRIVATE -w ${RAGFIGHT_WEB_DEPS_OPT})
add_library(Freetype::Freetype ALIAS ragfight_web_freetype)

# find_package(Freetype) in module mode: pre-set what the finder would search
# for; the target above already exists, so it is kept.
set(FREETYPE_INCLUDE_DIR_ft2build "${_ft}/include" CACHE PATH "" FORCE)
set(FREETYPE_INCLUDE_DIR_freetype2 "${_ft}/include" CACHE PATH "" FORCE)
set(FREETYPE_LIBRARY ragfight_web_freetype CACHE STRING "" FORCE)
