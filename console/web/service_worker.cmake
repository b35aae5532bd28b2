# Writes the page's service worker with this build's version and files:
#   cmake -DPAGE=DIR -DFILES=a,b,... -DTEMPLATE=sw.js -DOUT=DIR/sw.js -P service_worker.cmake
# The version is a digest of every file the page is made of, so any change
# to the game or the page is a new version.
string(REPLACE "," ";" file_list "${FILES}")
set(digests "")
foreach(file IN LISTS file_list)
  if(file STREQUAL "./")
    continue()
  endif()
  file(SHA256 "${PAGE}/${file}" digest)
  string(APPEND digests "${file}:${digest}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 PAGE_VERSION)
set(PAGE_FILES "${FILES}")
configure_file("${TEMPLATE}" "${OUT}" @ONLY)
