# The application's libraries: one per folder, linked as the table of allowed
# edges (cmake/library_edges.txt) says.
#
# dovrenta_add_library(<name> [WIDGETS] SOURCES <files...> [LINKS <targets...>])
#
# A static library of the folder that holds its sources, which must be a
# folder of the table. Every library shares the include root src/, the
# generated headers, the warning flags and the precompiled header of its kind:
# the Qt and support headers of pch_core.h, or those of pch_widgets.h for
# WIDGETS. LINKS names third-party targets only: the libraries of the tree are
# linked by dovrenta_link_libraries() from the table.
#
# dovrenta_link_libraries()
#
# Links every library to the libraries of the folders its entry names; called
# once all libraries are defined.

set(DOVRENTA_LIBRARY_EDGES "${CMAKE_CURRENT_LIST_DIR}/library_edges.txt")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${DOVRENTA_LIBRARY_EDGES}")

# The precompiled headers, one per kind of library, each compiled once by a
# target of its own that the libraries reuse. The flags of a library and of
# its kind's target differ only in definitions that the headers do not read
# (the Qt modules a library links), so the shared header stays valid;
# -Winvalid-pch (Warnings.cmake) reports it if it ever is not.
foreach(kind core widgets)
    add_library(dovrenta_pch_${kind} STATIC "${CMAKE_CURRENT_LIST_DIR}/pch_empty.cpp")
    target_link_libraries(dovrenta_pch_${kind} PRIVATE
        dovrenta_warnings Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
    target_precompile_headers(dovrenta_pch_${kind} PRIVATE "${CMAKE_CURRENT_LIST_DIR}/pch_${kind}.h")
endforeach()
target_link_libraries(dovrenta_pch_widgets PRIVATE Qt6::Widgets)

# Reads the table into the global properties dovrenta_folders (the folders in
# table order) and dovrenta_edges:<folder> (the folders and headers it names).
function(_dovrenta_read_edges)
    file(STRINGS "${DOVRENTA_LIBRARY_EDGES}" lines)
    set(folders "")
    set(folder "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "#.*" "" line "${line}")
        if(line MATCHES "^[ \t]+(.*)$")
            set(targets "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^([^: \t]+):(.*)$")
            set(folder "${CMAKE_MATCH_1}")
            set(targets "${CMAKE_MATCH_2}")
            list(APPEND folders "${folder}")
        else()
            continue()
        endif()
        separate_arguments(targets UNIX_COMMAND "${targets}")
        set_property(GLOBAL APPEND PROPERTY "dovrenta_edges:${folder}" ${targets})
    endforeach()
    set_property(GLOBAL PROPERTY dovrenta_folders ${folders})
endfunction()
_dovrenta_read_edges()

# The table folder that owns `file` (an absolute path): the longest one that holds it.
function(_dovrenta_owner out file)
    file(RELATIVE_PATH path "${PROJECT_SOURCE_DIR}" "${file}")
    get_property(folders GLOBAL PROPERTY dovrenta_folders)
    set(owner "")
    foreach(folder IN LISTS folders)
        string(FIND "${path}" "${folder}/" position)
        string(LENGTH "${folder}" length)
        string(LENGTH "${owner}" best)
        if(position EQUAL 0 AND length GREATER best)
            set(owner "${folder}")
        endif()
    endforeach()
    set(${out} "${owner}" PARENT_SCOPE)
endfunction()

function(dovrenta_add_library name)
    cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LINKS" ${ARGN})
    set(folder "")
    foreach(source IN LISTS ARG_SOURCES)
        cmake_path(ABSOLUTE_PATH source OUTPUT_VARIABLE file)
        _dovrenta_owner(owner "${file}")
        if(owner STREQUAL "")
            message(FATAL_ERROR "${name}: ${source} lies in no folder of ${DOVRENTA_LIBRARY_EDGES}")
        elseif(folder STREQUAL "")
            set(folder "${owner}")
        elseif(NOT owner STREQUAL folder)
            message(FATAL_ERROR "${name}: ${source} belongs to ${owner}, not to the library's folder ${folder}")
        endif()
    endforeach()
    get_property(taken GLOBAL PROPERTY "dovrenta_library:${folder}")
    if(taken)
        message(FATAL_ERROR "${name}: ${folder} already has the library ${taken}")
    endif()
    set_property(GLOBAL PROPERTY "dovrenta_library:${folder}" ${name})

    add_library(${name} STATIC ${ARG_SOURCES})
    dovrenta_unity_build(${name})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${DOVRENTA_GENERATED_DIR}")
    target_link_libraries(${name} PUBLIC dovrenta_warnings Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json ${ARG_LINKS})
    if(ARG_WIDGETS)
        target_link_libraries(${name} PUBLIC Qt6::Widgets)
        target_precompile_headers(${name} REUSE_FROM dovrenta_pch_widgets)
    else()
        target_precompile_headers(${name} REUSE_FROM dovrenta_pch_core)
    endif()
endfunction()

function(dovrenta_link_libraries)
    get_property(folders GLOBAL PROPERTY dovrenta_folders)
    set(linked "")
    foreach(folder IN LISTS folders)
        get_property(library GLOBAL PROPERTY "dovrenta_library:${folder}")
        if(NOT library)
            message(FATAL_ERROR "${DOVRENTA_LIBRARY_EDGES} names ${folder}, which has no library")
        endif()
        get_property(targets GLOBAL PROPERTY "dovrenta_edges:${folder}")
        foreach(target IN LISTS targets)
            if(target MATCHES "\\.h$")
                continue()
            elseif(NOT target IN_LIST linked)
                message(FATAL_ERROR "${DOVRENTA_LIBRARY_EDGES}: ${folder} names ${target}, "
                                    "which is no library listed above it")
            endif()
            get_property(dependency GLOBAL PROPERTY "dovrenta_library:${target}")
            target_link_libraries(${library} PUBLIC ${dependency})
        endforeach()
        list(APPEND linked "${folder}")
    endforeach()
endfunction()
