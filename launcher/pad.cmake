# Pads FILE with zero bytes to exactly LENGTH bytes; fails when it is longer.
file(SIZE ${FILE} size)
if(size GREATER LENGTH)
  message(FATAL_ERROR "${FILE} is ${size} bytes, longer than ${LENGTH}")
endif()
execute_process(COMMAND truncate -s ${LENGTH} ${FILE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot pad ${FILE}")
endif()
