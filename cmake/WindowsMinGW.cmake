# The plug-in cross-built for 64-bit Windows with Debian's mingw-w64 (GCC; the newer headers come
# through the toolchain file): a compatibility header, the image and compression libraries Debian's
# JUCE leaves to the system, the libraries MSVC would take from JUCE's #pragma comment(lib) lines,
# and the features JUCE cannot build with MinGW switched off.
set(QUORIN47_WINDOWS_LIBS "" CACHE PATH "Prefix holding libpng, libjpeg and zlib built for MinGW")
if(NOT EXISTS "${QUORIN47_WINDOWS_LIBS}/include/png.h")
    message(FATAL_ERROR "QUORIN47_WINDOWS_LIBS must name the prefix scripts/windows-deps.sh prints")
endif()

function(quorin47_mingw_plugin shared_code module)
    set(compat "${PROJECT_SOURCE_DIR}/cmake/windows/include")
    target_include_directories(${shared_code} BEFORE PUBLIC "${compat}")
    target_include_directories(${shared_code} SYSTEM PUBLIC "${QUORIN47_WINDOWS_LIBS}/include")
    target_compile_options(${shared_code} PUBLIC -include "${compat}/MinGWCompat.h")
    target_compile_definitions(${shared_code} PUBLIC
        NTDDI_VERSION=0x0A00000B
        _WIN32_WINNT=0x0A00
        JUCE_USE_WINDOWS_MEDIA_FORMAT=0
        JUCE_USE_WIN_WEBVIEW2=0)
    # Our own version resource, which JUCE's resource file includes instead of its own.
    set(version_folder "${CMAKE_CURRENT_BINARY_DIR}/version-resource")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/Version.rc.in" "${version_folder}/Quorin47Version.rc" @ONLY)
    target_include_directories(${shared_code}_rc_lib PRIVATE "${version_folder}")
    # windres hands its definitions to the preprocessor through a shell once more, so the quotes
    # of the file name arrive escaped.
    target_compile_definitions(${shared_code}_rc_lib PRIVATE "JUCE_USER_DEFINED_RC_FILE=\\\"Quorin47Version.rc\\\"")

    target_sources(${shared_code} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/windows/MinGWSupport.cpp")
    # JUCE's helper that writes moduleinfo.json enters at wmain on Windows.
    if(TARGET juce_vst3_helper)
        target_link_options(juce_vst3_helper PRIVATE -municode)
    endif()
    target_link_libraries(${shared_code} PUBLIC
        "${QUORIN47_WINDOWS_LIBS}/lib/libpng16.a" "${QUORIN47_WINDOWS_LIBS}/lib/libjpeg.a"
        "${QUORIN47_WINDOWS_LIBS}/lib/libz.a"
        d2d1 d3d11 dxgi dwrite dcomp dxguid windowscodecs dwmapi
        gdi32 user32 kernel32 comdlg32 comctl32 shell32 shlwapi ole32 oleaut32 uuid
        imm32 winmm version ws2_32 wininet iphlpapi dbghelp rpcrt4 advapi32 setupapi crypt32 wtsapi32)
endfunction()
