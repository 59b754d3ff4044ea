# dovrenta_add_library(<name> [WIDGETS] SOURCES <files...> LINKS <targets...>)
#
# A static library of the application. Every library shares the include root
# src/, the generated headers, the warning flags and a precompiled header of
# the Qt and support headers (pch_core.h, plus pch_widgets.h for WIDGETS).
function(dovrenta_add_library name)
    cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${DOVRENTA_GENERATED_DIR}")
    target_link_libraries(${name} PUBLIC dovrenta_warnings Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json ${ARG_LINKS})
    if(ARG_WIDGETS)
        target_link_libraries(${name} PUBLIC Qt6::Widgets)
        target_precompile_headers(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch_widgets.h")
    else()
        target_precompile_headers(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch_core.h")
    endif()
endfunction()
