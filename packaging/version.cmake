# The one version of everything, from project(): `--version` of every
# program and tool, the manual pages, the metainfo and the package.
configure_file(${CMAKE_CURRENT_LIST_DIR}/mode13_version.h.in ${CMAKE_BINARY_DIR}/generated/mode13_version.h @ONLY)
add_library(mode13_version INTERFACE)
target_include_directories(mode13_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
