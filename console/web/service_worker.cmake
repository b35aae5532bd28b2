# Writes the page's service worker with this build's version, files and
# their SHA-256 digests:
#   cmake -DPAGE=DIR -DFILES=a,b,... -DTEMPLATE=sw.js -DOUT=DIR/sw.js -P service_worker.cmake
# The version is a digest of every file the page is made of, so any change
# to the game or the page is a new version. "./" is the page itself.
string(REPLACE "," ";" file_list "${FILES}")
set(digests "")
set(digest_list "")
foreach(file IN LISTS file_list)
  if(file STREQUAL "./")
    file(SHA256 "${PAGE}/index.html" digest)
  else()
    file(SHA256 "${PAGE}/${file}" digest)
    string(APPEND digests "${file}:${digest}\n")
  endif()
  list(APPEND digest_list "${digest}")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 PAGE_VERSION)
set(PAGE_FILES "${FILES}")
string(JOIN "," PAGE_DIGESTS ${digest_list})
configure_file("${TEMPLATE}" "${OUT}" @ONLY)

# A file the page no longer has must not stay behind from an earlier build,
# where it would be served, or shipped with the folder ("./" is index.html).
file(GLOB present RELATIVE "${PAGE}" LIST_DIRECTORIES false "${PAGE}/*")
get_filename_component(worker "${OUT}" NAME)
set(page_has ${file_list} ${worker})
list(FIND file_list "./" at)
if(NOT at EQUAL -1)
  list(APPEND page_has index.html)
endif()
foreach(file IN LISTS present)
  list(FIND page_has "${file}" kept)
  if(kept EQUAL -1)
    message(STATUS "The page no longer has ${file}: removed")
    file(REMOVE "${PAGE}/${file}")
  endif()
endforeach()
