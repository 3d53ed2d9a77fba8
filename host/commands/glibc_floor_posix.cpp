// orvane-host as it ships on Linux starts on glibc 2.17 and needs no library beyond the C
// runtime's own: the C++ runtime is linked into the program (-static-libstdc++), and each
// reference to a glibc function that a newer glibc gave a newer version, the program's own or
// the C++ runtime's, is routed here by the linker (--wrap, see CMakeLists.txt) and bound to
// the oldest version, which glibc keeps for the programs built before. Below glibc 2.34 the
// dl* and pthread_* functions of those versions live in libdl.so.2 and libpthread.so.0, which
// the program therefore names. What an older glibc lacks altogether is done here. The floor
// test (tests/binary) names any reference that still needs a newer version.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

// Each function's oldest version on x86_64 and on i386, and the layout number of struct stat
// (as this program uses it) that the old stat functions take.
#if defined(__x86_64__)
#define ORVANE_OLDEST(name, version_64, version_32) \
  __asm__(".symver oldest_" #name "," #name "@GLIBC_" version_64)
constexpr int kStatLayout = 1;
#elif defined(__i386__)
#define ORVANE_OLDEST(name, version_64, version_32) \
  __asm__(".symver oldest_" #name "," #name "@GLIBC_" version_32)
constexpr int kStatLayout = 3;
#else
#error "no glibc floor is known for this target"
#endif

using Main = int (*)(int, char**, char**);
using Initializer = void (*)(int, char**, char**);

extern "C" {

int oldest___libc_start_main(Main main, int argc, char** argv, Initializer init, void (*fini)(),
                             void (*rtld_fini)(), void* stack_end);
void* oldest_dlopen(const char* file, int mode);
void* oldest_dlsym(void* handle, const char* name);
int oldest_dlclose(void* handle);
char* oldest_dlerror();
int oldest_pthread_once(pthread_once_t* once, void (*routine)());
int oldest___pthread_key_create(pthread_key_t* key, void (*destructor)(void*));
int oldest___xstat(int layout, const char* path, struct stat* status);
int oldest___lxstat(int layout, const char* path, struct stat* status);
int oldest___fxstat(int layout, int descriptor, struct stat* status);
int oldest___xstat64(int layout, const char* path, struct stat64* status);
int oldest___lxstat64(int layout, const char* path, struct stat64* status);
int oldest___fxstat64(int layout, int descriptor, struct stat64* status);

}  // extern "C"

ORVANE_OLDEST(__libc_start_main, "2.2.5", "2.0");
ORVANE_OLDEST(dlopen, "2.2.5", "2.1");
ORVANE_OLDEST(dlsym, "2.2.5", "2.0");
ORVANE_OLDEST(dlclose, "2.2.5", "2.0");
ORVANE_OLDEST(dlerror, "2.2.5", "2.0");
ORVANE_OLDEST(pthread_once, "2.2.5", "2.0");
ORVANE_OLDEST(__pthread_key_create, "2.2.5", "2.0");
ORVANE_OLDEST(__xstat, "2.2.5", "2.0");
ORVANE_OLDEST(__lxstat, "2.2.5", "2.0");
ORVANE_OLDEST(__fxstat, "2.2.5", "2.0");
ORVANE_OLDEST(__xstat64, "2.2.5", "2.2");
ORVANE_OLDEST(__lxstat64, "2.2.5", "2.2");
ORVANE_OLDEST(__fxstat64, "2.2.5", "2.2");

namespace {

// The program's constructors, given by the linker and its start-up files.
extern "C" __attribute__((visibility("hidden"))) Initializer __init_array_start[];
extern "C" __attribute__((visibility("hidden"))) Initializer __init_array_end[];
extern "C" void _init();

// glibc 2.34 and later run a program's constructors themselves; an older glibc leaves them to
// the function that the program's start-up code hands it, which is this one, on both.
void RunConstructors(int argc, char** argv, char** environment) {
  _init();
  for (Initializer* constructor = __init_array_start; constructor != __init_array_end;
       ++constructor) {
    (*constructor)(argc, argv, environment);
  }
}

bool ReadRandomDevice(unsigned char* bytes, size_t length) {
  const int device = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (device < 0) return false;
  while (length > 0) {
    const ssize_t got = read(device, bytes, length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes += got;
    length -= static_cast<size_t>(got);
  }
  close(device);
  return length == 0;
}

// Random bytes from the kernel: getrandom (Linux 3.17), or /dev/urandom on an older kernel.
bool FillRandom(void* buffer, size_t length) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (length > 0) {
    const long got = syscall(SYS_getrandom, bytes, length, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == ENOSYS) return ReadRandomDevice(bytes, length);
    if (got <= 0) return false;
    bytes += got;
    length -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

extern "C" {

// The C++ runtime asks whether the process has one thread, to skip atomic operations;
// "no" is always right, and glibc 2.32 is the first to answer.
char __wrap___libc_single_threaded = 0;

int __wrap___libc_start_main(Main main, int argc, char** argv, Initializer, void (*fini)(),
                             void (*rtld_fini)(), void* stack_end) {
  return oldest___libc_start_main(main, argc, argv, RunConstructors, fini, rtld_fini, stack_end);
}

void* __wrap_dlopen(const char* file, int mode) { return oldest_dlopen(file, mode); }
void* __wrap_dlsym(void* handle, const char* name) { return oldest_dlsym(handle, name); }
int __wrap_dlclose(void* handle) { return oldest_dlclose(handle); }
char* __wrap_dlerror() { return oldest_dlerror(); }

int __wrap_pthread_once(pthread_once_t* once, void (*routine)()) {
  return oldest_pthread_once(once, routine);
}
int __wrap___pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
  return oldest___pthread_key_create(key, destructor);
}

// Before glibc 2.33 the stat functions were the header's calls of these, with a layout number.
int __wrap_stat(const char* path, struct stat* status) {
  return oldest___xstat(kStatLayout, path, status);
}
int __wrap_lstat(const char* path, struct stat* status) {
  return oldest___lxstat(kStatLayout, path, status);
}
int __wrap_fstat(int descriptor, struct stat* status) {
  return oldest___fxstat(kStatLayout, descriptor, status);
}
int __wrap_stat64(const char* path, struct stat64* status) {
  return oldest___xstat64(kStatLayout, path, status);
}
int __wrap_lstat64(const char* path, struct stat64* status) {
  return oldest___lxstat64(kStatLayout, path, status);
}
int __wrap_fstat64(int descriptor, struct stat64* status) {
  return oldest___fxstat64(kStatLayout, descriptor, status);
}

// std::random_device's sources that glibc 2.25 and 2.36 brought.
int __wrap_getentropy(void* buffer, size_t length) {
  if (length > 256) {
    errno = EIO;
    return -1;
  }
  if (!FillRandom(buffer, length)) {
    errno = EIO;
    return -1;
  }
  return 0;
}
uint32_t __wrap_arc4random() {
  uint32_t value = 0;
  // As glibc's own: a process that cannot have random bytes cannot go on safely.
  if (!FillRandom(&value, sizeof value)) abort();
  return value;
}

}  // extern "C"
