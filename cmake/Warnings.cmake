# One interface target that every library and program of the tree links.
option(DOVRENTA_WERROR "Treat warnings as errors" OFF)
add_library(dovrenta_warnings INTERFACE)
target_compile_options(dovrenta_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Winvalid-pch)
if(DOVRENTA_WERROR)
    target_compile_options(dovrenta_warnings INTERFACE -Werror)
endif()
target_compile_definitions(dovrenta_warnings INTERFACE
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_KEYWORDS
    QT_USE_QSTRINGBUILDER)

# Debug sections are written compressed: each of the many test programs carries
# the debug information of every library it links, gigabytes when left plain.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-gz)
    add_link_options(-gz)
endif()
# lld links the programs several times faster than the default linker. The
# test programs are linked without position independence (DovrentaTesting.cmake),
# so they carry no relative relocations; elsewhere, with the default linker,
# relative relocations are packed (DT_RELR) where the linker and C library know
# them. lld 14 cannot mark packed relocations for this C library.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" DOVRENTA_HAVE_LLD)
if(DOVRENTA_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
else()
    check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" DOVRENTA_HAVE_PACKED_RELOCS)
    if(DOVRENTA_HAVE_PACKED_RELOCS)
        add_link_options(-Wl,-z,pack-relative-relocs)
    endif()
endif()

# Unity builds: each library and each test program compiles as one translation
# unit, so the templates its files share (the JSON type, coroutines, providers,
# streams) are instantiated and compiled once instead of once per file. Names in
# a file's unnamed namespace must then differ from those of the other files of
# its folder. Off, every file compiles on its own (quicker for a single edit).
option(DOVRENTA_UNITY_BUILD "Compile each library and test program as one translation unit" ON)
function(dovrenta_unity_build target)
    if(DOVRENTA_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
        # Types of a file's unnamed namespace inside templates of the headers are
        # what such code does; in one unit they are no hazard.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()

option(DOVRENTA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(DOVRENTA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # Optimised under ASan, GCC 12 warns that members of a std::optional may be
    # used uninitialized where the optional is known to be engaged; the unchecked
    # builds keep the warning.
    target_compile_options(dovrenta_warnings INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
    # UBSan keeps a record per check in each object, also for the inline functions
    # whose copies the linker drops; with redzones around every such record each
    # test program carried well over a hundred megabytes of them. Without global
    # redzones and with unused sections collected the records of dropped copies go
    # too (the build shrinks from 8.3 to 4.8 GB); heap and stack checks are unchanged.
    add_compile_options(-ffunction-sections -fdata-sections
        "$<$<CXX_COMPILER_ID:GNU>:--param=asan-globals=0>" "$<$<CXX_COMPILER_ID:Clang>:SHELL:-mllvm -asan-globals=0>")
    add_link_options(-Wl,--gc-sections)
endif()

option(DOVRENTA_FUZZ "Build the targets under fuzz/ as libFuzzer programs (clang only)" OFF)
if(DOVRENTA_FUZZ)
    # Everything is instrumented for coverage; only the fuzz programs link libFuzzer's main.
    # clang 14 cannot emit the function-type check for inline functions ("Cannot
    # represent a difference across sections"), so that one check is left out.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
