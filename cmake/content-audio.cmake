# Sounds are rendered at build time from authored sources, never committed:
#  - effects: content/audio/sfx/*.json recipes, rendered by our synthesiser (tools/sfx) to WAV;
#  - music: content/audio/music/*.json patterns, sequenced to MIDI (tools/music), rendered by
#    FluidSynth with the General MIDI soundfont, folded into a seamless loop, encoded to Ogg Vorbis.
# Outputs go to ${QUORREL_CONTENT_BUILD_DIR}/audio/{sfx,music}; only changed inputs are redone.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(FLUIDSYNTH fluidsynth REQUIRED)
find_program(OGGENC oggenc REQUIRED)
set(QUORREL_SOUNDFONT /usr/share/sounds/sf2/FluidR3_GM.sf2 CACHE FILEPATH "General MIDI soundfont for the music")
if(NOT EXISTS ${QUORREL_SOUNDFONT})
  message(FATAL_ERROR "Soundfont ${QUORREL_SOUNDFONT} not found (Debian package fluid-soundfont-gm)")
endif()

# The synthesiser is a host tool: optimised and without sanitizers, whatever the build type.
add_executable(quorrel_sfx ${CMAKE_SOURCE_DIR}/tools/sfx/sfx.cpp)
target_link_libraries(quorrel_sfx PRIVATE nlohmann_json::nlohmann_json)
target_compile_options(quorrel_sfx PRIVATE -O2 -Wall -Wextra -Wpedantic)
if(QUORREL_WERROR)
  target_compile_options(quorrel_sfx PRIVATE -Werror)
endif()
set_target_properties(quorrel_sfx PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(QUORREL_AUDIO_OUT ${QUORREL_CONTENT_BUILD_DIR}/audio)
set(QUORREL_AUDIO_WORK ${CMAKE_BINARY_DIR}/audio-work)
set(QUORREL_AUDIO_FILES)

file(GLOB QUORREL_SFX_RECIPES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/audio/sfx/*.json)
foreach(recipe ${QUORREL_SFX_RECIPES})
  get_filename_component(name ${recipe} NAME_WE)
  set(wav ${QUORREL_AUDIO_OUT}/sfx/${name}.wav)
  add_custom_command(OUTPUT ${wav}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORREL_AUDIO_OUT}/sfx
    COMMAND $<TARGET_FILE:quorrel_sfx> ${recipe} ${wav}
    DEPENDS ${recipe} quorrel_sfx
    COMMENT "Sound effect audio/sfx/${name}.wav"
    VERBATIM)
  list(APPEND QUORREL_AUDIO_FILES ${wav})
endforeach()

set(QUORREL_MUSIC_TOOL ${CMAKE_SOURCE_DIR}/tools/music/quorrel_music.py)
file(GLOB QUORREL_MUSIC_PATTERNS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/audio/music/*.json)
foreach(pattern ${QUORREL_MUSIC_PATTERNS})
  get_filename_component(name ${pattern} NAME_WE)
  set(work ${QUORREL_AUDIO_WORK}/${name})
  set(ogg ${QUORREL_AUDIO_OUT}/music/${name}.ogg)
  add_custom_command(OUTPUT ${ogg}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORREL_AUDIO_OUT}/music ${QUORREL_AUDIO_WORK}
    COMMAND ${Python3_EXECUTABLE} ${QUORREL_MUSIC_TOOL} midi ${pattern} ${work}.mid
    COMMAND ${FLUIDSYNTH} -n -i -q -F ${work}.raw -T raw -O s16 -r 44100 -g 0.5 ${QUORREL_SOUNDFONT} ${work}.mid
    COMMAND ${Python3_EXECUTABLE} ${QUORREL_MUSIC_TOOL} loop ${pattern} ${work}.raw ${work}.wav
    COMMAND ${OGGENC} -Q -q 5 -o ${ogg} ${work}.wav
    BYPRODUCTS ${work}.mid ${work}.raw ${work}.wav
    DEPENDS ${pattern} ${QUORREL_MUSIC_TOOL}
    COMMENT "Music loop audio/music/${name}.ogg"
    VERBATIM)
  list(APPEND QUORREL_AUDIO_FILES ${ogg})
endforeach()

add_custom_target(quorrel_audio ALL DEPENDS ${QUORREL_AUDIO_FILES})
add_dependencies(quorrel_content quorrel_audio)
