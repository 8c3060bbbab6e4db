# Compiles SOURCE twice with CXX and the include directories in INCLUDES
# (a ;-list): with TAMREL_BOUND_KIND defined it must compile, without it it
# must fail with the binder's message.
set(command ${CXX} -std=c++17 -fsyntax-only)
foreach(directory IN LISTS INCLUDES)
  list(APPEND command -I${directory})
endforeach()

execute_process(COMMAND ${command} -DTAMREL_BOUND_KIND ${SOURCE} RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the bound control case does not compile:\n${output}")
endif()

execute_process(COMMAND ${command} ${SOURCE} RESULT_VARIABLE result ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "a parameter with no Arg<T> compiled")
endif()
if(NOT output MATCHES "no Arg<T>")
  message(FATAL_ERROR "the compilation failed, but not for want of an Arg<T>:\n${output}")
endif()
