# Precompiled headers for the modules and the suites (g++ only; the fuzz build has none).
#
# Nearly every translation unit parses the same outside headers before its own code: the
# standard library, nlohmann/json and {fmt}, in the suites GoogleTest, in the Qt modules QtCore
# and QtGui: parsed alone under the sanitized flags they take 1.5 to 4 s of CPU, and a sanitized
# object costs 2 to 18 s; on the precompiled header a suite's object or a module's costs about 1 to
# 2 s less (a few very small sources pay more to load the header than they save). Each kind of
# code (the product's and the tests', which are compiled with other flags) and each side of Qt
# (Qt's targets are compiled position-independent, which a precompiled header must match) has one
# header, compiled once by a small target of its own and reused by every target of that kind, so
# no target waits for a whole module to finish. The two largest Qt modules parse QtQml in most of
# their sources and compile a header of their own with it. Platform has none: the desktop
# libraries' flags (-pthread, -D_REENTRANT) make it refuse the shared header, and a header of its
# own cost its sources as much to load as it saved (most include little beyond the desktop's C
# headers).
#
# A header that would not fit a target's flags is refused by the compiler with an "invalid PCH"
# warning (-Winvalid-pch), and the target then parses the headers as text: slower, never wrong.
# With ccache, objects built on a precompiled header are cached only under the sloppiness that the
# top-level CMakeLists.txt gives the launcher.

option(CORVELLE_PRECOMPILE_HEADERS "Compile the outside headers shared by most sources once per kind of code" ON)

set(CORVELLE_PCH_STANDARD
  <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <deque> <filesystem> <functional>
  <map> <memory> <mutex> <optional> <set> <string> <string_view> <thread> <unordered_map>
  <utility> <variant> <vector>
  <fmt/format.h> <nlohmann/json.hpp>)
set(CORVELLE_PCH_TESTS <gtest/gtest.h>)
set(CORVELLE_PCH_QT
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QTimer>
  <QtCore/QPointer> <QtGui/QColor> <QtGui/QGuiApplication> <QtGui/QImage>)
set(CORVELLE_PCH_QML <QtQml/QQmlEngine>)
# The modules that compile their own header, with QtQml, and those without one.
set(CORVELLE_PCH_QML_MODULES CorvelleUI CorvelleApp)
set(CORVELLE_PCH_NONE Platform)

# Every build system target defined in `dir` and below.
function(_corvelle_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _corvelle_targets_below("${subdir}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# The libraries whose compile flags reach `target`'s sources: those it links and, through each,
# what that library links publicly (a library's private links reach only the link line).
function(_corvelle_linked target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  set(seen "")
  while(queue)
    list(POP_FRONT queue current)
    if(current MATCHES "^\\$<" OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${current}")
    if(TARGET "${current}")
      get_target_property(aliased "${current}" ALIASED_TARGET)
      if(aliased)
        list(APPEND seen "${aliased}")
        set(current "${aliased}")
      endif()
      get_target_property(interface "${current}" INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND queue ${interface})
      endif()
    endif()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# The target that compiles the header of one kind of code ("product" or "test", with or without
# Qt): an object library of one empty source, with the same flags as the targets that reuse it.
function(_corvelle_pch_owner kind qt out)
  set(owner CorvellePrecompiled_${kind})
  if(qt)
    string(APPEND owner _qt)
  endif()
  if(NOT TARGET ${owner})
    set(source "${CMAKE_BINARY_DIR}/CorvellePrecompiled/${owner}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// The precompiled header's own translation unit.\n")
    add_library(${owner} OBJECT "${source}")
    target_link_libraries(${owner} PRIVATE nlohmann_json::nlohmann_json fmt::fmt Threads::Threads)
    set(headers ${CORVELLE_PCH_STANDARD})
    # The common flags first, then the kind's, as the targets that reuse the header have them (a
    # kind's flags turn some of the common ones off again).
    corvelle_apply_common(${owner})
    if(kind STREQUAL "test")
      # The benchmarks' builds have the test helpers' libraries but no GoogleTest.
      if(TARGET GTest::gtest)
        target_link_libraries(${owner} PRIVATE GTest::gtest)
        list(APPEND headers ${CORVELLE_PCH_TESTS})
      endif()
      corvelle_apply_test_code_flags(${owner})
    else()
      corvelle_apply_product_code_flags(${owner})
    endif()
    if(qt)
      target_link_libraries(${owner} PRIVATE Qt6::Core Qt6::Gui)
      list(APPEND headers ${CORVELLE_PCH_QT})
    endif()
    target_precompile_headers(${owner} PRIVATE ${headers})
  endif()
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

# Gives every module and every suite (the targets whose flags corvelle_apply_product_code_flags or
# corvelle_apply_test_code_flags set) its kind's precompiled header. Called once, after every
# target is defined, since whether a target is compiled for Qt depends on all it links.
function(corvelle_precompile_headers)
  if(NOT CORVELLE_PRECOMPILE_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  _corvelle_targets_below("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(kind ${target} CORVELLE_CODE_KIND)
    if(NOT kind OR target IN_LIST CORVELLE_PCH_NONE)
      continue()
    endif()
    _corvelle_linked(${target} linked)
    # The shared header is compiled with {fmt}'s and, for the suites, GoogleTest's definitions; a
    # target without them (a test peer that links no GoogleTest) would refuse it.
    if(NOT "fmt::fmt" IN_LIST linked OR (kind STREQUAL "test" AND NOT "GTest::gtest" IN_LIST linked))
      continue()
    endif()
    set(qt FALSE)
    if("Qt6::Core" IN_LIST linked)
      set(qt TRUE)
    endif()
    if(target IN_LIST CORVELLE_PCH_QML_MODULES)
      target_precompile_headers(${target} PRIVATE ${CORVELLE_PCH_STANDARD} ${CORVELLE_PCH_QT} ${CORVELLE_PCH_QML})
    else()
      _corvelle_pch_owner(${kind} ${qt} owner)
      target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
  endforeach()
endfunction()
