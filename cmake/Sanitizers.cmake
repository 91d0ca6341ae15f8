# QUORIN47_SANITIZE builds everything with a sanitizer: thread, or address (with undefined
# behaviour), for the JUCE-free libraries and their tests (QUORIN47_ENGINE_ONLY); or fuzzer
# (clang: address and undefined behaviour with libFuzzer's coverage), for the fuzz targets; or
# realtime (clang's RealtimeSanitizer), for the modules and the hosts that drive them.
set(QUORIN47_SANITIZE "" CACHE STRING "Build with a sanitizer: thread, address (with undefined behaviour), fuzzer or realtime")
set_property(CACHE QUORIN47_SANITIZE PROPERTY STRINGS "" thread address fuzzer realtime)

if(QUORIN47_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -g -O1)
    add_link_options(-fsanitize=thread)
elseif(QUORIN47_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1)
    add_link_options(-fsanitize=address,undefined)
elseif(QUORIN47_SANITIZE STREQUAL "fuzzer")
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "the fuzz targets need clang (libFuzzer)")
    endif()
    # The fuzz targets link libFuzzer itself (-fsanitize=fuzzer); everything else only its coverage.
    # Not the enum check: JUCE 8.0.6's WAV reader keeps a file's channel-mask bits in its
    # ChannelType enum, past the enumerators; a value only ever used as a bit number.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=enum
                        -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1)
    add_link_options(-fsanitize=address,undefined)
elseif(QUORIN47_SANITIZE STREQUAL "realtime")
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "RealtimeSanitizer needs clang")
    endif()
    # The runtime exists only as a static archive: programs link it and export it, and the
    # modules they load leave its symbols to them (see src/CMakeLists.txt).
    add_compile_options(-fsanitize=realtime -g)
    add_compile_definitions(QUORIN47_REALTIME_SANITIZER=1)
    add_link_options(-fsanitize=realtime)
elseif(QUORIN47_SANITIZE)
    message(FATAL_ERROR "QUORIN47_SANITIZE must be thread, address, fuzzer or realtime, not '${QUORIN47_SANITIZE}'")
endif()
