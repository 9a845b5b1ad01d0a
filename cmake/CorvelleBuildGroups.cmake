# Two targets that split the default build in two for the test command: `corvelle-suites`,
# everything the suites run (the program, its views, the suites, their peers and fixtures: every
# target built by default outside bench/), and `corvelle-benchmarks`, the benchmarks, which the
# test build only compiles and links (their figures come from the release build). scripts/test
# builds the first, runs the suites on it and builds the second beside them at the lowest
# priority; `cmake --build` alone still builds both.

function(_corvelle_group_targets dir out_suites out_benchmarks)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(excluded DIRECTORY "${dir}" PROPERTY EXCLUDE_FROM_ALL)
  set(suites "")
  set(benchmarks "")
  if(NOT excluded)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(target_excluded ${target} EXCLUDE_FROM_ALL)
      # Custom targets are built by what needs them (those outside `all` never are).
      if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY" OR target_excluded)
        continue()
      endif()
      string(FIND "${dir}/" "${PROJECT_SOURCE_DIR}/bench/" at)
      if(at EQUAL 0)
        list(APPEND benchmarks ${target})
      else()
        list(APPEND suites ${target})
      endif()
    endforeach()
  endif()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _corvelle_group_targets("${subdir}" below_suites below_benchmarks)
    list(APPEND suites ${below_suites})
    list(APPEND benchmarks ${below_benchmarks})
  endforeach()
  set(${out_suites} "${suites}" PARENT_SCOPE)
  set(${out_benchmarks} "${benchmarks}" PARENT_SCOPE)
endfunction()

# Called once, after every target is defined.
function(corvelle_build_groups)
  _corvelle_group_targets("${PROJECT_SOURCE_DIR}" suites benchmarks)
  list(REMOVE_ITEM suites corvelle-suites corvelle-benchmarks)
  add_custom_target(corvelle-suites)
  add_custom_target(corvelle-benchmarks)
  if(suites)
    add_dependencies(corvelle-suites ${suites})
  endif()
  if(benchmarks)
    add_dependencies(corvelle-benchmarks ${benchmarks})
  endif()
endfunction()
