# Every source file that implements a QObject includes the moc output of its
# header at its end (#include "moc_<header>.cpp"), so that code is compiled with
# the file, within its library's unity unit. AUTOMOC's mocs_compilation.cpp of a
# target then holds nothing; it is compiled without the precompiled header,
# whose loading would cost more than the whole file.
#
# dovrenta_compile_moc_units_without_pch()
#
# Applies that to every target of the tree; called once all are defined.

function(_dovrenta_moc_units_of_directory directory)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        get_target_property(binary_dir ${target} BINARY_DIR)
        if(automoc)
            set_source_files_properties("${binary_dir}/${target}_autogen/mocs_compilation.cpp"
                TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        _dovrenta_moc_units_of_directory("${subdirectory}")
    endforeach()
endfunction()

function(dovrenta_compile_moc_units_without_pch)
    _dovrenta_moc_units_of_directory("${PROJECT_SOURCE_DIR}")
endfunction()
