# The one warning recipe for every target of ours: quorin47_warnings(TARGET [JUCE]).
# JUCE: JUCE's recommended warning flags (the target uses JUCE). Otherwise (the JUCE-free
# libraries, their tests and benchmarks, our own VST3 host) the same set spelled out, with
# conversions checked too; other projects' files compiled into such a target (the VST3 SDK's) are
# not ours to mend and stay quiet. With QUORIN47_WERROR any warning in our own files fails the build.
set(QUORIN47_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wsign-compare
    -Wunused-parameter -Wuninitialized -Wswitch-enum -Wredundant-decls -Wno-ignored-qualifiers
    -Wnon-virtual-dtor -Woverloaded-virtual -Wreorder -Wstrict-aliasing -Wzero-as-null-pointer-constant
    -Wcast-align -Wunreachable-code -Wmissing-field-initializers -Wpointer-arith -Wfloat-equal)

function(quorin47_warnings target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "JUCE" "" "")
    get_target_property(sources ${target} SOURCES)
    set(own "")
    set(others "")
    foreach(source IN LISTS sources)
        get_filename_component(path "${source}" ABSOLUTE)
        if(NOT path MATCHES "\\.(c|cc|cpp|cxx)$")
            continue()
        elseif(path MATCHES "^${PROJECT_SOURCE_DIR}/")
            list(APPEND own "${path}")
        else()
            list(APPEND others "${path}")
        endif()
    endforeach()

    if(arg_JUCE)
        target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
        if(QUORIN47_WERROR AND own)
            set_source_files_properties(${own} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -Werror)
        endif()
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE ${QUORIN47_WARNING_FLAGS} $<$<BOOL:${QUORIN47_WERROR}>:-Werror>)
        if(others)
            set_source_files_properties(${others} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -w)
        endif()
    endif()
endfunction()
