// The arguments of KpatStream: how they are checked, and how a call record describes them.
#pragma once

#include <cstdint>

#include "api/frame/refusal.h"
#include "host/host_api.h"
#include "kov/kpat.h"

namespace kov::pat {

// In the order of the export.
struct StreamArguments {
  void* target = nullptr;  // a block of memory or a wide file name
  KovId system = K_NULL;
  int64_t operation = 0;
  int64_t kind = 0;
  double version = K_DEFAULT;
  int64_t control = K_DEFAULT;
  KovId* model = nullptr;
  int64_t* size = nullptr;

  bool Reads() const { return operation == K_STREAM_RESTORE || operation == K_STREAM_REPLACE; }
  bool NeedsExistingModel() const {
    return operation == K_STREAM_REPLACE || operation == K_STREAM_SAVE || operation == K_INQUIRE_SIZE_BYTE;
  }
  bool NamesFile() const { return kind == K_STREAM_FILE && operation != K_INQUIRE_SIZE_BYTE; }
  const wchar_t* FileNameText() const { return static_cast<const wchar_t*>(target); }
};

Refusal CheckStreamParams(const StreamArguments& call);
// The part of it without which the operation would crash.
Refusal CheckStreamPointers(const StreamArguments& call);

// With its terminating zero; 0 for null.
int64_t RecordedLength(const wchar_t* text);
// The size that is recorded with the target: of a file's name, or of the block that a save will fill.
int64_t StreamSizeArgument(const StreamArguments& call);

void AddStreamTargetParameter(CallRecord* record, int index, const StreamArguments& call);
void AddStreamSystemParameter(CallRecord* record, int index, const StreamArguments& call);
void AddStreamModelParameter(CallRecord* record, int index, const StreamArguments& call);

}  // namespace kov::pat
