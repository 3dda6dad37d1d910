/* A program that loads the library by hand, uses it a little and unloads it, twice. It stands in for the functions by
 * which a library could open a file, start a thread or change the process, and fails if one of them is called. The
 * loader itself does not go through them. */
#include <dlfcn.h>
#include <kov/kpat.h>
#include <stdio.h>
#include <stdlib.h>

static void Fail(const char* what) {
  fprintf(stderr, "%s\n", what);
  _Exit(EXIT_FAILURE);
}

#define FORBID(name)                          \
  void Forbidden_##name(void) __asm__(#name); \
  void Forbidden_##name(void) { Fail("the library called " #name); }

FORBID(open)
FORBID(open64)
FORBID(openat)
FORBID(fopen)
FORBID(fopen64)
FORBID(opendir)
FORBID(mkdir)
FORBID(socket)
FORBID(pthread_create)
FORBID(setlocale)
FORBID(sigaction)
FORBID(signal)

static void LoadUseAndUnload(const char* path) {
  KovId (*allocResult)(KovId, int64_t, KovId*);
  void (*freeObject)(KovId);
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) Fail(dlerror());
  *(void**)&allocResult = dlsym(library, "KpatAllocResult");
  *(void**)&freeObject = dlsym(library, "KpatFree");

  const KovId result = allocResult(K_HOST_SYSTEM, 1, NULL);
  if (result == K_NULL) Fail("no result was allocated");
  freeObject(result);
  if (dlclose(library) != 0) Fail(dlerror());
}

int main(int argc, char** argv) {
  if (argc != 2) Fail("Usage: plug_in_client LIBRARY");
  LoadUseAndUnload(argv[1]);
  LoadUseAndUnload(argv[1]);
  return EXIT_SUCCESS;
}
