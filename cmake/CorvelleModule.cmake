# One helper per kind of target, so warnings, sanitizers and include paths live in one place.

set(CORVELLE_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

function(corvelle_apply_common target)
  target_compile_options(${target} PRIVATE ${CORVELLE_WARNINGS})
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  if(CORVELLE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    # A sanitized program built position-independent applies millions of relative relocations
    # (the sanitizers' descriptors of every check and global) each time it starts: about a second
    # for the largest suite, paid by each of its cases. At a fixed address it starts in a fifth
    # of that.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE -no-pie)
    endif()
  endif()
endfunction()

# corvelle_module(Name SOURCES a.cpp ... [DEPS Module ...] [LIBS imported::target ...]
#                 [PRIVATE_LIBS ...])
# A static library named after the module; headers are included as <Module/Header.h>.
function(corvelle_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  corvelle_apply_common(${name})
  corvelle_apply_product_code_flags(${name})
  corvelle_hand_on_sanitizers(${name})
endfunction()

# corvelle_qml_module(Name SOURCES a.cpp ... QML_FILES Folder/View.qml ... [RESOURCES ...]
#                     [DEPS ...] [LIBS ...] [PRIVATE_LIBS ...])
# A module that is also a static QML module of the same URI: its QObjects marked QML_ELEMENT and
# its views are registered under `import Name`. Programs link `Nameplugin` and say
# Q_IMPORT_QML_PLUGIN(NamePlugin); the views are then at qrc:/Name/<file>.
function(corvelle_qml_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;QML_FILES;RESOURCES;DEPS;LIBS;PRIVATE_LIBS" ${ARGN})
  corvelle_module(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} LIBS ${ARG_LIBS} Qt6::Qml Qt6::Quick
                  PRIVATE_LIBS ${ARG_PRIVATE_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  set(cachegen "")
  if(CORVELLE_QML_COMPILED_WHEN_LOADED)
    set(cachegen NO_CACHEGEN)
  endif()
  qt_add_qml_module(${name}
    URI ${name}
    VERSION 1.0
    RESOURCE_PREFIX /
    ${cachegen}
    QML_FILES ${ARG_QML_FILES}
    RESOURCES ${ARG_RESOURCES}
  )
  foreach(generated IN ITEMS ${name}plugin ${name}plugin_init)
    if(TARGET ${generated})
      corvelle_apply_common(${generated})
      corvelle_hand_on_sanitizers(${generated})
    endif()
  endforeach()
endfunction()

# The product's own code in a Debug build (the test preset) is optimised for debugging (-Og): GCC
# runs nearly every pass of -O1 but keeps lines intact, so the sanitized suites run at about the
# same speed with every check, and the sanitized modules compile in 15 % less time than at -O1
# (GCC 12, every module built side by side both ways without ccache: 2 446 s of CPU at -O1, 2 067 s
# at -Og; the template-heavy sources gain most). The test preset gives it line tables only (-g1):
# sanitizer reports, gdb backtraces and core files keep every function, file and line, and the
# modules compile in about a fifth less time than with full debug information.
function(corvelle_apply_product_code_flags target)
  # The kind of code picks the precompiled header (CorvellePrecompiledHeaders.cmake).
  set_property(TARGET ${target} PROPERTY CORVELLE_CODE_KIND product)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-Og>)
  endif()
endfunction()

# Sanitized static libraries hand the flag on to whatever links them.
function(corvelle_hand_on_sanitizers target)
  if(CORVELLE_SANITIZE)
    target_link_options(${target} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()

# Test code (the suites, their peers and fixtures) is compiled unoptimised, with line tables only
# and under AddressSanitizer alone: the sanitizers' reports and backtraces keep their files and
# lines, every memory access of a suite is still checked, and the template-heavy suites compile in
# half the time into objects half the size (the undefined-behaviour checks cost a suite's object a
# fifth of its compile time). The product's own code keeps its optimisation
# (corvelle_apply_product_code_flags) and every check, so each check still runs on the code under
# test.
function(corvelle_apply_test_code_flags target)
  set_property(TARGET ${target} PROPERTY CORVELLE_CODE_KIND test)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0 -g1>)
  if(CORVELLE_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# corvelle_test_library(Name SOURCES a.cpp ... [LIBS ...] [PRIVATE_LIBS ...])
# A static library of what several test binaries (or benchmarks) share, compiled once; its headers
# are included from the tests folder as "Folder/Header.h".
function(corvelle_test_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  corvelle_apply_common(${name})
  corvelle_apply_test_code_flags(${name})
  corvelle_hand_on_sanitizers(${name})
endfunction()

# corvelle_test_executable(target SOURCES a.cpp ... [LIBS ...])
# A GoogleTest program with the shared test support (scratch folders, private services).
function(corvelle_test_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} CorvelleTestSupport GTest::gtest GTest::gmock GTest::gtest_main)
  corvelle_apply_common(${target})
  corvelle_apply_test_code_flags(${target})
endfunction()

# corvelle_test(Module SOURCES a.cpp ... [LIBS ...] [DESKTOP_SUITES regex] [QUICK_SUITES suite ...])
# One GoogleTest executable per module, its cases registered with CTest. The suites whose names
# match DESKTOP_SUITES drive a whole program on a private desktop of their own: each counts as
# three of CTest's jobs (the program, its desktop and the test), so that a larger machine runs
# several side by side, or as many as CORVELLE_DESKTOP_SUITE_SLOTS in the environment of CTest
# says (scripts/test gives two on a machine of two cores: see there).
function(corvelle_test module)
  cmake_parse_arguments(ARG "" "DESKTOP_SUITES" "SOURCES;LIBS;QUICK_SUITES" ${ARGN})
  set(target ${module}Tests)
  corvelle_test_executable(${target} SOURCES ${ARG_SOURCES} LIBS ${module} ${ARG_LIBS})
  set(desktop "")
  if(ARG_DESKTOP_SUITES)
    set(desktop DESKTOP_SUITES "${ARG_DESKTOP_SUITES}")
  endif()
  corvelle_discover_test_suites(${target} LABELS ${module}
                                ENVIRONMENT "CORVELLE_RESOURCES=${PROJECT_SOURCE_DIR}/resources" ${desktop}
                                QUICK_SUITES ${ARG_QUICK_SUITES})
endfunction()

# corvelle_discover_test_suites(target [LABELS ...] [ENVIRONMENT NAME=value ...] [DESKTOP_SUITES regex]
#                               [TIMEOUT seconds] [QUICK_SUITES suite ...])
# Registers one CTest test per GoogleTest test suite of the program, named after the suite, which
# runs the suite's cases in one process (--gtest_filter=Suite.*). The cases are listed when CTest
# starts (cmake/CorvelleTestSuites.cmake), so a new suite needs no CMake change. A sanitized
# program takes up to a second to start and a suite on the private desktop starts its services,
# so a process per case would spend more time starting than testing. TIMEOUT bounds a whole
# suite (default 600 s).
function(corvelle_discover_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT;DESKTOP_SUITES" "LABELS;ENVIRONMENT;QUICK_SUITES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(tests_file "${base}_suites.cmake")
  file(GENERATE OUTPUT "${base}_suites_include.cmake" CONTENT
"# The job slots of a suite on the private desktop (corvelle_test).
if(\"\$ENV{CORVELLE_DESKTOP_SUITE_SLOTS}\" MATCHES \"^[1-9][0-9]*$\")
  set(CORVELLE_DESKTOP_SUITE_SLOTS \$ENV{CORVELLE_DESKTOP_SUITE_SLOTS})
else()
  set(CORVELLE_DESKTOP_SUITE_SLOTS 3)
endif()
if(EXISTS [==[$<TARGET_FILE:${target}>]==])
  if(NOT EXISTS [==[${tests_file}]==] OR
     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR
     NOT [==[${tests_file}]==] IS_NEWER_THAN \${CMAKE_CURRENT_LIST_FILE})
    set(TEST_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
    set(CTEST_FILE [==[${tests_file}]==])
    set(TEST_LABELS [==[${ARG_LABELS}]==])
    set(TEST_ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])
    set(TEST_DESKTOP_SUITES [==[${ARG_DESKTOP_SUITES}]==])
    set(TEST_TIMEOUT ${ARG_TIMEOUT})
    set(TEST_QUICK_SUITES [==[${ARG_QUICK_SUITES}]==])
    include([==[${PROJECT_SOURCE_DIR}/cmake/CorvelleTestSuites.cmake]==])
  endif()
  include([==[${tests_file}]==])
  # Where a walk counts as two slots (a machine of two cores) the two longest walks that play
  # sound into the program never run side by side: together they left its audio capture and its
  # windows no processor in time. A name no suite of this program has is passed over.
  if(CORVELLE_DESKTOP_SUITE_SLOTS EQUAL 2)
    set_tests_properties(EndToEndCall EndToEndTakeSurvival PROPERTIES RESOURCE_LOCK corvelle-long-sound-walks)
  endif()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_suites_include.cmake")
endfunction()

# The sanitized build only shows that every benchmark still builds and links; its numbers come
# from the release build. There a benchmark's own code is compiled as the suites' is
# (corvelle_apply_test_code_flags: unoptimised, AddressSanitizer alone, a few sources to an
# object), in about half the time it takes optimised under both sanitizers, while the product
# code it links keeps every check. The release build compiles it as the product is.
function(_corvelle_apply_benchmark_flags target)
  corvelle_apply_common(${target})
  if(CORVELLE_SANITIZE)
    corvelle_apply_test_code_flags(${target})
  endif()
endfunction()

# corvelle_benchmark_library(Name SOURCES a.cpp ... DEPS ...)
# What several benchmarks share (generated data, their floors), compiled once.
function(corvelle_benchmark_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  _corvelle_apply_benchmark_flags(${name})
  corvelle_hand_on_sanitizers(${name})
endfunction()

# corvelle_benchmark(name SOURCES a.cpp ... DEPS Module ...)
function(corvelle_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  _corvelle_apply_benchmark_flags(${name})
  # Without their debug sections the seventy sanitized programs take half the disk.
  if(CORVELLE_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--strip-debug)
  endif()
endfunction()
