// What the engine keeps of one result: the occurrences of the last search, and what the next search can use again.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/model/registry.h"
#include "engine/model/search_settings.h"
#include "foundation/containers/dyn_array.h"
#include "kernels/status.h"
#include "kov/kpat.h"

namespace kov::pat {

struct SearchWorkspace;

// What an occurrence or a candidate has as its model index unless several models were searched into one result.
inline constexpr double kNoModelIndex = -1;

// A new record is an entry that no search has written.
struct OccurrenceRecord {
  static constexpr double kUnwrittenAuxValue = -1000;

  int64_t modelHandle = -1;
  int64_t occurrenceFlag = 0;  // 1 once a search has written it
  double score = 0;            // in percent
  double x = 0;                // of the model's reference point
  double y = 0;
  double angle = 0;  // in degrees; K_OFF from a search at a fixed orientation
  double auxValue1 = 0;
  double auxValue2 = 0;
  double modelIndex = 0;
  double auxValue3 = kUnwrittenAuxValue;
  // With `keepSums`: the sums of the target's pixels under the model, of their squares, and of their products with
  // the model's, at the last level searched.
  double targetSum = 0;
  double targetSumSq = 0;
  double targetCrossSum = 0;
};

// An occurrence as a search writes it: without an angle, a model index or sums.
OccurrenceRecord MakeOccurrence(uint16_t modelHandle, double score, double x, double y);

// One thread at a time may use a result.
struct ResultRecord {
  static constexpr int64_t kNoSearchYet = -1;

  // `entries` is at least 1, or K_DEFAULT for any number.
  explicit ResultRecord(int64_t entries = K_DEFAULT);
  ~ResultRecord();
  ResultRecord(const ResultRecord&) = delete;
  ResultRecord& operator=(const ResultRecord&) = delete;

  EngineHandle handle = kNoEngineHandle;
  int64_t numberWanted = kNotSet;  // how many occurrences it can hold; kNotSet for any number
  int64_t foundCount = kNoSearchYet;

  DynArray<OccurrenceRecord> occurrences;  // best score first
  // With `keepSums`, for each occurrence: the sum of the model's pixels, of their squares, and their number.
  DynArray<double> occurrenceModelSums;
  DynArray<double> occurrenceModelSumSqs;
  DynArray<double> occurrenceModelCounts;

  // The best candidate that was not reported. Its position is that of the model's centre pixel.
  double nextScore = -1;
  int64_t nextLevel = -1;
  double nextX = -1;
  double nextY = -1;

  int64_t topLevelUsed = -1;
  int64_t lastLevelUsed = -1;
  int64_t multiModelSearch = 0;  // 1 after several models were searched into this result
  int64_t searchState = K_DEFAULT;

  bool keepSums = false;
  int64_t targetCacheMode = K_DEFAULT;     // K_ON keeps the target's pyramid and all scratch memory between searches
  int64_t targetCacheSetting = K_DEFAULT;  // what the user last asked for
  bool forgetAfterSearch = false;          // keep only the memory, never its contents
  int64_t outputUnitsSetting = K_UNITS_AUTOMATIC;

  std::unique_ptr<SearchWorkspace> workspace;  // the target cache and the scratch memory; null while nothing is kept
};

// Registers a new result; FreeEngineRecord releases it. kInvalidParameter for fewer entries than 1.
Status AllocResultRecord(int64_t entries, EngineHandle& handle);

// Releases a model or a result with its slot. kNoSuchHandle when the handle names neither.
Status FreeEngineRecord(EngineHandle handle);
// Releases the record, which may be null. The registry is not touched.
void FreeResultRecord(ResultRecord* result);

// Empties the result for a new search.
void ResetSearchResult(ResultRecord& result);

// Releases the cached target and all scratch memory.
void ClearTargetCacheFields(ResultRecord& result);
// Keeps the memory, but makes the next search build the target's pyramid anew.
void ForgetCachedTarget(ResultRecord& result);
// Lets `to` search the pyramid that `from` has cached, without a copy. The two may then be used on different threads:
// whichever needs another pyramid builds it in memory of its own.
void ShareCachedTarget(const ResultRecord& from, ResultRecord& to);

enum class ResultAxis : int64_t { kX = 3, kY = 4 };

// Adds `value`, rounded to single precision, to one coordinate of every occurrence. Fails before the first search.
Status OffsetResultPositions(EngineHandle result, ResultAxis axis, double value);

}  // namespace kov::pat
