# Cross compiling for 64-bit Windows with Debian's mingw-w64: the JUCE-free libraries and their
# tests, and the plug-in module with our small VST3 host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The plug-in module carries the GCC runtime inside, so it needs only system DLLs.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# QUORIN47_MINGW_SYSROOT names a newer mingw-w64 (headers, CRT and import libraries, unpacked from
# Debian's package) that replaces the system's entirely: the JUCE 8 GUI needs its Direct2D and
# DirectComposition headers, and its headers need its own CRT. Put merely first on the include path,
# libstdc++'s #include_next would still reach the older headers, so GCC's own folders are listed
# again in GCC's order with the newer Windows headers in place of the old.
set(QUORIN47_MINGW_SYSROOT "" CACHE PATH "A newer mingw-w64 (its usr/x86_64-w64-mingw32) to build against")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORIN47_MINGW_SYSROOT)
if(QUORIN47_MINGW_SYSROOT)
    execute_process(COMMAND ${CMAKE_C_COMPILER} -print-libgcc-file-name OUTPUT_VARIABLE libgcc
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(gcc_dir "${libgcc}" DIRECTORY)
    set(c_includes "-nostdinc -isystem ${gcc_dir}/include -isystem ${gcc_dir}/include-fixed")
    string(APPEND c_includes " -isystem ${QUORIN47_MINGW_SYSROOT}/include")
    set(cxx_library "${gcc_dir}/include/c++")
    set(CMAKE_C_FLAGS_INIT "${c_includes}")
    set(CMAKE_CXX_FLAGS_INIT "-nostdinc++ -isystem ${cxx_library} -isystem ${cxx_library}/x86_64-w64-mingw32")
    string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${cxx_library}/backward ${c_includes}")
    set(CMAKE_RC_FLAGS_INIT "-I${QUORIN47_MINGW_SYSROOT}/include")
    set(sysroot_libraries "-B${QUORIN47_MINGW_SYSROOT}/lib -L${QUORIN47_MINGW_SYSROOT}/lib")
    foreach(kind IN ITEMS EXE SHARED MODULE)
        string(APPEND CMAKE_${kind}_LINKER_FLAGS_INIT " ${sysroot_libraries}")
    endforeach()
    list(PREPEND CMAKE_FIND_ROOT_PATH "${QUORIN47_MINGW_SYSROOT}")
endif()
