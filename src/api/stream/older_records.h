// The generations of the record that are still read but no longer written.
#pragma once

#include "api/stream/model_layout.h"
#include "api/stream/stored_model.h"

namespace kov::pat {

// An unknown code counts as an older one.
constexpr bool IsOlderRecord(RecordCode code) {
  return code != RecordCode::kShortForm && code != RecordCode::kLongForm;
}

constexpr bool IsKnownRecord(RecordCode code) {
  return !IsOlderRecord(code) || code == RecordCode::kFirstSixBit || code == RecordCode::kSecondSixBit ||
         code == RecordCode::kThirdSixBit;
}

// Widens the pixels of a complete record to 8 bits, and fills in the settings that its generation did not have.
void UpgradeOlderRecord(StoredRecord& record, RecordCode code);

}  // namespace kov::pat
