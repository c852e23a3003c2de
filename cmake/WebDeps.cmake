# The web build's libraries: built for WebAssembly by scripts/build-web-deps.py into PLUMTARN_WEB_DEPS, under the
# names the desktop build finds them by, so the layers link the same way in both builds.
set(PLUMTARN_WEB_DEPS "" CACHE PATH "Folder of the wasm libraries (scripts/build-web-deps.py prints it)")
if(NOT EXISTS "${PLUMTARN_WEB_DEPS}/versions.txt")
  message(FATAL_ERROR "PLUMTARN_WEB_DEPS must name the folder scripts/build-web-deps.py made (make web does it)")
endif()

function(plumtarn_web_library name include)
  cmake_parse_arguments(W "" "" "LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(files)
  foreach(lib ${W_LIBS})
    list(APPEND files ${PLUMTARN_WEB_DEPS}/lib/lib${lib}.a)
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${include}"
    INTERFACE_LINK_LIBRARIES "${files}")
endfunction()

set(_inc ${PLUMTARN_WEB_DEPS}/include)
plumtarn_web_library(ZLIB::ZLIB ${_inc} LIBS z)
plumtarn_web_library(PkgConfig::MINIZIP ${_inc}/minizip LIBS minizip z)
plumtarn_web_library(PkgConfig::TINYXML2 ${_inc} LIBS tinyxml2)
plumtarn_web_library(box2d::box2d ${_inc} LIBS box2d)
plumtarn_web_library(PkgConfig::SQLCIPHER ${_inc}/sqlcipher LIBS sqlcipher tomcrypt)
# WebGL comes with emscripten; stb is headers only.
add_library(PkgConfig::GLESV2 INTERFACE IMPORTED GLOBAL)
set(GLESV2_FOUND TRUE)
find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
