// KpatDraw.

#include "api/dispatch_table.h"
#include "api/draw_list_proxy.h"
#include "api/drawing.h"
#include "api/frame/invoke.h"
#include "engine/objects/pat_object.h"
#include "engine/objects/result_values.h"

namespace kov::pat {
namespace {

constexpr int64_t kDrawsPixels = K_DRAW_IMAGE | K_DRAW_DONT_CARE;
constexpr int64_t kDrawsAnything = kDrawsPixels | K_DRAW_OUTLINE | K_DRAW_CROSS;

Refusal CheckPlacement(KovId object, int64_t placement) {
  return Require(placement != K_ORIGINAL || IsModel(object), L"K_ORIGINAL require a valid ModelId");
}

// The marker tells a result that was never searched from one whose search found nothing. The
// latter passes, and drawing it then does nothing.
bool HasBeenSearched(KovId result) { return OccurrenceCount(PatObjectOf(result)) != ResultRecord::kNoSearchYet; }

Refusal CheckResultCanBeDrawn(KovId result, int64_t what) {
  return FirstRefusal({Require((what & kDrawsPixels) == 0, L"Invalid operation with a PatResultId"),
                       Require(HasBeenSearched(result), L"No search has been done with this PatResultId")});
}

Refusal CheckIndex(KovId result, int64_t index) {
  // With three occurrences the indices 0 to 2 exist. K_DEFAULT is let through separately below,
  // since it asks for all of them.
  const bool exists = index >= 0 && index < OccurrenceCount(PatObjectOf(result));
  return Require(index == K_DEFAULT || exists, L"Invalid Index value specified");
}

// A model goes to the top-left corner of the destination unless K_ORIGINAL asks for its stored
// source position. CheckPlacement has made sure that K_ORIGINAL comes with a model, which the
// inquiries need.
PixelPoint OriginOf(KovId model, int64_t placement) {
  if (placement != K_ORIGINAL) return {};
  return {InquireInteger(model, K_PARAM_SOURCE_X), InquireInteger(model, K_PARAM_SOURCE_Y)};
}

struct DrawCore {
  static constexpr Operation kOperation{L"KpatDraw", 0x40808C06, KpatDrawUnpack};
  using Params = ParamList<IdParam<ObjectType::kGraphicsContext, Direction::kGraphicsContextIn>, ModelOrResultIn,
                           IdParam<ObjectType::kImageOrGraphicList, Direction::kDrawnInto>, Int32, Int64, Int32>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheck | OptionalMember::kCheckSafety;

  static Refusal Check(KovId, KovId object, KovId, int64_t what, int64_t, int64_t placement) {
    // At least one drawing bit must be set and no bit outside the known ones. The tests on search
    // state apply to results alone.
    return FirstRefusal({Require(what != 0 && (what & ~kDrawsAnything) == 0, L"Invalid operation"),
                         CheckPlacement(object, placement),
                         IsResult(object) ? CheckResultCanBeDrawn(object, what) : Refusal()});
  }

  static Refusal CheckSafety(KovId, KovId object, KovId destination, int64_t what, int64_t index, int64_t placement) {
    // The index is judged only here, not in Check. The last test refuses pixel operations for a
    // graphic list, because they copy into the destination as an image buffer.
    return FirstRefusal(
        {CheckPlacement(object, placement), IsResult(object) ? CheckIndex(object, index) : Refusal(),
         Require((what & kDrawsPixels) == 0 || !IsGraphicListDestination(destination),
                 L"K_DRAW_IMAGE and K_DRAW_DONT_CARE are not valid draw operations with a graphic list destination.")});
  }

  static void Run(KovId context, KovId object, KovId destination, int64_t what, int64_t index, int64_t placement) {
    DrawListProxy proxy(destination, kOperation.opcode);
    if (proxy.Target() == K_NULL) return;
    const DrawTarget target{context, proxy.Target()};
    if (IsModel(object)) {
      DrawModel(target, object, OriginOf(object, placement), what);
    } else {
      DrawOccurrences(target, PatObjectOf(object), index, what);
    }
    proxy.Commit();
  }
};

}  // namespace

Operations DrawOperations() { return {DrawCore::kOperation}; }

}  // namespace kov::pat

using namespace kov::pat;

void KpatDraw(KovId context, KovId object, KovId destination, int64_t what, int64_t index, int64_t placement) {
  Invoke<DrawCore>(context, object, destination, what, index, placement);
}
int64_t KpatDrawUnpack(KpatCallRecord* record) { return UnpackComposite<DrawCore>(record); }
