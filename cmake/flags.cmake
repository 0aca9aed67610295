# The compiler flags of every build, native and web alike: C++20, warnings
# always on and fatal only where the project's own test command asks (a
# user's or packager's build must not fail on a new compiler's warning).
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# Every include is written from the repository root ("pc/core/machine.h",
# "rotate/rotate.h"), in every build: the root is set here, once.
get_filename_component(MODE13_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
include_directories(${MODE13_ROOT})

option(MODE13_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)
if(MODE13_WERROR)
  add_compile_options(-Werror)
endif()

if(EMSCRIPTEN)
  # The machine switches off by throwing, so exceptions are on.
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
  return()
endif()

option(MODE13_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MODE13_FUZZ "Build the libFuzzer targets in fuzz/ (clang; sanitizers on)" OFF)
if(MODE13_FUZZ)
  set(MODE13_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(MODE13_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# The renderers' innermost loops are a few instructions long: one that
# straddles a 32-byte fetch block was measured a quarter slower. Aligning
# them assumes nothing about the CPU beyond that.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-falign-loops=32 MODE13_ALIGN_LOOPS)
set(MODE13_RENDER_OPTIONS $<$<BOOL:${MODE13_ALIGN_LOOPS}>:-falign-loops=32>)
