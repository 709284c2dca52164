// Shared libraries opened at run time (dlopen): the window, font and image
// libraries are mapped only by the runs that use them, so a headless start
// does not pay for loading and relocating them.
//
// A user lists the functions it needs in an X macro, declares a pointer of
// the same name for each (WKV_FUNCTION_POINTER, in its own namespace, where
// the pointer hides the library header's declaration, so calls read as
// usual) and fills them with openlibrary.
#pragma once

#include <initializer_list>

namespace plat {

struct LibraryFunction {
  const char* name;
  void* slot;  // the address of the function pointer to fill
};

// Opens the library and fills every pointer; false when the library or one
// of the functions is missing.
bool openlibrary(const char* soname, std::initializer_list<LibraryFunction> functions);

}  // namespace plat

#define WKV_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
#define WKV_FUNCTION_ENTRY(name) ::plat::LibraryFunction{#name, &name},
