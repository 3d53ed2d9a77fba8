// Included before every source of the Linux component (see CMakeLists.txt). The library must
// load on glibc 2.17 and later, but glibc 2.34 gave dlopen and dlsym new versions, which a
// plain link here would pick. glibc keeps the old versions for existing programs, so the
// references are bound to those; below 2.34 they live in libdl.so.2, which the library
// therefore names in its NEEDED list. Another function of the family that the component comes
// to use gets its line here: the floor test (tests/binary) names any that is missing.
// glibc 2.28 gave fcntl a new version on x86 and, for 64-bit file offsets, the name fcntl64
// on both widths; the component's commands (F_DUPFD_CLOEXEC, the pipe's size) take an int
// and mean the same to the old fcntl.
#pragma once

#if defined(__x86_64__)
__asm__(".symver dlopen,dlopen@GLIBC_2.2.5");
__asm__(".symver dlsym,dlsym@GLIBC_2.2.5");
__asm__(".symver fcntl,fcntl@GLIBC_2.2.5");
__asm__(".symver fcntl64,fcntl@GLIBC_2.2.5");
#elif defined(__i386__)
__asm__(".symver dlopen,dlopen@GLIBC_2.1");
__asm__(".symver dlsym,dlsym@GLIBC_2.0");
__asm__(".symver fcntl,fcntl@GLIBC_2.0");
__asm__(".symver fcntl64,fcntl@GLIBC_2.0");
#else
#error "no glibc floor is known for this target"
#endif
