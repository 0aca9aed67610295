# Each program's facts, read from its one description (programs/NAME.json,
# README.md beside it says what each field is), for the native build and
# the web build alike. What this leaves:
#   MODE13_PROGRAMS                    the programs' names, in the order of
#                                      mode13 --list (the first is the launcher's default)
#   MODE13_PROGRAM_<name>_<field>      each field of a description as text
#   MODE13_PROGRAM_<name>_extension    the picture's extension, in lower case (".cel")
#   MODE13_PROGRAM_<name>_picture_roff and _manual_summary_roff, written for a manual page
#   program_descriptions               a target whose header "programs/descriptions.h"
#                                      holds them for the C++ code
# A change to a description configures again.
set(MODE13_PROGRAMS rotate torvex)
set(MODE13_PROGRAM_FIELDS name picture end_key end_scan_code end_console_code summary manual_summary
    own_failure ends_when menu_name menu_comment menu_keywords screen_keys)

# A text as a double-quoted literal of C++ and JavaScript alike (and of JSON
# for the plain text these descriptions hold).
function(mode13_quoted out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# A text as a manual page writes it: its hyphens and apostrophes as such, and
# "64 x 64" with a times sign.
function(mode13_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REPLACE "'" "\\(aq" text "${text}")
  string(REGEX REPLACE "([0-9]) x ([0-9])" "\\1 \\\\(mu \\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(descriptions_cpp "")
set(all_cpp "")
foreach(program ${MODE13_PROGRAMS})
  set(file ${CMAKE_CURRENT_LIST_DIR}/${program}.json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} json)
  foreach(field ${MODE13_PROGRAM_FIELDS})
    # A description without one of the fields fails the configure, naming it.
    string(JSON value ERROR_VARIABLE missing GET "${json}" ${field})
    if(missing)
      message(FATAL_ERROR "${file}: ${missing}")
    endif()
    set(MODE13_PROGRAM_${program}_${field} "${value}")
  endforeach()
  if(NOT MODE13_PROGRAM_${program}_name STREQUAL program)
    message(FATAL_ERROR "${file}: its name is \"${MODE13_PROGRAM_${program}_name}\", not \"${program}\"")
  endif()
  get_filename_component(extension "${MODE13_PROGRAM_${program}_picture}" LAST_EXT)
  string(TOLOWER "${extension}" MODE13_PROGRAM_${program}_extension)
  mode13_roff(MODE13_PROGRAM_${program}_picture_roff "${MODE13_PROGRAM_${program}_picture}")
  mode13_roff(MODE13_PROGRAM_${program}_manual_summary_roff "${MODE13_PROGRAM_${program}_manual_summary}")

  set(fields "")
  foreach(field name picture extension end_key summary)
    mode13_quoted(quoted "${MODE13_PROGRAM_${program}_${field}}")
    string(APPEND fields "    .${field} = ${quoted},\n")
  endforeach()
  foreach(field end_scan_code end_console_code)
    string(APPEND fields "    .${field} = ${MODE13_PROGRAM_${program}_${field}},\n")
  endforeach()
  string(APPEND descriptions_cpp "inline constexpr Description ${program}{\n${fields}};\n")
  list(APPEND all_cpp ${program})
endforeach()
string(JOIN ", " all_cpp ${all_cpp})

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/programs/descriptions.h CONTENT [[
// The programs' facts, made by the build from programs/*.json
// (programs/programs.cmake): change them there.
#pragma once

#include "pc/pc.h"

namespace programs {

struct Description {
  const char* name;       // "rotate"
  const char* picture;    // the file it reads from the current folder
  const char* extension;  // the picture's, in lower case: ".cel"
  const char* end_key;    // what ends it, as the title and --help say: "release Esc"
  const char* summary;    // its line in mode13 --list
  int end_scan_code;      // the keyboard byte that ends it (see pc::Program), or -1
  int end_console_code;

  // What the PC is told of it.
  constexpr pc::Program for_the_pc() const {
    return {.name = name,
            .picture = picture,
            .end_key = end_key,
            .end_scan_code = end_scan_code,
            .end_console_code = end_console_code};
  }
};

@descriptions_cpp@
// In the order of mode13 --list; the first is the one mode13 runs unless told.
inline constexpr Description all[] = {@all_cpp@};

}  // namespace programs
]] @ONLY)
add_library(program_descriptions INTERFACE)
target_include_directories(program_descriptions INTERFACE ${CMAKE_BINARY_DIR}/generated)
