# The platform layer, one library per folder, in dependency order.
td_module(td_math platform/math)
td_module(td_log platform/log)
td_module(td_core platform/core td_math td_log nlohmann_json::nlohmann_json)
td_module(td_prefs platform/prefs td_log SQLite::SQLite3)
td_module(td_clock platform/clock td_log ICU::uc ICU::i18n)
td_module(td_scene platform/scene td_core td_prefs)
td_module(td_input platform/input td_scene)
td_module(td_ui platform/ui td_scene td_input PkgConfig::STB)
td_module(td_anim platform/anim td_scene td_ui)
td_module(td_physics platform/physics td_scene PkgConfig::BULLET)
td_module(td_audio platform/audio td_scene PkgConfig::SNDFILE PkgConfig::OPENAL)
td_module(td_ads platform/ads td_scene)
td_module(td_render platform/render td_scene td_ui td_anim PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::STB)

add_library(td_platform INTERFACE)
target_link_libraries(td_platform INTERFACE td_math td_log td_core td_prefs td_clock td_scene
    td_input td_ui td_anim td_physics td_audio td_ads)

# The game's behaviours: one library, since its subsystems read each other's class-wide values.
file(GLOB td_game_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/game/*/*.cpp)
add_library(td_game STATIC ${td_game_srcs})
target_include_directories(td_game PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(td_game PUBLIC td_platform td_render)

# The program without its main(): command line, backends, headless runs. Tests link it too.
file(GLOB td_app_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(FILTER td_app_srcs EXCLUDE REGEX ".*/main\\.cpp$")
add_library(td_app STATIC ${td_app_srcs})
target_include_directories(td_app PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(td_app PUBLIC td_game td_platform td_render)
target_compile_definitions(td_app PRIVATE TD_ASSETS_DIR="${TD_ASSETS_DIR}")
if(NOT EMSCRIPTEN)  # the inspector's ImGui overlay is the desktop's
    target_link_libraries(td_app PUBLIC PkgConfig::IMGUI)
    target_compile_definitions(td_app PRIVATE TD_HAVE_IMGUI)
endif()
# The build a replay was recorded by: the commit the build was configured from.
execute_process(COMMAND git describe --always --dirty WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE td_build_id OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT td_build_id)
    set(td_build_id "unknown")
endif()
set_source_files_properties(${CMAKE_SOURCE_DIR}/app/StateHash.cpp PROPERTIES
    COMPILE_DEFINITIONS "TD_BUILD_ID=\"${td_build_id}\"")

add_executable(touchdown ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_link_libraries(touchdown PRIVATE td_app)
if(EMSCRIPTEN)
    td_web_program(touchdown)
    return()  # the benchmarks run on the desktop
endif()

file(GLOB td_bench_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
if(td_bench_srcs)
    add_executable(touchdown_bench ${td_bench_srcs})
    target_link_libraries(touchdown_bench PRIVATE td_app benchmark::benchmark benchmark::benchmark_main)
endif()
