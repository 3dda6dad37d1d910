/* Finds a piece of a noisy image again, through the shared library and in plain C. */
#include <kov/kpat.h>
#include <stdio.h>

enum { kSide = 96 };

int main(void) {
  static uint8_t pixels[kSide * kSide];
  uint32_t state = 1;
  for (int i = 0; i < kSide * kSide; ++i) {
    state = state * 1664525U + 1013904223U;
    pixels[i] = (uint8_t)(state >> 24);
  }

  const KovId image = KovImageWrap(pixels, kSide, kSide, kSide);
  const KovId model = KpatAllocModel(K_HOST_SYSTEM, image, 40, 24, 33, 33, K_MODEL_CLASSIC, NULL);
  const KovId result = KpatAllocResult(K_HOST_SYSTEM, 1, NULL);
  double x = 0;
  KpatSetSearchParameter(model, K_PARAM_FIRST_LEVEL, 0);
  KpatFindModel(image, model, result);
  KpatGetResult(result, K_RESULT_X, &x);
  printf("x = %g %s\n", x, KovErrorMessage());

  KpatFree(result);
  KpatFree(model);
  KovImageFree(image);
  return x > 55.9 && x < 56.1 ? 0 : 1;
}
