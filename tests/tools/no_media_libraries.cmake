# cmake -DPROGRAM=<file> -P no_media_libraries.cmake
# Fails when the program loads, directly or through another library, one of
# the window, sound, movie, picture or network libraries.
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE loaded RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${status})")
endif()
string(REGEX MATCHALL "lib(SDL2|av[a-z]+|sw[a-z]+|curl|pulse|X11|wayland-[a-z]+|GL|png|vorbis[a-z]*|ogg)[.-][^ \t\n]*"
       media "${loaded}")
list(REMOVE_DUPLICATES media)
if(media)
  list(JOIN media ", " named)
  message(FATAL_ERROR "${PROGRAM} loads media libraries: ${named}")
endif()
message(STATUS "${PROGRAM}: no media libraries")
