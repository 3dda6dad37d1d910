// Takes its input for a model file. A model that is accepted must be safe to search with, and must survive saving.

#include <cstdio>
#include <cstdlib>

#include "api/stream/model_reader.h"
#include "support/stream_fixture.h"

namespace kov::test {
namespace {

void Ensure(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "Not true: %s. The last error: %s\n", what, KovErrorMessage());
  std::abort();
}

// The pattern itself on a background, so that a search has something to refine.
HostImage SceneFor(KovId model) {
  static const Picture kBackground = RenderBackground(56, 48);
  HostImage scene = ToImage(kBackground);
  KpatCopy(model, scene.Child({14, 12, 40, 34}), K_DEFAULT);
  return scene;
}

void Search(KovId model) {
  const HostImage scene = SceneFor(model);
  const Result result = NewResult();
  KpatFindModel(scene, model, result);
  OccurrencesOf(result);
  KpatDraw(K_DEFAULT, result, scene, K_DRAW_OUTLINE | K_DRAW_CROSS, K_DEFAULT, K_DEFAULT);
}

void TryFile(std::span<const uint8_t> file) {
  const Model model = RestoreFromBytes(file);
  if (model == K_NULL) {
    return Ensure(KovErrorCode() == K_ERROR_FILE_ACCESS || KovErrorCode() == K_ERROR_MEMORY, "a refusal is reported");
  }
  Ensure(KovErrorCode() == K_ERROR_NONE, "a model comes without an error");
  Search(model);

  const Bytes saved = SaveToBytes(model);
  pat::ByteReader in(saved.data(), std::ssize(saved));
  Ensure(pat::ReadStoredModel(in) && in.Offset() == std::ssize(saved), "what is saved can be read");
}

}  // namespace
}  // namespace kov::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kov::test::WorkerCountScope oneThread(1);
  const int64_t objects = kov::HostLiveObjectCount();
  kov::test::TryFile({data, size});
  kov::test::Ensure(kov::HostLiveObjectCount() == objects, "every object is freed");
  return 0;
}
