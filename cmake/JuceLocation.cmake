# Finds JUCE 8 in JUCE_DIR: any JUCE 8 source tree. The scripts fetch Debian's source package into
# the cache and name it here (scripts/setup.sh prints its path); CMake never runs the scripts.
set(JUCE_DIR "" CACHE PATH "JUCE 8 source tree (scripts/setup.sh fetches Debian's and prints its path)")

if(NOT EXISTS "${JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE_DIR must name a JUCE 8 source tree: run scripts/setup.sh, which fetches "
                        "Debian's and prints its path, or give another with -DJUCE_DIR=...")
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

# What every JUCE build of ours leaves out or switches off (no web views, no network, no FLAC or
# Ogg Vorbis, no usage reports) and JUCE's recommended flags: the plug-in and the hosting code
# link this, and add only what is their own.
add_library(quorin47_juce_settings INTERFACE)
target_compile_definitions(quorin47_juce_settings INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_REPORT_APP_USAGE=0)
target_link_libraries(quorin47_juce_settings INTERFACE juce::juce_recommended_config_flags)
