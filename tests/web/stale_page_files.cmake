# A page built over an earlier build keeps only the files it has now: the
# service worker's step takes away what an earlier build left behind.
#   cmake -DWORKER_SCRIPT=service_worker.cmake -DTEMPLATE=sw.js -DSCRATCH=DIR -P stale_page_files.cmake
set(page "${SCRATCH}/stale_page_files")
file(REMOVE_RECURSE "${page}")
file(MAKE_DIRECTORY "${page}")
foreach(file index.html game.js left_behind.js)
  file(WRITE "${page}/${file}" "${file}\n")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DFILES=./,game.js
                        -DTEMPLATE=${TEMPLATE} -DOUT=${page}/sw.js -P ${WORKER_SCRIPT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the service worker's step failed: ${status}")
endif()
file(GLOB left RELATIVE "${page}" "${page}/*")
list(SORT left)
if(NOT left STREQUAL "game.js;index.html;sw.js")
  message(FATAL_ERROR "the page holds ${left}, not game.js;index.html;sw.js")
endif()
file(REMOVE_RECURSE "${page}")
