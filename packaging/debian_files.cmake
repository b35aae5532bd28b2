# The files a Debian package carries beside the programs: the copyright
# file, the changelog, the AppStream metainfo of the desktop game, and the
# programs stripped as Debian strips them. Included from CMakeLists.txt here.

# The changelog's latest entry names the release: its version and its date.
set(crawlie_changelog ${CMAKE_CURRENT_SOURCE_DIR}/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${crawlie_changelog})
file(STRINGS ${crawlie_changelog} changelog_lines)
list(GET changelog_lines 0 changelog_title)
if(NOT changelog_title MATCHES "^crawlie \\(([^) ]+)\\) ")
  message(FATAL_ERROR "packaging/changelog does not start with an entry for crawlie: ${changelog_title}")
endif()
set(CRAWLIE_RELEASE_VERSION ${CMAKE_MATCH_1})
set(CRAWLIE_RELEASE_DATE)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    list(FIND months ${CMAKE_MATCH_2} month)
    if(month LESS 0)
      break()
    endif()
    math(EXPR month "${month} + 1")
    string(LENGTH "${day}" day_digits)
    string(LENGTH "${month}" month_digits)
    if(day_digits EQUAL 1)
      set(day 0${day})
    endif()
    if(month_digits EQUAL 1)
      set(month 0${month})
    endif()
    set(CRAWLIE_RELEASE_DATE ${year}-${month}-${day})
    break()
  endif()
endforeach()
if(NOT CRAWLIE_RELEASE_DATE)
  message(FATAL_ERROR "packaging/changelog: the latest entry has no trailer line with its date")
endif()

# The changelog as Debian ships a native package's, without gzip's name and time.
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${crawlie_changelog} > changelog.gz
  DEPENDS ${crawlie_changelog}
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  VERBATIM)
add_custom_target(crawlie_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz ${CMAKE_CURRENT_SOURCE_DIR}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The desktop game as software centres list it, with the desktop entry it launches.
if(TARGET crawlie-window)
  set(CRAWLIE_APPSTREAM_ID org.crawlie.crawlie)
  set(crawlie_metainfo ${CMAKE_CURRENT_BINARY_DIR}/${CRAWLIE_APPSTREAM_ID}.metainfo.xml)
  configure_file(crawlie.metainfo.xml.in ${crawlie_metainfo} @ONLY)
  install(FILES ${crawlie_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# `cmake --install --strip` and the package strip the programs; Debian drops
# the compiler's .comment and the .note section too (the build id stays).
find_program(CRAWLIE_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy)
mark_as_advanced(CRAWLIE_OBJCOPY)
if(CRAWLIE_OBJCOPY)
  foreach(program crawlie crawlie-window)
    if(TARGET ${program})
      install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
          execute_process(COMMAND \"${CRAWLIE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CRAWLIE_GAMES_DIR}/${program}\"
            COMMAND_ERROR_IS_FATAL ANY)
        endif()")
    endif()
  endforeach()
endif()
