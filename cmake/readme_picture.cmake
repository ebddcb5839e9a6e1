# Plays the demo headless in a scratch game folder (the demo's data linked
# in) along INPUT up to the frame of its "# README picture: frame N" line and
# saves that frame as OUT. Called by the build with ZOREL, DEMO, INPUT, WORK
# and OUT set.
file(STRINGS ${INPUT} marker REGEX "^# README picture: frame [0-9]+")
string(REGEX MATCH "[0-9]+$" frame "${marker}")
if(NOT frame)
  message(FATAL_ERROR "${INPUT} has no line '# README picture: frame N'")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(CREATE_LINK ${DEMO}/data ${WORK}/data SYMBOLIC)
execute_process(
  COMMAND ${ZOREL} --data ${WORK} --headless --frames ${frame} --input ${INPUT} --shot ${OUT} window
  RESULT_VARIABLE status
  OUTPUT_QUIET ERROR_FILE ${WORK}/log.txt)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUT})
  message(FATAL_ERROR "the demo run for ${OUT} failed (${status}); its log: ${WORK}/log.txt")
endif()
