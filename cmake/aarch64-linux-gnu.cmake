# Cross build for aarch64 with Debian's cross compiler and the :arm64 multiarch packages.
# Tests run under qemu-user (the emulator below), so gtest discovery and ctest work as on
# the host. scripts/test-arm64 installs what this needs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and headers from the whole system, but never the amd64 ones; programs
# (javac, pkg-config) from the host.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_IGNORE_PATH
  /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake
  /lib/x86_64-linux-gnu /usr/include/x86_64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# Plain qemu-aarch64 finds the multiarch loader and C library itself. Pointing -L at the
# cross compiler's own sysroot would mix two C libraries and hang threaded programs.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64)
