# dovrenta_add_test(<name> [SOURCES <files...>] [LINKS <targets...>] [LABELS <labels...>] [RESOURCE_LOCK <res>])
#
# One GoogleTest executable of an area. It links the test support library (which
# brings a main() that creates the QApplication on the offscreen platform) and
# registers each test case with ctest.
#
# dovrenta_add_test_sources(<name> SOURCES <files...> [LINKS <targets...>])
#
# Adds the tests of a subfolder to the executable <name> of its area, which the
# area's folder defines before adding its subfolders. An area's tests share one
# executable, and in a unity build one translation unit, so the templates they
# all use are compiled once; the labels and the resource lock are the area's.
# Builds every test labelled "sanitize", the set that the sanitizer preset runs.
add_custom_target(dovrenta_sanitize_tests)

function(dovrenta_add_test name)
    cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;LINKS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE dovrenta_test_support ${ARG_LINKS})
    # The helpers that screen tests share (tests/shared/support).
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/shared")
    target_precompile_headers(${name} REUSE_FROM dovrenta_test_pch)
    dovrenta_unity_build(${name})
    # A test program needs no address layout of its own: linked as a fixed
    # executable it has no relocations to apply at start (the sanitizer build's
    # ran to over a hundred megabytes a program).
    target_link_options(${name} PRIVATE -no-pie)
    # An empty value would vanish on its way through gtest_discover_tests and let
    # the next property name become the value, so only name what is given.
    set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ARG_LABELS)
        list(APPEND props LABELS "${ARG_LABELS}")
    endif()
    if("sanitize" IN_LIST ARG_LABELS)
        add_dependencies(dovrenta_sanitize_tests ${name})
    endif()
    if(ARG_RESOURCE_LOCK)
        list(APPEND props RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

function(dovrenta_add_test_sources name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    target_sources(${name} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
endfunction()
