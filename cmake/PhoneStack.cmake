# The phone library's native stack, built from the source trees that scripts/android-deps
# places in VEXEL_DEPS_DIR: the host compiler on Linux, the NDK's toolchain for a phone.
# It gives the targets the project links as if they came from installed packages:
# SDL2::SDL2, SDL2_image::SDL2_image, SDL2_ttf::SDL2_ttf, SDL2_mixer::SDL2_mixer,
# pugixml::pugixml, MBEDCRYPTO (mbed TLS's crypto library) and LIBDEFLATE_LIBRARY with
# LIBDEFLATE_INCLUDE_DIR (libdeflate's decompressor).
#
# SDL2 is a shared library of its own (libSDL2.so): SDL's Java loads it before ours, and its
# JNI_OnLoad (binding SDLActivity's natives) cannot live in libvexel.so beside the game's.
# Everything else is static and ends up inside libvexel.so.
#
# Options go into the cache with FORCE: several of these projects declare an older
# cmake_minimum_required, under which option() ignores a plain variable.

function(vexel_stack_set)
  while(ARGN)
    list(POP_FRONT ARGN _name _value)
    set(${_name} ${_value} CACHE STRING "set by the phone stack" FORCE)
    mark_as_advanced(${_name})
  endwhile()
endfunction()

set(_deps "${VEXEL_DEPS_DIR}")
foreach(_tree SDL2 SDL2_image SDL2_ttf SDL2_ttf/external/freetype SDL2_mixer pugixml mbedtls)
  if(NOT EXISTS "${_deps}/${_tree}/CMakeLists.txt")
    message(FATAL_ERROR "The phone stack's source tree ${_deps}/${_tree} is missing: run scripts/android-deps.")
  endif()
endforeach()
if(NOT EXISTS "${_deps}/libdeflate/libdeflate.h")
  message(FATAL_ERROR "The phone stack's source tree ${_deps}/libdeflate is missing: run scripts/android-deps.")
endif()

# SDL2 (shared), without its test library, SDL2main or install rules.
vexel_stack_set(
  SDL_SHARED ON SDL_STATIC OFF SDL_TEST OFF SDL2_DISABLE_SDL2MAIN ON
  SDL2_DISABLE_INSTALL ON SDL2_DISABLE_UNINSTALL ON)
if(NOT ANDROID)
  # On the host, what the phone has: off-screen EGL with OpenGL ES 2 (and desktop GL),
  # SDL's dummy audio, no window system, no sound server, no ALSA.
  vexel_stack_set(
    SDL_OFFSCREEN ON SDL_OPENGL ON SDL_OPENGLES ON
    SDL_X11 OFF SDL_WAYLAND OFF SDL_KMSDRM OFF SDL_VULKAN OFF SDL_DIRECTFB OFF SDL_RPI OFF
    SDL_ALSA OFF SDL_PULSEAUDIO OFF SDL_PIPEWIRE OFF SDL_JACK OFF SDL_SNDIO OFF SDL_ESD OFF
    SDL_ARTS OFF SDL_NAS OFF SDL_OSS OFF SDL_LIBSAMPLERATE OFF
    SDL_HIDAPI OFF SDL_LIBUDEV OFF SDL_DBUS OFF SDL_IBUS OFF SDL_RPATH OFF)
endif()
add_subdirectory("${_deps}/SDL2" "${CMAKE_BINARY_DIR}/stack/SDL2" EXCLUDE_FROM_ALL)

# The satellites, static, each with only the decoders the game needs, all built in. As
# static libraries they ask for SDL2::SDL2-static: it is the shared SDL2 here.
add_library(SDL2::SDL2-static ALIAS SDL2)
vexel_stack_set(BUILD_SHARED_LIBS OFF)
vexel_stack_set(
  SDL2IMAGE_INSTALL OFF SDL2IMAGE_SAMPLES OFF SDL2IMAGE_TESTS OFF SDL2IMAGE_VENDORED OFF
  SDL2IMAGE_BACKEND_STB ON SDL2IMAGE_PNG ON SDL2IMAGE_PNG_SAVE ON
  SDL2IMAGE_AVIF OFF SDL2IMAGE_BMP OFF SDL2IMAGE_GIF OFF SDL2IMAGE_JPG OFF SDL2IMAGE_JXL OFF
  SDL2IMAGE_LBM OFF SDL2IMAGE_PCX OFF SDL2IMAGE_PNM OFF SDL2IMAGE_QOI OFF SDL2IMAGE_SVG OFF
  SDL2IMAGE_TGA OFF SDL2IMAGE_TIF OFF SDL2IMAGE_WEBP OFF SDL2IMAGE_XCF OFF SDL2IMAGE_XPM OFF
  SDL2IMAGE_XV OFF)
add_subdirectory("${_deps}/SDL2_image" "${CMAKE_BINARY_DIR}/stack/SDL2_image" EXCLUDE_FROM_ALL)

# FreeType from SDL2_ttf's external/ folder, without HarfBuzz (the game shapes no scripts
# that need it), zlib, bzip2, libpng or brotli.
vexel_stack_set(
  SDL2TTF_INSTALL OFF SDL2TTF_SAMPLES OFF SDL2TTF_VENDORED ON SDL2TTF_HARFBUZZ OFF)
add_subdirectory("${_deps}/SDL2_ttf" "${CMAKE_BINARY_DIR}/stack/SDL2_ttf" EXCLUDE_FROM_ALL)

# MP3 through dr_mp3, OGG through stb_vorbis, WAV; nothing loaded at run time.
vexel_stack_set(
  SDL2MIXER_INSTALL OFF SDL2MIXER_SAMPLES OFF SDL2MIXER_VENDORED OFF SDL2MIXER_DEPS_SHARED OFF
  SDL2MIXER_CMD OFF SDL2MIXER_FLAC OFF SDL2MIXER_MOD OFF SDL2MIXER_MIDI OFF SDL2MIXER_OPUS OFF
  SDL2MIXER_MP3 ON SDL2MIXER_MP3_DRMP3 ON SDL2MIXER_MP3_MPG123 OFF
  SDL2MIXER_VORBIS STB SDL2MIXER_WAVE ON)
add_subdirectory("${_deps}/SDL2_mixer" "${CMAKE_BINARY_DIR}/stack/SDL2_mixer" EXCLUDE_FROM_ALL)

vexel_stack_set(PUGIXML_BUILD_TESTS OFF PUGIXML_INSTALL OFF)
add_subdirectory("${_deps}/pugixml" "${CMAKE_BINARY_DIR}/stack/pugixml" EXCLUDE_FROM_ALL)

vexel_stack_set(
  ENABLE_TESTING OFF ENABLE_PROGRAMS OFF MBEDTLS_FATAL_WARNINGS OFF
  USE_STATIC_MBEDTLS_LIBRARY ON USE_SHARED_MBEDTLS_LIBRARY OFF
  DISABLE_PACKAGE_CONFIG_AND_INSTALL ON)
add_subdirectory("${_deps}/mbedtls" "${CMAKE_BINARY_DIR}/stack/mbedtls" EXCLUDE_FROM_ALL)
set(MBEDCRYPTO mbedcrypto)

# libdeflate's release comes with a Makefile only: its decompressor (zlib streams, with the
# checksums it verifies and the processor-feature probes that pick the fast loops) is built
# here from its own files.
set(_ld "${_deps}/libdeflate")
add_library(deflate STATIC
  ${_ld}/lib/deflate_decompress.c ${_ld}/lib/zlib_decompress.c ${_ld}/lib/adler32.c
  ${_ld}/lib/crc32.c ${_ld}/lib/utils.c ${_ld}/lib/arm/cpu_features.c ${_ld}/lib/x86/cpu_features.c)
target_include_directories(deflate PUBLIC ${_ld})
set(LIBDEFLATE_LIBRARY deflate)
set(LIBDEFLATE_INCLUDE_DIR ${_ld})

foreach(_lib SDL2_image SDL2_ttf SDL2_mixer)
  add_library(${_lib}::${_lib} ALIAS ${_lib})
endforeach()
foreach(_target SDL2::SDL2 SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf SDL2_mixer::SDL2_mixer pugixml::pugixml mbedcrypto)
  if(NOT TARGET ${_target})
    message(FATAL_ERROR "The phone stack's build gave no target ${_target}.")
  endif()
endforeach()
# The whole stack is built with the project, also the parts nothing links yet.
add_custom_target(vexel_phone_stack ALL)
add_dependencies(vexel_phone_stack SDL2 SDL2_image SDL2_ttf SDL2_mixer pugixml-static mbedcrypto deflate)
set(VEXEL_STACK_FROM_SOURCE ON)
