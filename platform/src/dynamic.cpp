#include "dynamic.h"

#include <dlfcn.h>

#include <cstring>

namespace plat {

bool openlibrary(const char* soname, std::initializer_list<LibraryFunction> functions) {
  void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  for (const LibraryFunction& f : functions) {
    void* sym = dlsym(lib, f.name);
    if (!sym) return false;
    std::memcpy(f.slot, &sym, sizeof sym);  // a function pointer is as wide as a data pointer here
  }
  return true;
}

}  // namespace plat
