# QUORIN47_SANITIZE builds everything with a sanitizer: thread, or address (with undefined
# behaviour). Meant for the JUCE-free libraries and their tests (QUORIN47_ENGINE_ONLY).
set(QUORIN47_SANITIZE "" CACHE STRING "Build with a sanitizer: thread, or address (with undefined behaviour)")
set_property(CACHE QUORIN47_SANITIZE PROPERTY STRINGS "" thread address)

if(QUORIN47_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -g -O1)
    add_link_options(-fsanitize=thread)
elseif(QUORIN47_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1)
    add_link_options(-fsanitize=address,undefined)
elseif(QUORIN47_SANITIZE)
    message(FATAL_ERROR "QUORIN47_SANITIZE must be thread or address, not '${QUORIN47_SANITIZE}'")
endif()
