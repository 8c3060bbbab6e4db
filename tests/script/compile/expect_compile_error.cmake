# Compiles SOURCE with CXX and the include directories in INCLUDES (a
# ;-list): with TAMREL_BOUND_KIND defined it must compile; as it is it must
# fail for want of an Arg<T>, and with TAMREL_UNBOUND_RESULT for want of a
# Push<R>.
cmake_minimum_required(VERSION 3.25)
set(command ${CXX} -std=c++17 -fsyntax-only)
foreach(directory IN LISTS INCLUDES)
  list(APPEND command -I${directory})
endforeach()

execute_process(COMMAND ${command} -DTAMREL_BOUND_KIND ${SOURCE} RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the bound control case does not compile:\n${output}")
endif()

foreach(case "-DTAMREL_UNBOUND_PARAMETER|no Arg<T>" "-DTAMREL_UNBOUND_RESULT|no Push<R>")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 define)
  list(GET case 1 expected)
  execute_process(COMMAND ${command} ${define} ${SOURCE} RESULT_VARIABLE result ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(FATAL_ERROR "compiled without a kind (${define}): ${expected} should have stopped it")
  endif()
  if(NOT output MATCHES "${expected}")
    message(FATAL_ERROR "the compilation (${define}) failed, but not with \"${expected}\":\n${output}")
  endif()
endforeach()
