# Writes the service worker of a built site: each file of FILES (a ;-list of
# paths in SITE: what this build makes, not whatever older builds left in
# the folder) with the SHA-256 of its bytes, and a version named by them
# all, so that any change to any file makes a new worker and a new cache.
#   cmake -DSITE=build-web "-DFILES=index.html;..." -DTEMPLATE=web/offline/offline.js.in -P web/offline/offline.cmake
# AT_ONCE (a ;-list of paths in the site) are kept as the worker is
# installed; it defaults to the page, both programs and their capture
# writers, the pictures, the
# manifest and the photo converter, so that a page loaded once converts
# photos offline too (the icons, which only an install asks for, and the
# HEIC and AVIF decoder, which weighs more than the rest together and only
# such a photo asks for, when asked for: a page that has once converted one
# converts them offline too).
cmake_minimum_required(VERSION 3.25)
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${TEMPLATE}" OR NOT FILES)
  message(FATAL_ERROR "usage: cmake -DSITE=FOLDER -DFILES=PATH;... -DTEMPLATE=offline.js.in -P offline.cmake")
endif()
set(files ${FILES})
list(REMOVE_ITEM files offline.js)
list(SORT files)
foreach(file IN LISTS files)
  if(NOT EXISTS "${SITE}/${file}" OR IS_DIRECTORY "${SITE}/${file}")
    message(FATAL_ERROR "offline.cmake: ${file} is not a file in ${SITE}")
  endif()
endforeach()
if(NOT DEFINED AT_ONCE)
  set(AT_ONCE index.html manifest.webmanifest mode13.js mode13.wasm mode13.deferred.wasm
      photo_drop.js photo_converter.js photo_converter.wasm)
  foreach(file IN LISTS files)
    if(file MATCHES "^pictures/")
      list(APPEND AT_ONCE "${file}")
    endif()
  endforeach()
endif()
set(OFFLINE_FILES "")
set(listing "")
foreach(file IN LISTS files)
  file(SHA256 "${SITE}/${file}" hash)
  string(REPLACE "\\" "\\\\" quoted "${file}")
  string(REPLACE "'" "\\'" quoted "${quoted}")
  string(APPEND OFFLINE_FILES "  '${quoted}': '${hash}',\n")
  string(APPEND listing "${file} ${hash}\n")
endforeach()
string(SHA256 version "${listing}")
string(SUBSTRING "${version}" 0 16 OFFLINE_VERSION)
set(OFFLINE_AT_ONCE "")
foreach(file IN LISTS AT_ONCE)
  if(NOT file IN_LIST files)
    message(FATAL_ERROR "offline.cmake: ${file} is not in ${SITE}")
  endif()
  string(REPLACE "'" "\\'" quoted "${file}")
  string(APPEND OFFLINE_AT_ONCE "'${quoted}', ")
endforeach()
string(REGEX REPLACE ", $" "" OFFLINE_AT_ONCE "${OFFLINE_AT_ONCE}")
# Written only when it changes, so that an unchanged build keeps its worker.
configure_file("${TEMPLATE}" "${SITE}/offline.js" @ONLY)
