#include "engine/search/candidate_pool.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "engine/search/top_level.h"

namespace kov::pat {
namespace {

constexpr int64_t kPoolLimit = 100;

bool CanShareWindowSums(const SearchContext& search) {
  const auto isUnmasked = [&](const ModelRecord* model) {
    return model->pyramid->levels[search.plan.top].dontCareCount == 0;
  };
  return search.models.size() >= 2 && std::ranges::all_of(search.models, isUnmasked);
}

Status SearchModelByModel(const SearchContext& search, CandidateList& store) {
  for (int64_t model = 0; model < std::ssize(search.models); ++model) {
    CandidateList list;
    if (const Status status = SearchTopLevel(search, model, list); Failed(status)) return status;
    store.AddAll(list);
  }
  return Status::kOk;
}

// The indices of the best `count` candidates, best first, in the order that a stable sort by score gives them.
std::vector<int64_t> BestByScore(const DynArray<CandidateRecord>& candidates, int64_t count) {
  std::vector<int64_t> order(candidates.Count());
  std::iota(order.begin(), order.end(), 0);
  const auto isBetter = [&](int64_t a, int64_t b) {
    const int comparison = CompareCandidateScore(candidates[a], candidates[b]);
    return comparison == 0 ? a < b : comparison < 0;
  };
  std::partial_sort(order.begin(), order.begin() + count, order.end(), isBetter);
  order.resize(count);
  return order;
}

}  // namespace

PooledCandidates InitCandidateStore(int top, int64_t modelCount) {
  PooledCandidates pooled = {CandidateList(), InitLevelCandidateLists(top)};
  pooled.store.candidates.SetGrowStep(kPoolLimit * std::max<int64_t>(modelCount, 1));
  return pooled;
}

Status PoolTopLevelCandidates(const SearchContext& search, CandidateList& store, CandidateList& top) {
  const Status status = (CanShareWindowSums(search) ? SearchLevelMultiModel : SearchModelByModel)(search, store);
  if (!Failed(status)) SortAndLimitCandidates(store, search.FirstModel(), top);
  return status;
}

void SortAndLimitCandidates(CandidateList& store, const ModelRecord& model, CandidateList& top) {
  top.certaintyCount = store.certaintyCount;
  top.acceptanceCount = store.acceptanceCount;
  top.bestRejected = store.bestRejected;
  top.cleared = std::move(store.cleared);

  DynArray<CandidateRecord>& pool = store.candidates;
  const bool takesAllAccepted = static_cast<int32_t>(model.numberMode) == K_EVERY;
  // Taking every accepted candidate lifts the limit and never lowers it: the top level scores coarsely, and a copy
  // whose candidate falls short of the acceptance score there may still reach it at full size.
  const int64_t limit =
      std::min(pool.Count(), takesAllAccepted ? std::max(store.acceptanceCount, kPoolLimit) : kPoolLimit);
  const int64_t room = model.peakLimit == kNotSet ? limit : std::min(limit, std::max<int64_t>(model.peakLimit, 1));
  const auto take = [&](CandidateRecord& candidate) {
    if (candidate.state != CandidateState::kNew || top.candidates.Count() >= room) return false;
    top.candidates.Append(candidate);
    candidate.state = CandidateState::kSearched;
    return true;
  };

  // Only the best take part. Ranking their indices costs far less than sorting the large records of the whole store.
  const std::vector<int64_t> best = BestByScore(pool, limit);
  for (int64_t rank = 0; rank < limit; ++rank) {
    CandidateRecord& candidate = pool[best[rank]];
    if (!take(candidate)) continue;
    int64_t duplicates = 0;
    for (int64_t later = rank + 1; later < limit && duplicates < kMaxNearDuplicates; ++later) {
      if (IsNearDuplicate(candidate, pool[best[later]]) && take(pool[best[later]])) ++duplicates;
    }
  }
  top.SortByScore();
}

}  // namespace kov::pat
