// A C library's object held the C++ way: a std::unique_ptr whose deleter
// is the library's own free call, so that it goes whichever way the code
// leaves, an exception included.
#pragma once

#include <memory>

namespace os {

// Calls `free` on the pointer; unique_ptr never calls it on a null one.
template <auto free>
struct FreedBy {
  template <typename T>
  void operator()(T* object) const {
    free(object);
  }
};

// For example CHandle<SDL_Surface, SDL_FreeSurface>. A library whose free
// takes the pointer's address, or more than it, gets a one-line function
// of ours to name here.
template <typename T, auto free>
using CHandle = std::unique_ptr<T, FreedBy<free>>;

}  // namespace os
