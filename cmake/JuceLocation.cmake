# Finds JUCE 8. JUCE_DIR may name any JUCE 8 source tree (an upstream checkout works too);
# left empty, Debian's source package is fetched once into a cache folder outside the tree.
set(JUCE_DIR "" CACHE PATH "JUCE 8 source tree; empty fetches Debian's source package into the cache")

if(NOT JUCE_DIR)
    execute_process(
        COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/fetch-juce.sh"
        OUTPUT_VARIABLE fetched_tree
        RESULT_VARIABLE fetch_result
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT fetch_result EQUAL 0 OR NOT EXISTS "${fetched_tree}/CMakeLists.txt")
        message(FATAL_ERROR "Could not fetch JUCE 8; set JUCE_DIR to a JUCE 8 source tree")
    endif()
    set(JUCE_DIR "${fetched_tree}" CACHE PATH "JUCE 8 source tree; empty fetches Debian's source package into the cache" FORCE)
endif()

file(STRINGS "${JUCE_DIR}/CMakeLists.txt" juce_project_line REGEX "project\\(JUCE VERSION")
if(NOT juce_project_line MATCHES "VERSION 8\\.")
    message(FATAL_ERROR "JUCE_DIR '${JUCE_DIR}' is not a JUCE 8 tree")
endif()
string(REGEX MATCH "VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)" juce_version_match "${juce_project_line}")
set(QUORIN47_JUCE_VERSION "${CMAKE_MATCH_1}")
message(STATUS "JUCE ${QUORIN47_JUCE_VERSION}: ${JUCE_DIR}")

add_subdirectory("${JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

# The VST3 SDK's interface definitions that JUCE carries (8.0.9 moved them into
# juce_audio_processors_headless), for the module tests and our own small VST3 host.
find_path(QUORIN47_VST3_SDK pluginterfaces/base/funknown.cpp NO_DEFAULT_PATH NO_CACHE NO_CMAKE_FIND_ROOT_PATH
          PATHS "${JUCE_DIR}/modules/juce_audio_processors_headless/format_types/VST3_SDK"
                "${JUCE_DIR}/modules/juce_audio_processors/format_types/VST3_SDK")
