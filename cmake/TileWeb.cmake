# The browser build (configured with emcmake by scripts/web/build.sh). The game's targets are the
# desktop's; this adds what Emscripten 3.1.6 needs around them:
#  - the static SDL helper packages export only their "-static" targets: the usual names point there;
#  - FreeType's imported target lacks its own PNG and zlib;
#  - libc++ 13's gaps are filled by a header included before every C++ file;
#  - C++ exceptions are caught only when compiled and linked with -fexceptions;
#  - tile-rescue becomes tile-rescue.js + tile-rescue.wasm, with the page's hooks (web/module.js),
#    the ad network's page half (web/ads.js) and the WebGL framebuffer checks (web/gl.js).
set(TILE_BUILD_TESTS OFF CACHE BOOL "Build the tests" FORCE)
set(TILE_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
set(TILE_FUZZ OFF CACHE BOOL "Build the libFuzzer targets (clang only)" FORCE)

# Small over fast: the download is what a phone player waits for (README, "In the browser").
# -O2 makes the frames of a mid-range phone shorter (measured at 4x CPU throttling: the path's
# worst frame 287 -> 84 ms, its 99th percentile 64 -> 28 ms) for about 70 KB more of .wasm with
# brotli, which would take the site over 1.0 MB. emcc runs binaryen's wasm-opt with it.
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG" CACHE STRING "Flags of the web build's Release" FORCE)
# Link-time optimisation drops the game's code that no path reaches.
add_compile_options(-flto)
add_link_options(-flto)
option(TILE_WEB_PROFILING "Keep function names in the .wasm for profiling" OFF)

set(TILE_WEB_DIR ${CMAKE_CURRENT_LIST_DIR}/../web)
get_filename_component(TILE_WEB_DIR ${TILE_WEB_DIR} ABSOLUTE)

# CMake knows no whole-archive link for this platform; wasm-ld takes the usual flags.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

foreach(lib SDL2_ttf SDL2_mixer SDL2_image)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()

# <coroutine> does not exist in libc++ 13: an empty one on the include path lets the game's
# include stand; the compatibility header has already brought the names in.
set(TILE_WEB_COMPAT_DIR ${CMAKE_BINARY_DIR}/libcxx13)
file(CONFIGURE OUTPUT ${TILE_WEB_COMPAT_DIR}/coroutine
     CONTENT "// libc++ 13 has <experimental/coroutine> only: see src/platform/sdl/web/Libcxx13Compat.h\n#pragma once\n" @ONLY)
add_compile_options(-fwasm-exceptions
  "$<$<COMPILE_LANGUAGE:CXX>:-include${CMAKE_SOURCE_DIR}/src/platform/sdl/web/Libcxx13Compat.h>")
include_directories(BEFORE SYSTEM ${TILE_WEB_COMPAT_DIR})
# clang 14 warns on every co_await that the experimental types are going away: they are what
# libc++ 13 has.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

# The JS helpers SDL2 calls but does not pull in itself. (A "$" in a link flag would be eaten by
# the generator's shell, hence the file.)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/web-library-funcs.json CONTENT "[\"$autoResumeAudioContext\", \"$dynCall\"]\n" @ONLY)

function(tile_web_link)
  if(NOT TARGET tile-rescue)
    message(FATAL_ERROR "the web build expects the game's program target tile-rescue")
  endif()
  find_package(PNG REQUIRED)
  set_target_properties(tile-rescue PROPERTIES SUFFIX ".js")
  target_link_libraries(tile-rescue PRIVATE PNG::PNG)
  set(pre ${TILE_WEB_DIR}/module.js)
  set(ads ${TILE_WEB_DIR}/ads.js)  # the ad network's page half (src/app/BrowserAds.cpp)
  set(gl ${TILE_WEB_DIR}/gl.js)    # the framebuffer checks answered from what was seen
  target_link_options(tile-rescue PRIVATE
    -sUSE_SDL=0
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    # The files come in a package of their own (tile-rescue.data), loaded beside the program.
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    -sENVIRONMENT=web
    "SHELL:--pre-js ${pre}"
    "SHELL:--pre-js ${ads}"
    "SHELL:--pre-js ${gl}"
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json
    -sEXPORTED_FUNCTIONS=_main,_tile_web_state,_tile_web_locate,_tile_web_ad_event,_tile_web_safe_area,_tile_web_hold,_tile_web_screen
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
    # wasm-opt's passes run again until they gain nothing more (about 4 KB of the download).
    -sBINARYEN_EXTRA_PASSES=--converge)
  set_property(TARGET tile-rescue APPEND PROPERTY LINK_DEPENDS ${pre} ${ads} ${gl})
  # The game's function names kept in the .wasm, for the browser's profiler (bench/web/frames.mjs
  # --profile); a little larger, otherwise the same program.
  if(TILE_WEB_PROFILING)
    target_link_options(tile-rescue PRIVATE --profiling-funcs)
  endif()
endfunction()
cmake_language(DEFER CALL tile_web_link)
