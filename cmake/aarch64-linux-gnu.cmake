# Cross-building for arm64 (a phone's processor) with Debian's cross toolchain and the arm64 builds of the
# game's libraries, installed side by side with the machine's own (multiarch: `sh scripts/install-deps.sh
# --arm64`). What the build runs, its tools and its tests, runs under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The arm64 C library of the multiarch packages (/lib/ld-linux-aarch64.so.1) serves: no -L prefix, under which
# qemu 7.2 leaves every forked child spinning.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# What a shared library loads, as the target's loader lists it (ldd of the machine lists only its own).
set(PLUMTARN_LIST_LIBRARIES qemu-aarch64 /lib/ld-linux-aarch64.so.1 --list)

# Libraries and their pkg-config files of the arm64 side only; headers are shared under /usr/include, the
# architecture's own under /usr/include/aarch64-linux-gnu.
#
# SQLCipher's development package cannot be installed for two architectures at once: the machine's own gives the
# headers, and the arm64 run-time library is linked through a pkg-config file of this build's.
# (Compiler checks read this file again in projects of their own: the build's folder is made once.)
get_property(_checking GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT _checking)
  set(_pc ${CMAKE_BINARY_DIR}/arm64-pkgconfig)
  file(MAKE_DIRECTORY ${_pc})
  file(CREATE_LINK /usr/lib/aarch64-linux-gnu/libsqlcipher.so.0 ${_pc}/libsqlcipher.so SYMBOLIC)
  file(WRITE ${_pc}/sqlcipher.pc "Name: SQLCipher\nDescription: SQLCipher, the arm64 run-time library\n"
    "Version: 3.4\nLibs: -L${_pc} -lsqlcipher\nCflags: -I/usr/include/sqlcipher\n")
  set(ENV{PKG_CONFIG_LIBDIR} ${_pc}:/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
