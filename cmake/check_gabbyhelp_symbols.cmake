# GabbyHelp builds the script index and nothing else: the door's session
# record, its ends, its line and its chat log must not be linked into it.
# Run as cmake -DPROGRAM=<path of gabbyhelp> -P check_gabbyhelp_symbols.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND nm -C "${PROGRAM}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm could not read ${PROGRAM}")
endif()
set(forbidden
    "gabby::session$" "gabby::EndSession\\(" "gabby::LeaveProgram\\(" "gabby::FatalError\\("
    "gabby::HangUp\\(" "gabby::InitFossil\\(" "gabby::DeinitFossil\\(" "gabby::lineSettings$"
    "gabby::CarrierPresent\\(" "gabby::OpenChatLog\\(" "gabby::WriteLogText\\(")
string(REPLACE "\n" ";" lines "${symbols}")
set(found "")
foreach(line ${lines})
  foreach(pattern ${forbidden})
    if(line MATCHES " ${pattern}")
      list(APPEND found "${line}")
    endif()
  endforeach()
endforeach()
if(found)
  string(REPLACE ";" "\n  " shown "${found}")
  message(FATAL_ERROR "gabbyhelp carries door symbols:\n  ${shown}")
endif()
message(STATUS "gabbyhelp carries no door symbols")
