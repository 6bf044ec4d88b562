# The web build (configured with emcmake; `make web`): the same game as WebAssembly with WebGL2.
# SDL2, Bullet and SQLite come from web/build-deps.sh (Debian's sources built once into
# TD_WEB_DEPS); OpenAL, IDBFS and the GL headers from emscripten. The targets get the names the
# desktop's packages give them, so cmake/modules.cmake reads the same for both builds. The
# desktop-only libraries (ICU, libsndfile, epoxy, ImGui) have no target here: the culture runs on
# the browser's Intl, sounds are WAV read by the game and the inspector is compiled out.
set(TD_WEB_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "web/build-deps.sh's install folder")
if(NOT EXISTS "${TD_WEB_DEPS}/lib/libSDL2.a")
    message(FATAL_ERROR "${TD_WEB_DEPS} holds no web libraries: run web/build-deps.sh first")
endif()

# Header-only libraries: copied out of /usr/include, since adding all of it to the include path
# would bring the host's headers into a WebAssembly build.
set(td_web_headers "${CMAKE_BINARY_DIR}/host-headers")
foreach(dir nlohmann stb)
    if(NOT EXISTS "${td_web_headers}/${dir}")
        file(COPY "/usr/include/${dir}" DESTINATION "${td_web_headers}")
    endif()
endforeach()

# Exceptions are caught (the JSON reader relies on them); the rest follows the desktop. The
# compiler's libc++ 13 gets the few C++20 pieces it lacks from web/compat.
add_compile_options(-fexceptions)
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/compat")
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/web/compat/compat.h"
    -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

add_library(td_web_json INTERFACE)
target_include_directories(td_web_json SYSTEM INTERFACE "${td_web_headers}")
add_library(nlohmann_json::nlohmann_json ALIAS td_web_json)

add_library(td_web_sqlite INTERFACE)
target_include_directories(td_web_sqlite SYSTEM INTERFACE "${TD_WEB_DEPS}/include")
target_link_libraries(td_web_sqlite INTERFACE "${TD_WEB_DEPS}/lib/libsqlite3.a")
add_library(SQLite::SQLite3 ALIAS td_web_sqlite)

add_library(td_web_bullet INTERFACE)
target_include_directories(td_web_bullet SYSTEM INTERFACE "${TD_WEB_DEPS}/include/bullet")
target_link_libraries(td_web_bullet INTERFACE "${TD_WEB_DEPS}/lib/libBulletDynamics.a"
    "${TD_WEB_DEPS}/lib/libBulletCollision.a" "${TD_WEB_DEPS}/lib/libLinearMath.a")
add_library(PkgConfig::BULLET ALIAS td_web_bullet)

add_library(td_web_sdl2 INTERFACE)
target_include_directories(td_web_sdl2 SYSTEM INTERFACE "${TD_WEB_DEPS}/include/SDL2")
target_link_libraries(td_web_sdl2 INTERFACE "${TD_WEB_DEPS}/lib/libSDL2.a")
target_link_options(td_web_sdl2 INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(PkgConfig::SDL2 ALIAS td_web_sdl2)

add_library(td_web_openal INTERFACE)
target_link_options(td_web_openal INTERFACE -lopenal)
add_library(PkgConfig::OPENAL ALIAS td_web_openal)

# stb's implementations, which the desktop takes from Debian's libstb.
add_library(td_web_stb STATIC ${CMAKE_SOURCE_DIR}/web/stb.c)
target_include_directories(td_web_stb SYSTEM PUBLIC "${td_web_headers}" "${td_web_headers}/stb")
add_library(PkgConfig::STB ALIAS td_web_stb)

# Nothing to link on the web: the GL functions come with WebGL2, the culture with Intl.
foreach(name PkgConfig::EPOXY PkgConfig::SNDFILE ICU::uc ICU::i18n)
    string(REPLACE "::" "_" alias "td_web_none_${name}")
    add_library(${alias} INTERFACE)
    add_library(${name} ALIAS ${alias})
endforeach()

# The game reads its assets from the packed data file, mounted at /assets.
set(TD_ASSETS_DIR "/assets")

# The program: touchdown.js, touchdown.wasm and touchdown.data beside our own page.
function(td_web_program target)
    set_target_properties(${target} PROPERTIES SUFFIX ".js")
    target_link_options(${target} PRIVATE
        -sALLOW_MEMORY_GROWTH=1
        -sINITIAL_MEMORY=134217728
        -sENVIRONMENT=web
        -sEXIT_RUNTIME=0
        -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_td_web_back,_td_web_suspend,_td_web_rect,_td_web_profile
        -sEXPORTED_RUNTIME_METHODS=FS,ccall
        -lidbfs.js
        "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
        "--exclude-file=*.md")
    set(page_files index.html touchdown.css page.js)
    foreach(f ${page_files})
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy_if_different
                "${CMAKE_SOURCE_DIR}/web/${f}" "$<TARGET_FILE_DIR:${target}>/${f}")
    endforeach()
    # A file added to assets/ repacks the data.
    file(GLOB_RECURSE td_web_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${td_web_assets})
endfunction()
