# What `cmake --install` puts where, and the Debian package `cpack -G DEB` builds from it.
# The tree is relocatable: the executable finds share/ragfight/content from its own folder.
if(EMSCRIPTEN)
  return()
endif()

install(DIRECTORY "${PROJECT_SOURCE_DIR}/content/" DESTINATION "${CMAKE_INSTALL_DATADIR}/ragfight/content"
  PATTERN "tests" EXCLUDE)
install(FILES "${PROJECT_SOURCE_DIR}/app/ragfight.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
foreach(size 192 512)
  install(FILES "${PROJECT_SOURCE_DIR}/web/page/icon-${size}.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME ragfight.png)
endforeach()
# The shipped font's licence; the game's own goes beside it when the repository has one.
install(FILES "${PROJECT_SOURCE_DIR}/content/fonts/LICENSE-DejaVu.txt" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
if(EXISTS "${PROJECT_SOURCE_DIR}/LICENSE")
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
endif()

set(CPACK_PACKAGE_NAME ragfight)
set(CPACK_PACKAGE_VENDOR "ragfight developers")
set(CPACK_PACKAGE_CONTACT "ragfight developers <ragfight@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fighting game whose fighters are physics-driven ragdolls")
set(CPACK_PACKAGE_VERSION "${RAGFIGHT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ragfight)
set(CPACK_STRIP_FILES ON)
# Debian wants a version that starts with a digit and sorts: a bare commit (no tag yet) becomes
# 0.0.0+g<commit>, and the dashes of `git describe` become plus signs so no part reads as a
# Debian revision.
string(REGEX REPLACE "^v" "" deb_version "${RAGFIGHT_VERSION}")
if(NOT deb_version MATCHES "^[0-9]" OR deb_version MATCHES "^[0-9a-f]+(-dirty)?$")
  set(deb_version "0.0.0+g${deb_version}")
endif()
string(REPLACE "-" "+" deb_version "${deb_version}")
set(CPACK_DEBIAN_PACKAGE_VERSION "${deb_version}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime dependencies come from the libraries the executable links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION "Two ragdoll fighters, moved by their own muscles under real physics, punch and kick
until one falls. Built for touch screens; plays with a keyboard, a mouse or a gamepad.")
include(CPack)
