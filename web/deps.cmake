# The C libraries web/deps.sh builds with Emscripten from Debian's sources,
# as imported targets under the names the native build gets them by, so a
# floor links the same targets in both builds (libde265 and dav1d beneath
# libheif).
set(MODE13_WEB_DEPS "" CACHE PATH "Prefix web/deps.sh built libimagequant, giflib, zlib, libpng and libheif into")
foreach(library IN ITEMS "PkgConfig::IMAGEQUANT;imagequant" "GIF::GIF;gif" "ZLIB::ZLIB;z" "PNG::PNG;png"
                         "PkgConfig::HEIF;heif" "web_deps_de265;de265" "web_deps_dav1d;dav1d")
  list(GET library 0 target)
  list(GET library 1 name)
  if(NOT EXISTS "${MODE13_WEB_DEPS}/lib/lib${name}.a")
    message(FATAL_ERROR "MODE13_WEB_DEPS must name the prefix web/deps.sh built (DEPS_FOLDER/prefix)")
  endif()
  add_library(${target} STATIC IMPORTED)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${MODE13_WEB_DEPS}/lib/lib${name}.a"
    INTERFACE_INCLUDE_DIRECTORIES "${MODE13_WEB_DEPS}/include")
endforeach()
set_target_properties(PNG::PNG PROPERTIES INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
# Built into libheif as its HEVC and AV1 decoders.
set_target_properties(PkgConfig::HEIF PROPERTIES INTERFACE_LINK_LIBRARIES "web_deps_de265;web_deps_dav1d")

# Proof that they link and work in WebAssembly: a small program that
# quantises a picture, writes and reads a GIF and writes a PNG through the
# desktop's PNG writer, which ctest runs under node (by name: the
# toolchain's emulator passes a flag Debian's node refuses).
# Kept out of the site.
enable_testing()
add_executable(web_libraries_check ${CMAKE_CURRENT_LIST_DIR}/../tests/web/libraries_check.cpp)
target_link_libraries(web_libraries_check PRIVATE PkgConfig::IMAGEQUANT GIF::GIF pc_files os)
set_target_properties(web_libraries_check PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
# SINGLE_FILE: the module inside the .js, since this Emscripten would fetch()
# a .wasm by path in a node that has fetch.
target_link_options(web_libraries_check PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sSINGLE_FILE=1)
add_test(NAME web_libraries COMMAND node $<TARGET_FILE:web_libraries_check>)
# The same palette, pixels and PNG bytes as the native libraries give
# (web.sh names the native build's copy of the program).
set(MODE13_NATIVE_LIBRARIES_CHECK "" CACHE FILEPATH "The native build's libraries_check, to compare with")
if(MODE13_NATIVE_LIBRARIES_CHECK)
  add_test(NAME web_libraries_match_native
           COMMAND sh -c "web=$(node \"$0\") && native=$(\"$1\") && echo \"web:    $web\" && echo \"native: $native\" && test \"$web\" = \"$native\""
                   $<TARGET_FILE:web_libraries_check> ${MODE13_NATIVE_LIBRARIES_CHECK})
endif()
