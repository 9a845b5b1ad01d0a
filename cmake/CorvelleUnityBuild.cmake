# Unity builds: a target's sources are compiled a few to an object, so the headers they share
# (GoogleTest, the fixtures, the modules under test, Qt, json) are parsed once per batch instead
# of once per source. Parsing is most of a suite object's time, and of most module objects'. The
# test preset batches the suites and the modules (CORVELLE_UNITY_KINDS "test;product"); a build
# that turns CORVELLE_UNITY_BUILD on without naming kinds batches the suites only.
#
# CMake's own UNITY_BUILD writes each batch as `#include "/absolute/path/File.cpp"`; ccache hashes
# that text, so a clone in another folder would miss every batch (CCACHE_BASEDIR rewrites only the
# command line). The batches here name each source relative to the folder the target already has
# on its include path (tests/ or src/), so they are the same text in every clone.
#
# A source with compile definitions, options or include directories of its own, or marked
# SKIP_UNITY_BUILD_INCLUSION, is compiled alone. So is a source that includes the desktop's C
# headers (X11's macros, such as `Bool`, `None` and `Status`, break the Qt and standard headers
# of the sources after it in a batch).
#
# A source that declares a QObject of its own or includes its moc output is batched like any
# other: it stays in its target (only marked HEADER_FILE_ONLY), so AUTOMOC still reads its text,
# writes the moc output it names (`File.moc`, `moc_File.cpp`) to the target's include folder and
# leaves that output out of `mocs_compilation.cpp`; the batch then compiles the output where the
# source includes it. A source given a CORVELLE_UNITY_GROUP is batched only with sources of the
# same group, in batches named `<target>_<group>_<n>.cpp` (the views library tells the program's
# two halves apart by their objects' names: CorvelleViewsLibrary.cmake).
# A batch puts several sources in one translation unit, so two of them must not define the same
# file-local name (an anonymous namespace or `static`): name such a helper after its file, or put
# it in a named namespace.

option(CORVELLE_UNITY_BUILD "Compile the sources of the suites (and of the modules) a few to an object" OFF)
set(CORVELLE_UNITY_BATCH_SIZE 8 CACHE STRING "How many sources of a suite one unity object compiles")
# The modules' sources are smaller and share more of their headers than the suites' (Qt, json,
# the modules below them). Compiled cold without ccache (GCC 12, the test preset), the modules of
# the application took 1 613 s of CPU one source to an object, 1 018 s in batches of 8 and 891 s
# in batches of 16.
set(CORVELLE_UNITY_PRODUCT_BATCH_SIZE 16 CACHE STRING "How many sources of a module one unity object compiles")
# The kinds of code (CORVELLE_CODE_KIND) whose targets are built in batches.
set(CORVELLE_UNITY_KINDS test CACHE STRING "The kinds of code compiled in batches (test, product)")

# The folder (tests/ or src/) that `target` includes and `source` is under, or "" if none.
function(_corvelle_unity_root target source out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(includes ${target} INCLUDE_DIRECTORIES)
  if(NOT includes)
    return()
  endif()
  foreach(root IN ITEMS "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
    if(root IN_LIST includes AND source MATCHES "^${root}/")
      set(${out} "${root}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Whether `path`'s own text keeps it out of a batch (see above).
function(_corvelle_unity_text_alone path out)
  file(READ "${path}" text)
  set(alone FALSE)
  if(text MATCHES "#[ \t]*include[ \t]*<(X11|atspi|libsecret|glib|gio|pulse|gtk)/")
    set(alone TRUE)
  endif()
  set(${out} ${alone} PARENT_SCOPE)
endfunction()

# Writes the batches of one group of `target`'s sources (`entries`: "path|relative" each) and
# appends the batches' paths to `out`.
function(_corvelle_unity_write_batches target stem batch_size entries out)
  set(folder "${CMAKE_BINARY_DIR}/CorvelleUnity/${target}")
  set(batch 0)
  set(content "")
  set(in_batch 0)
  set(written "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 1 relative)
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL batch_size)
      file(CONFIGURE OUTPUT "${folder}/${stem}_${batch}.cpp" CONTENT "${content}")
      list(APPEND written "${folder}/${stem}_${batch}.cpp")
      math(EXPR batch "${batch} + 1")
      set(content "")
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    file(CONFIGURE OUTPUT "${folder}/${stem}_${batch}.cpp" CONTENT "${content}")
    list(APPEND written "${folder}/${stem}_${batch}.cpp")
  endif()
  set(${out} ${${out}} ${written} PARENT_SCOPE)
endfunction()

function(_corvelle_unity_target target)
  set(batch_size ${CORVELLE_UNITY_BATCH_SIZE})
  get_target_property(kind ${target} CORVELLE_CODE_KIND)
  if(kind STREQUAL "product")
    set(batch_size ${CORVELLE_UNITY_PRODUCT_BATCH_SIZE})
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  # The sources of each group ("_" for those without one), in the target's order.
  set(groups "")
  set(absorbed "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE path)
    set(own "")
    foreach(property IN ITEMS COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                              SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY GENERATED)
      get_source_file_property(value "${path}" TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own TRUE)
      endif()
    endforeach()
    _corvelle_unity_root(${target} "${path}" root)
    if(own OR root STREQUAL "")
      continue()
    endif()
    _corvelle_unity_text_alone("${path}" alone)
    if(alone)
      continue()
    endif()
    get_source_file_property(group "${path}" TARGET_DIRECTORY ${target} CORVELLE_UNITY_GROUP)
    if(NOT group)
      set(group "_")
    endif()
    if(NOT group IN_LIST groups)
      list(APPEND groups "${group}")
      set(group_entries_${group} "")
    endif()
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${root}" OUTPUT_VARIABLE relative)
    list(APPEND group_entries_${group} "${path}|${relative}")
  endforeach()
  set(batches "")
  foreach(group IN LISTS groups)
    list(LENGTH group_entries_${group} count)
    if(count LESS 2)
      continue()
    endif()
    set(stem ${target})
    if(NOT group STREQUAL "_")
      set(stem ${target}_${group})
    endif()
    _corvelle_unity_write_batches(${target} ${stem} ${batch_size} "${group_entries_${group}}" batches)
    foreach(entry IN LISTS group_entries_${group})
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 path)
      list(APPEND absorbed "${path}")
    endforeach()
  endforeach()
  if(NOT batches)
    return()
  endif()
  # The sources stay in the target (their changes rebuild the batch through its dependencies,
  # and AUTOMOC reads them) but are no longer compiled on their own.
  set_source_files_properties(${absorbed} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()

# Called once, after every target is defined (a source's own properties may be set after its
# target is).
function(corvelle_unity_build)
  if(NOT CORVELLE_UNITY_BUILD)
    return()
  endif()
  _corvelle_targets_below("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(kind ${target} CORVELLE_CODE_KIND)
    if(kind AND kind IN_LIST CORVELLE_UNITY_KINDS)
      _corvelle_unity_target(${target})
    endif()
  endforeach()
endfunction()
