# The program in two files: an executable without Qt Quick and QML, and the views library, a
# module with the Qt Quick half that the executable loads at the first use of a panel. Both are
# made from the objects of the application's and the UI's static modules, which the suites and
# benchmarks link whole: no source is compiled twice.
#
# corvelle_views_library(<executable> <module>
#     MAIN main.cpp
#     APP <app target> <its Qt Quick sources...>
#     UI <QML module target> <its Qt Quick sources...>
#     QML_PLUGIN <the QML module's plugin target>
#     LIBS <what the executable links besides those two> ...
#     QUICK_LIBS <what the module links> ...)
#
# The executable gets every other object of the two modules and links the rest by need. The module
# gets the Qt Quick objects, the compiled views, the type registrations, the resources and the
# plugin; what it uses of the executable is bound when it is loaded: the objects defining it are
# linked into the executable and exported from it (and nothing else is), from a list made after the
# module is linked (corvelle-views-imports.sh).

function(_corvelle_objects_regex out target)
  set(stems "")
  foreach(source IN LISTS ARGN)
    string(REGEX REPLACE "\\.cpp$" "" stem "${source}")
    string(REPLACE "." "\\." stem "${stem}")
    list(APPEND stems "${stem}")
  endforeach()
  list(JOIN stems "|" joined)
  # Objects are named <target>.dir/./<source>.o.
  set(${out} "/${target}\\.dir/(\\./)?(${joined})\\.cpp\\.o$" PARENT_SCOPE)
endfunction()

# The object libraries `target` hands to whatever links it (a QML module's resources, compiled
# views loader and plugin initialiser).
function(_corvelle_interface_objects out target)
  set(objects "")
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(item IN LISTS interface)
    if(TARGET "${item}")
      get_target_property(type "${item}" TYPE)
      if(type STREQUAL "OBJECT_LIBRARY")
        list(APPEND objects "$<TARGET_OBJECTS:${item}>")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES objects)
  set(${out} "${objects}" PARENT_SCOPE)
endfunction()

function(corvelle_views_library executable module)
  cmake_parse_arguments(ARG "" "MAIN;QML_PLUGIN" "APP;UI;LIBS;QUICK_LIBS" ${ARGN})
  list(POP_FRONT ARG_APP app)
  list(POP_FRONT ARG_UI ui)
  _corvelle_objects_regex(app_quick ${app} ${ARG_APP})
  _corvelle_objects_regex(ui_quick ${ui} ${ARG_UI})
  # The halves are told apart by their objects' names, so a Qt Quick source is never in a unity
  # batch beside sources of the other half: it is batched only with the Qt Quick sources of its
  # module, in the batches named `<module>_quick_<n>` (CorvelleUnityBuild.cmake).
  foreach(pair IN ITEMS "app;ARG_APP" "ui;ARG_UI")
    list(GET pair 0 owner_var)
    list(GET pair 1 sources_var)
    set(owner ${${owner_var}})
    get_target_property(owner_dir ${owner} SOURCE_DIR)
    set(paths "")
    foreach(source IN LISTS ${sources_var})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${owner_dir}" NORMALIZE OUTPUT_VARIABLE path)
      list(APPEND paths "${path}")
    endforeach()
    set_source_files_properties(${paths} TARGET_DIRECTORY ${owner} PROPERTIES CORVELLE_UNITY_GROUP quick)
  endforeach()
  string(APPEND app_quick "|/${app}\\.dir/.*/CorvelleUnity/${app}/${app}_quick_[0-9]+\\.cpp\\.o$")
  string(APPEND ui_quick "|/${ui}\\.dir/.*/CorvelleUnity/${ui}/${ui}_quick_[0-9]+\\.cpp\\.o$")
  # The UI module's compiled views and type registrations belong to the Qt Quick half too.
  set(ui_quick "${ui_quick}|/${ui}\\.dir/.*(_qml|_qmltyperegistrations)\\.cpp\\.o$")

  # The entry, compiled with the application module's usage requirements.
  add_library(${executable}_main OBJECT ${ARG_MAIN})
  target_link_libraries(${executable}_main PRIVATE ${app})
  corvelle_apply_common(${executable}_main)

  _corvelle_interface_objects(ui_objects ${ui})
  _corvelle_interface_objects(plugin_objects ${ARG_QML_PLUGIN})
  add_library(${module} MODULE
    "$<FILTER:$<TARGET_OBJECTS:${app}>,INCLUDE,${app_quick}>"
    "$<FILTER:$<TARGET_OBJECTS:${ui}>,INCLUDE,${ui_quick}>"
    "$<TARGET_OBJECTS:${ARG_QML_PLUGIN}>"
    ${ui_objects} ${plugin_objects})
  set_target_properties(${module} PROPERTIES LINKER_LANGUAGE CXX LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  target_link_libraries(${module} PRIVATE ${ARG_QUICK_LIBS})
  add_dependencies(${module} ${app} ${ui} ${ARG_QML_PLUGIN})
  corvelle_apply_common(${module})

  # What the module takes from the executable, once the module is linked.
  set(imports "${CMAKE_CURRENT_BINARY_DIR}/${module}-imports.rsp")
  set(exports "${CMAKE_CURRENT_BINARY_DIR}/${module}-exports.list")
  set(archives "$<TARGET_FILE:${app}>;$<TARGET_FILE:${ui}>")
  set(ours "")
  foreach(lib IN LISTS ARG_LIBS)
    if(NOT lib MATCHES "::")
      list(APPEND archives "$<TARGET_FILE:${lib}>")
      list(APPEND ours ${lib})
    endif()
  endforeach()
  add_custom_command(
    OUTPUT "${imports}" "${exports}"
    COMMAND sh "${PROJECT_SOURCE_DIR}/cmake/corvelle-views-imports.sh" "${CMAKE_NM}" "$<TARGET_FILE:${module}>"
            "${imports}" "${exports}" ${archives}
    DEPENDS ${module} ${app} ${ui} ${ours} "${PROJECT_SOURCE_DIR}/cmake/corvelle-views-imports.sh"
    COMMENT "Listing what ${module} takes from ${executable}"
    COMMAND_EXPAND_LISTS
    VERBATIM)
  add_custom_target(${module}_imports DEPENDS "${imports}" "${exports}")

  add_executable(${executable}
    "$<TARGET_OBJECTS:${executable}_main>"
    "$<FILTER:$<TARGET_OBJECTS:${app}>,EXCLUDE,${app_quick}>"
    "$<FILTER:$<TARGET_OBJECTS:${ui}>,EXCLUDE,${ui_quick}>")
  set_target_properties(${executable} PROPERTIES LINKER_LANGUAGE CXX LINK_DEPENDS "${imports};${exports}")
  target_link_libraries(${executable} PRIVATE ${ARG_LIBS})
  # Before the objects and archives, so that the archives' members defining the imports are
  # linked in.
  target_link_options(${executable} PRIVATE "LINKER:@${imports}")
  add_dependencies(${executable} ${module}_imports ${app} ${ui})
endfunction()
