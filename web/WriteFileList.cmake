# Writes site/files.json: the game's files with their sizes and content
# hashes, which the page's loader fetches with a progress bar, and the build's
# version, which the page shows.
# Run as: cmake -DSITE=<site folder> -DVERSION=<version> -P WriteFileList.cmake
set(entries)
foreach(name game.js game.wasm game.data)
  if(EXISTS "${SITE}/${name}")
    file(SIZE "${SITE}/${name}" size)
    file(SHA256 "${SITE}/${name}" hash)
    string(SUBSTRING "${hash}" 0 16 hash)
    list(APPEND entries "    {\"name\": \"${name}\", \"size\": ${size}, \"hash\": \"${hash}\"}")
  endif()
endforeach()
list(JOIN entries ",\n" body)
file(WRITE "${SITE}/files.json.tmp"
  "{\n  \"version\": \"${VERSION}\",\n  \"js\": \"game.js\",\n  \"wasm\": \"game.wasm\",\n  \"files\": [\n${body}\n  ]\n}\n")
file(RENAME "${SITE}/files.json.tmp" "${SITE}/files.json")
