# Shared settings for every target of the project: strict warnings, and the
# sanitizer or fuzzer instrumentation chosen for the whole build.

option(ZEPHRANE_WERROR "Treat warnings as errors (on in CI)" OFF)
set(zephrane_warnings -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
if(ZEPHRANE_WERROR)
    list(APPEND zephrane_warnings -Werror)
endif()

set(zephrane_instrumentation "")
if(ZEPHRANE_SANITIZE)
    list(APPEND zephrane_instrumentation -fsanitize=address,undefined -fno-sanitize-recover=undefined
         -fno-omit-frame-pointer)
endif()
if(ZEPHRANE_THREAD_SANITIZER)
    list(APPEND zephrane_instrumentation -fsanitize=thread -fno-omit-frame-pointer)
endif()
if(ZEPHRANE_FUZZ)
    list(APPEND zephrane_instrumentation -fsanitize=fuzzer-no-link,address,undefined
         -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
endif()
add_compile_options(${zephrane_instrumentation})
add_link_options(${zephrane_instrumentation})

# A library of the project: strict warnings, its sources.
function(zephrane_library name)
    cmake_parse_arguments(arg "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    add_library(${name} STATIC ${arg_SOURCES})
    target_compile_options(${name} PRIVATE ${zephrane_warnings})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()

function(zephrane_executable name)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${arg_SOURCES})
    target_compile_options(${name} PRIVATE ${zephrane_warnings})
    target_link_libraries(${name} PRIVATE ${arg_LIBS})
endfunction()
