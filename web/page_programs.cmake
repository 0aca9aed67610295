# What the page shows and knows of each program, from the programs'
# descriptions (programs/programs.cmake):
#   PROGRAM_BUTTONS  the buttons that choose one, for index.html.in
#   PICTURE_ACCEPT   the extensions of their pictures, for the file input
#   PROGRAMS_END     which key ends each, a sentence
#   PICTURE_NAMES    the pictures' names, quoted: "A" or "B"
# and programs.js in the build folder, a module exporting PROGRAMS: for
# each program its picture, end key, picture extension, summary and the key
# events of its keys on screen.

# A text for an HTML page's text or attribute.
function(mode13_html out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(buttons)
set(lower_extensions)
set(upper_extensions)
set(ends)
set(names)
set(programs_js)
foreach(program ${MODE13_PROGRAMS})
  mode13_html(name "${program}")
  list(APPEND buttons "    <button type=\"button\" id=\"program-${name}\" data-program=\"${name}\">${name}</button>")
  set(extension "${MODE13_PROGRAM_${program}_extension}")
  list(APPEND lower_extensions "${extension}")
  string(TOUPPER "${extension}" extension)
  list(APPEND upper_extensions "${extension}")
  mode13_html(when "${MODE13_PROGRAM_${program}_ends_when}")
  if(ends)
    list(APPEND ends "${name} when ${when}")
  else()
    list(APPEND ends "${name} ends when ${when}")
  endif()
  mode13_html(picture "${MODE13_PROGRAM_${program}_picture}")
  list(APPEND names "\"${picture}\"")

  set(fields)
  foreach(field picture end_key extension summary)
    mode13_quoted(value "${MODE13_PROGRAM_${program}_${field}}")
    list(APPEND fields "${field}: ${value}")
  endforeach()
  string(JOIN ",\n    " fields ${fields})
  # The keys' events are JSON in the description, and so JavaScript as they stand.
  list(APPEND programs_js "  ${program}: {\n    ${fields},\n    keys: ${MODE13_PROGRAM_${program}_screen_keys}}")
endforeach()
string(JOIN "\n" PROGRAM_BUTTONS ${buttons})
string(JOIN "," PICTURE_ACCEPT ${lower_extensions} ${upper_extensions})
string(JOIN ", " PROGRAMS_END ${ends})
string(APPEND PROGRAMS_END ".")
list(POP_BACK names last_name)
string(JOIN ", " PICTURE_NAMES ${names})
if(PICTURE_NAMES)
  string(APPEND PICTURE_NAMES " or ")
endif()
string(APPEND PICTURE_NAMES "${last_name}")
string(JOIN ",\n" programs_js ${programs_js})
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/programs.js CONTENT [[
// The programs' facts, made by the build from programs/*.json
// (web/page_programs.cmake): change them there.
export const PROGRAMS = {
@programs_js@
};
]] @ONLY)
