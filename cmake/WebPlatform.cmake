# The browser build's platform layer, pulled in by the `web` preset through
# CMAKE_PROJECT_INCLUDE right after project(): it makes the same
# find_package() calls and link names of the native build resolve to their
# Emscripten counterparts, compiles Bullet, zlib, libpng and FreeType from
# Debian's sources, and provides
# ragfight_web_executable() to turn one executable into the page's game.
if(NOT EMSCRIPTEN OR DEFINED RAGFIGHT_WEB_PLATFORM_INCLUDED)
  return()
endif()
set(RAGFIGHT_WEB_PLATFORM_INCLUDED ON)

option(RAGFIGHT_WEB_EXCEPTIONS "Let C++ exceptions be caught in the browser build" ON)
# WebAssembly's own exception handling (Chromium 95+, Firefox 100+, Safari 15.2+) costs nothing
# until something throws; JavaScript's catching wraps every call that may throw.
option(RAGFIGHT_WEB_WASM_EXCEPTIONS "Catch them with WebAssembly's exception handling" ON)
option(RAGFIGHT_WEB_SIMD "Let the compiler use WebAssembly's 128-bit SIMD" ON)
# Link-time optimisation: a duel frame 3-8 % faster (tools/web/bench.sh), for a link of about a
# minute and 1 % more download.
option(RAGFIGHT_WEB_LTO "Link-time optimisation of the browser build" ON)
# Optimisation of the libraries compiled from source (Bullet above all).
set(RAGFIGHT_WEB_DEPS_OPT "-O3" CACHE STRING "Optimisation flag of the browser build's libraries")

# Debian's Emscripten runs its optimiser under Node and needs Debian's Node
# modules (acorn) for it; the linker launcher puts them in reach however the
# build is started.
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

if(RAGFIGHT_WEB_EXCEPTIONS AND RAGFIGHT_WEB_WASM_EXCEPTIONS)
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
elseif(RAGFIGHT_WEB_EXCEPTIONS)
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
endif()
if(RAGFIGHT_WEB_SIMD)
  add_compile_options(-msimd128)
  add_link_options(-msimd128)
endif()
if(RAGFIGHT_WEB_LTO)
  add_compile_options(-flto)
  add_link_options(-flto)
endif()
# The WebAssembly compiler leaves glm's small vector and matrix functions out of line where the
# desktop's inlines them; inlined, the browser's transforms and drawing lists are faster.
add_compile_definitions(GLM_FORCE_INLINE)

# Header-only libraries come from Debian's /usr/include, but that folder also
# holds the host's C library, which must never shadow Emscripten's. Each
# library is reached through a folder holding only a link to it.
set(_web_headers "${CMAKE_BINARY_DIR}/web-headers")
set(_web_packages "${CMAKE_BINARY_DIR}/web-packages")
foreach(_dir nlohmann glm)
  if(EXISTS "/usr/include/${_dir}" AND NOT EXISTS "${_web_headers}/${_dir}/${_dir}")
    file(MAKE_DIRECTORY "${_web_headers}/${_dir}")
    file(CREATE_LINK "/usr/include/${_dir}" "${_web_headers}/${_dir}/${_dir}" SYMBOLIC)
  endif()
endforeach()

# Writes a package file for find_package(<name>) in config mode.
function(_ragfight_web_package name version body)
  file(WRITE "${_web_packages}/${name}/${name}Config.cmake" "${body}")
  file(WRITE "${_web_packages}/${name}/${name}ConfigVersion.cmake"
    "set(PACKAGE_VERSION ${version})\n"
    "if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)\n"
    "  set(PACKAGE_VERSION_COMPATIBLE FALSE)\n"
    "else()\n"
    "  set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
    "endif()\n")
  set(${name}_DIR "${_web_packages}/${name}" CACHE PATH "" FORCE)
endfunction()

_ragfight_web_package(nlohmann_json 3.11.2 "
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES \"${_web_headers}/nlohmann\")
endif()
")
_ragfight_web_package(glm 0.9.9.8 "
if(NOT TARGET glm::glm)
  add_library(glm::glm INTERFACE IMPORTED)
  set_target_properties(glm::glm PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES \"${_web_headers}/glm\")
endif()
if(NOT TARGET glm)
  add_library(glm INTERFACE IMPORTED)
  set_target_properties(glm PROPERTIES INTERFACE_LINK_LIBRARIES glm::glm)
endif()
")
# GLFW is Emscripten's own JavaScript implementation on top of the canvas.
_ragfight_web_package(glfw3 3.3.8 "
if(NOT TARGET glfw)
  add_library(glfw INTERFACE IMPORTED)
  set_target_properties(glfw PROPERTIES INTERFACE_LINK_OPTIONS \"-sUSE_GLFW=3\")
endif()
")

# OpenGL is WebGL 2 (OpenGL ES 3.0); OpenAL is Emscripten's Web Audio backend.
# The module-mode finders are answered with the same imported targets.
if(NOT TARGET OpenGL::GL)
  add_library(OpenGL::GL INTERFACE IMPORTED)
  set_target_properties(OpenGL::GL PROPERTIES
    INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
  add_library(OpenGL::OpenGL ALIAS OpenGL::GL)
  add_library(OpenGL::GLES3 ALIAS OpenGL::GL)
endif()
set(OPENGL_FOUND TRUE CACHE BOOL "" FORCE)
set(OpenGL_FOUND TRUE CACHE BOOL "" FORCE)
set(OPENGL_opengl_LIBRARY OpenGL::GL CACHE STRING "" FORCE)
set(OPENGL_gl_LIBRARY OpenGL::GL CACHE STRING "" FORCE)
set(OPENGL_gles3_LIBRARY OpenGL::GL CACHE STRING "" FORCE)
set(OPENGL_glx_LIBRARY OpenGL::GL CACHE STRING "" FORCE)
set(OPENGL_egl_LIBRARY OpenGL::GL CACHE STRING "" FORCE)
if(NOT TARGET OpenAL::OpenAL)
  add_library(OpenAL::OpenAL INTERFACE IMPORTED)
  set_target_properties(OpenAL::OpenAL PROPERTIES INTERFACE_LINK_LIBRARIES openal)
endif()
set(OPENAL_LIBRARY OpenAL::OpenAL CACHE STRING "" FORCE)
set(OPENAL_INCLUDE_DIR "${EMSCRIPTEN_SYSROOT}/include/AL" CACHE PATH "" FORCE)

include("${CMAKE_CURRENT_LIST_DIR}/WebBullet.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/WebPng.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/WebFreetype.cmake")

# Makes `target` the page's program: it is linked as build/<preset>/site/game.js
# and game.wasm (plus game.data when PRELOAD folders are given, each as
# "<folder>@<path in the game's file system>"), next to the page from web/.
function(ragfight_web_executable target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PRELOAD")
  if(TARGET ragfight_web_game)
    message(FATAL_ERROR "ragfight_web_executable: ${target} and an earlier target both claim the page")
  endif()
  add_custom_target(ragfight_web_game ALL DEPENDS ${target} ragfight_web_page)
  set(site "${CMAKE_BINARY_DIR}/site")
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME game
    RUNTIME_OUTPUT_DIRECTORY "${site}")
  target_link_libraries(${target} PRIVATE ragfight_web)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    "SHELL:-s EXPORTED_RUNTIME_METHODS=[\"FS\",\"UTF8ToString\",\"ccall\",\"addRunDependency\",\"removeRunDependency\"]")
  if(NOT arg_PRELOAD)
    file(REMOVE "${site}/game.data")
  endif()
  foreach(entry IN LISTS arg_PRELOAD)
    target_link_options(${target} PRIVATE "SHELL:--preload-file \"${entry}\"")
    string(REGEX REPLACE "@.*$" "" folder "${entry}")
    # Every file, so that editing one repacks the data (a folder's time changes only when
    # entries come and go).
    file(GLOB_RECURSE packed CONFIGURE_DEPENDS "${folder}/*")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${packed})
  endforeach()
  # After the game and the page are both in place (a custom target's step runs at every build),
  # so the file list and the service worker always name this build's files.
  add_custom_command(TARGET ragfight_web_game POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DVERSION=${RAGFIGHT_VERSION}
            -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/page/sw.js -P "${PROJECT_SOURCE_DIR}/web/WriteFileList.cmake"
    VERBATIM)
endfunction()

# The browser platform (runtime/platform/web) and the page (web/) come before the game's
# modules, so they get the project's language level here and set their own warnings.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
add_subdirectory("${PROJECT_SOURCE_DIR}/runtime/platform/web" "${CMAKE_BINARY_DIR}/platform-web")
add_subdirectory("${PROJECT_SOURCE_DIR}/web" "${CMAKE_BINARY_DIR}/web-page")
