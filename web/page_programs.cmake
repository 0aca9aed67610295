# What the page shows and knows of each program, from the programs'
# descriptions (programs/programs.cmake):
#   PROGRAM_BUTTONS  the buttons that choose one, for index.html.in
#   PICTURE_ACCEPT   the extensions of their pictures, for the file input
#   PROGRAMS_END     which key ends each, a sentence
#   PICTURE_NAMES    the pictures' names, quoted: "A" or "B"
# and programs.js in the build folder, a module exporting PROGRAMS: for
# each program its picture, endKey, extension (the picture's), summary and
# keys (its keys on screen, each label with the key events it sends), for
# the page's script to import.

# A text for an HTML page's text or attribute.
function(mode13_html out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A JSON value as a JavaScript literal on one line (an object's members in
# the order of their names: CMake's JSON keeps no other).
function(mode13_js out json)
  string(JSON type TYPE "${json}")
  if(type STREQUAL "OBJECT" OR type STREQUAL "ARRAY")
    set(items "")
    string(JSON count LENGTH "${json}")
    if(count GREATER 0)
      math(EXPR last "${count} - 1")
      foreach(at RANGE ${last})
        set(name "")
        set(member ${at})
        if(type STREQUAL "OBJECT")
          string(JSON member MEMBER "${json}" ${at})
          mode13_quoted(name "${member}")
          string(APPEND name ": ")
        endif()
        string(JSON item_type TYPE "${json}" ${member})
        string(JSON item GET "${json}" ${member})
        if(item_type STREQUAL "OBJECT" OR item_type STREQUAL "ARRAY")
          mode13_js(item "${item}")
        elseif(item_type STREQUAL "STRING")
          mode13_quoted(item "${item}")
        elseif(item_type STREQUAL "BOOLEAN")
          if(item MATCHES "ON")
            set(item true)
          else()
            set(item false)
          endif()
        elseif(item_type STREQUAL "NULL")
          set(item null)
        endif()
        if(items)
          string(APPEND items ", ")
        endif()
        string(APPEND items "${name}${item}")
      endforeach()
    endif()
    if(type STREQUAL "OBJECT")
      set(${out} "{${items}}" PARENT_SCOPE)
    else()
      set(${out} "[${items}]" PARENT_SCOPE)
    endif()
  else()
    message(FATAL_ERROR "mode13_js takes an object or an array, not ${json}")
  endif()
endfunction()

# The keys on screen of a description (an array of {label, events}) as the
# page's script writes them, in their order: {"label": [event, ...], ...}.
function(mode13_page_keys out keys)
  set(labels "")
  string(JSON key_count LENGTH "${keys}")
  math(EXPR last_key "${key_count} - 1")
  foreach(key RANGE ${last_key})
    string(JSON label GET "${keys}" ${key} label)
    mode13_quoted(label "${label}")
    string(JSON events GET "${keys}" ${key} events)
    mode13_js(events "${events}")
    if(labels)
      string(APPEND labels ", ")
    endif()
    string(APPEND labels "${label}: ${events}")
  endforeach()
  set(${out} "{${labels}}" PARENT_SCOPE)
endfunction()

set(buttons)
set(lower_extensions)
set(upper_extensions)
set(ends)
set(names)
set(programs_js "")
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

  # Texts may hold semicolons: strings, not lists, from here.
  if(programs_js)
    string(APPEND programs_js ",\n")
  endif()
  string(APPEND programs_js "  ${program}: {\n")
  foreach(field picture end_key extension summary)
    mode13_quoted(value "${MODE13_PROGRAM_${program}_${field}}")
    string(REPLACE "end_key" "endKey" name ${field})
    string(APPEND programs_js "    ${name}: ${value},\n")
  endforeach()
  mode13_page_keys(keys "${MODE13_PROGRAM_${program}_screen_keys}")
  string(APPEND programs_js "    keys: ${keys}}")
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
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/programs.js CONTENT [[
// The programs' facts, made by the build from programs/*.json
// (web/page_programs.cmake): change them there.
export const PROGRAMS = {
@programs_js@
};
]] @ONLY)
