# The tools that run on the build machine during the browser build: the font
# generator and the assembler with the launcher, which turn the example
# listings into compiled programs. They come from a native configuration of
# this project in the folder host/, building only those targets.
include(ExternalProject)
set(WKV_HOST_DIR ${CMAKE_BINARY_DIR}/host)
set(WKV_HOST_FONTGEN ${WKV_HOST_DIR}/platform/wkvfontgen)
set(WKV_HOST_BIN ${WKV_HOST_DIR}/bin)
ExternalProject_Add(wkvhosttools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${WKV_HOST_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DWKV_TESTS=OFF -DWKV_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${WKV_HOST_DIR} --parallel 4 --target wkvfontgen examples
  INSTALL_COMMAND ""
  # Always asks the host build, which knows when a listing changed.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${WKV_HOST_FONTGEN})
