# Writes site/files.json: the game's files with their sizes and content
# hashes, which the page's loader fetches with a progress bar, and the build's
# version, which the page shows. Then writes site/sw.js, the page's service
# worker (TEMPLATE), headed by the build's id and every file of the page with
# its hash: the worker caches exactly these, under a cache named after the id.
# Run as: cmake -DSITE=<site folder> -DVERSION=<version> -DTEMPLATE=<sw.js> -P WriteFileList.cmake
set(entries)
set(game_urls)
foreach(name game.js game.wasm game.data)
  if(EXISTS "${SITE}/${name}")
    file(SIZE "${SITE}/${name}" size)
    file(SHA256 "${SITE}/${name}" hash)
    string(SUBSTRING "${hash}" 0 16 hash)
    list(APPEND entries "    {\"name\": \"${name}\", \"size\": ${size}, \"hash\": \"${hash}\"}")
    # The loader asks for each game file under its hash, so the worker caches that address.
    list(APPEND game_urls "${name}?v=${hash}|${hash}")
  endif()
endforeach()
list(JOIN entries ",\n" body)
file(WRITE "${SITE}/files.json.tmp"
  "{\n  \"version\": \"${VERSION}\",\n  \"js\": \"game.js\",\n  \"wasm\": \"game.wasm\",\n  \"files\": [\n${body}\n  ]\n}\n")
file(RENAME "${SITE}/files.json.tmp" "${SITE}/files.json")

if(NOT TEMPLATE)
  return()
endif()
set(cached)
set(all_hashes)
foreach(name index.html page.css loader.js manifest.webmanifest icon-192.png icon-512.png files.json)
  if(EXISTS "${SITE}/${name}")
    file(SHA256 "${SITE}/${name}" hash)
    string(SUBSTRING "${hash}" 0 16 hash)
    list(APPEND cached "    {\"url\": \"${name}\", \"hash\": \"${hash}\"}")
    string(APPEND all_hashes "${name}:${hash};")
  endif()
endforeach()
foreach(entry IN LISTS game_urls)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 url)
  list(GET parts 1 hash)
  list(APPEND cached "    {\"url\": \"${url}\", \"hash\": \"${hash}\"}")
  string(APPEND all_hashes "${url}:${hash};")
endforeach()
file(SHA256 "${TEMPLATE}" template_hash)
string(APPEND all_hashes "sw:${template_hash}")
string(SHA256 build_id "${all_hashes}")
string(SUBSTRING "${build_id}" 0 16 build_id)
list(JOIN cached ",\n" cached_body)
file(READ "${TEMPLATE}" worker)
file(WRITE "${SITE}/sw.js.tmp"
  "// Written by web/WriteFileList.cmake: the build this worker serves.\nself.ragfightBuild = {\n  \"id\": \"${build_id}\",\n  \"version\": \"${VERSION}\",\n  \"files\": [\n${cached_body}\n  ]\n};\n\n${worker}")
file(RENAME "${SITE}/sw.js.tmp" "${SITE}/sw.js")
