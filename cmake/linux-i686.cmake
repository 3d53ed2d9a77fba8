# Linux x86 (i386): the system GCC with -m32 and Debian's multilib (g++-multilib). Not a
# cross build: the 32-bit test programs run natively. CMake links through the compiler with
# these flags, so the linker gets -m32 too.
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
