# Writes the page from its template with its style and its script inside,
# so that it loads in one round trip:
#   cmake -DTEMPLATE=index.html.in "-DSTYLES=page.css;study.css" -DSCRIPT=page.js -DOUTPUT=index.html
#         -DTHEME_COLOUR=#111111 -DPAGE_ICON=icons/mode13-48.png -P index.cmake
# SCRIPT is the bundle of the page's modules (web/page/), which must not
# hold "</script": it would end the page's script there.
cmake_minimum_required(VERSION 3.25)
foreach(needed TEMPLATE STYLES SCRIPT OUTPUT THEME_COLOUR PAGE_ICON)
  if(NOT DEFINED ${needed})
    message(FATAL_ERROR "index.cmake: -D${needed}=... is missing")
  endif()
endforeach()
set(PAGE_CSS "")
foreach(style IN LISTS STYLES)
  file(READ "${style}" css)
  string(APPEND PAGE_CSS "${css}")
endforeach()
file(READ "${SCRIPT}" PAGE_JS)
string(FIND "${PAGE_JS}" "</script" script_end)
if(NOT script_end EQUAL -1)
  message(FATAL_ERROR "index.cmake: ${SCRIPT} holds \"</script\", which would end the page's script")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
