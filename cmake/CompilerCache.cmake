# Use ccache when it is installed and the user has not chosen a launcher. Paths are hashed
# relative to the source tree, so a fresh clone in another folder still hits the cache. The
# launcher is one small script, so JUCE's nested build of its helper tool can take it too.
find_program(QUORIN47_CCACHE ccache)
if(QUORIN47_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
    set(launcher "${CMAKE_BINARY_DIR}/ccache-launch")
    file(WRITE "${launcher}"
        "#!/bin/sh\nCCACHE_BASEDIR='${CMAKE_SOURCE_DIR}' CCACHE_NOHASHDIR=1 exec '${QUORIN47_CCACHE}' \"$@\"\n")
    file(CHMOD "${launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
    set(CMAKE_C_COMPILER_LAUNCHER "${launcher}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${launcher}")
endif()
