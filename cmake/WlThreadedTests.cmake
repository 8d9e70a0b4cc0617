# wl_threaded_test_files(PROGRAM FILES_VAR): narrows the test files of a test program to the
# threaded tests that the ThreadSanitizer build runs.
#
# WL_THREADED_TESTS holds "program=gtest-filter" entries (scripts/test_threads.sh passes its
# list). For a program named there (by one entry or several), FILES_VAR keeps only the files that define a test suite
# that the filter's patterns name (TEST, TEST_F, TEST_P, TYPED_TEST "(Suite,"), so that the
# build compiles those files and not the rest of the program; the program links the same
# libraries as ever. Where the suites cannot be told (a pattern without a suite, a suite
# that is only wildcards, or no file defining any), every file stays. A program not named
# there, or an empty WL_THREADED_TESTS, keeps every file.
function(wl_threaded_test_files program files_var)
  # A program can be named by several entries: the tests of all their filters are kept.
  set(patterns "")
  foreach(entry ${WL_THREADED_TESTS})
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} name)
    if(at GREATER 0 AND name STREQUAL program)
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${entry}" ${at} -1 filter)
      # Only the positive patterns (before a '-') choose tests.
      string(REGEX REPLACE "-.*$" "" filter "${filter}")
      string(REPLACE ":" ";" entry_patterns "${filter}")
      list(APPEND patterns ${entry_patterns})
    endif()
  endforeach()
  if(NOT patterns)
    return()
  endif()
  # The files are read at configure time: a change to them configures again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${${files_var}})

  set(kept "")
  foreach(pattern ${patterns})
    string(FIND "${pattern}" "." dot)
    if(dot LESS 1)
      return()
    endif()
    string(SUBSTRING "${pattern}" 0 ${dot} suite)
    # "Prefix/Suite" of a parameterised suite, "Suite/0" of a typed one: any identifier part.
    string(REPLACE "/" ";" parts "${suite}")
    set(names "")
    foreach(part ${parts})
      if(part MATCHES "^[*?]+$")
        return()
      endif()
      if(part MATCHES "^[A-Za-z_*?][A-Za-z0-9_*?]*$")
        string(REPLACE "*" "[A-Za-z0-9_]*" part "${part}")
        string(REPLACE "?" "[A-Za-z0-9_]" part "${part}")
        list(APPEND names "${part}")
      endif()
    endforeach()
    foreach(name ${names})
      foreach(file ${${files_var}})
        file(STRINGS "${file}" defines REGEX "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ \t]*${name}[ \t]*,")
        if(defines)
          list(APPEND kept "${file}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(kept)
    list(REMOVE_DUPLICATES kept)
    set(${files_var} ${kept} PARENT_SCOPE)
  endif()
endfunction()
