# JUCE's recommended warning flags apply to every target of ours. With QUORIN47_WERROR the
# project's own source files (not JUCE's module sources compiled into the same target) fail
# the build on any warning.
function(quorin47_strict_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    if(NOT QUORIN47_WERROR)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(own "")
    foreach(source IN LISTS sources)
        get_filename_component(path "${source}" ABSOLUTE)
        if(path MATCHES "^${PROJECT_SOURCE_DIR}/" AND path MATCHES "\\.(c|cc|cpp|cxx)$")
            list(APPEND own "${path}")
        endif()
    endforeach()
    if(own)
        set_source_files_properties(${own} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "-Werror")
    endif()
endfunction()

# For the libraries that use no JUCE: the same warning set, spelled out.
function(quorin47_plain_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wsign-compare
            -Wunused-parameter -Wuninitialized -Wswitch-enum -Wredundant-decls -Wno-ignored-qualifiers
            -Wnon-virtual-dtor -Woverloaded-virtual -Wreorder -Wstrict-aliasing -Wzero-as-null-pointer-constant
            -Wcast-align -Wunreachable-code -Wmissing-field-initializers -Wpointer-arith -Wfloat-equal
            $<$<BOOL:${QUORIN47_WERROR}>:-Werror>)
    endif()
endfunction()
