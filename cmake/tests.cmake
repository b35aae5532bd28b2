# How every test is declared: with its tier, as a label, and a time limit,
# so that `ctest -L unit` is the quick run after every change and a hung test
# ends the run's wait for it rather than holding the run up.
#
# The tiers, by what a test needs:
#   unit      nothing but memory: no real time, no terminal, window or browser
#   terminal  a pseudo-terminal of its own (the game, the demo) or the speaker
#             on real time (SDL's disk driver)
#   window    crawlie-window on an X server of its own (Xvfb -displayfd)
#   browser   the web page in a real engine, with a profile of its own
#   package   the programs, pages, install and package as they are shipped
#
#   crawlie_gtests(TARGET TIER TIMEOUT SECONDS [TESTS PATTERN...] [PROPERTIES ...])
# declares the cases of a GoogleTest program as CTest tests. TESTS names the
# cases (GoogleTest filter patterns, such as KeyDecoder.*); without it, the
# call takes every case no earlier call for TARGET named, so a case added
# later lands in the program's last tier rather than nowhere.
#
#   crawlie_test(NAME TIER TIMEOUT SECONDS [NEEDS PROGRAM-OR-PATH...] COMMAND ...
#                [ENVIRONMENT VAR=VALUE...] [PROPERTIES ...])
# declares any other test. Its status 77 means skipped. NEEDS names what it
# cannot run without, found when it runs (never left out at configure time):
# where one is missing, tests/needs.sh fails it in CI with one line naming
# what, and skips it elsewhere.
#
# TIMEOUT is a few times the test's usual length on a loaded machine; the
# sanitizers' build doubles it. PROPERTIES are further test properties
# (RESOURCE_LOCK, FIXTURES_REQUIRED, a GoogleTest program's one ENVIRONMENT
# entry, ...).
set(CRAWLIE_TEST_TIERS unit terminal window browser package)
if(CRAWLIE_SANITIZE)
  set(CRAWLIE_TEST_TIME_SCALE 2)
else()
  set(CRAWLIE_TEST_TIME_SCALE 1)
endif()

function(crawlie_check_test_tier what tier timeout)
  if(NOT tier IN_LIST CRAWLIE_TEST_TIERS)
    message(FATAL_ERROR "${what}: the tier '${tier}' is none of ${CRAWLIE_TEST_TIERS}")
  endif()
  if(NOT timeout MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "${what}: TIMEOUT needs a number of seconds above 0, not '${timeout}'")
  endif()
endfunction()

function(crawlie_gtests target tier)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "TIMEOUT" "TESTS;PROPERTIES")
  crawlie_check_test_tier("${target}" "${tier}" "${arg_TIMEOUT}")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${target}: what is '${arg_UNPARSED_ARGUMENTS}'? (test properties go after PROPERTIES)")
  endif()
  get_property(claimed GLOBAL PROPERTY crawlie_claimed_tests_${target})
  if(arg_TESTS)
    list(JOIN arg_TESTS ":" filter)
    set_property(GLOBAL APPEND PROPERTY crawlie_claimed_tests_${target} ${arg_TESTS})
  elseif(claimed)
    list(JOIN claimed ":" others)
    set(filter "*-${others}")
  else()
    set(filter "*")
  endif()
  math(EXPR timeout "${arg_TIMEOUT} * ${CRAWLIE_TEST_TIME_SCALE}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}"
    PROPERTIES LABELS ${tier} TIMEOUT ${timeout} ${arg_PROPERTIES})
endfunction()

function(crawlie_test name tier)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "TIMEOUT" "NEEDS;COMMAND;ENVIRONMENT;PROPERTIES")
  crawlie_check_test_tier("${name}" "${tier}" "${arg_TIMEOUT}")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${name}: what is '${arg_UNPARSED_ARGUMENTS}'? (test properties go after PROPERTIES)")
  endif()
  if(NOT arg_COMMAND)
    message(FATAL_ERROR "${name}: no COMMAND")
  endif()
  math(EXPR timeout "${arg_TIMEOUT} * ${CRAWLIE_TEST_TIME_SCALE}")
  if(arg_NEEDS)
    set(arg_COMMAND ${PROJECT_SOURCE_DIR}/tests/needs.sh ${arg_NEEDS} -- ${arg_COMMAND})
  endif()
  add_test(NAME ${name} COMMAND ${arg_COMMAND})
  set_tests_properties(${name} PROPERTIES
    LABELS ${tier} TIMEOUT ${timeout} SKIP_RETURN_CODE 77 ${arg_PROPERTIES})
  if(arg_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
endfunction()
