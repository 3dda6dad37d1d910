// The life of a model: teaching, turning, preprocessing, copying and freeing.

#include <algorithm>
#include <cmath>
#include <utility>

#include "api/argument_checks.h"
#include "api/dispatch_table.h"
#include "api/frame/invoke.h"
#include "engine/angle/angle_preparation.h"
#include "engine/model/image_transfer.h"
#include "engine/model/model_data.h"
#include "engine/objects/error_reports.h"
#include "engine/objects/exported_calls.h"
#include "engine/objects/pat_object.h"
#include "engine/objects/record_settings.h"
#include "engine/objects/rotated_model.h"
#include "engine/objects/usable_image.h"
#include "engine/overscan/overscan_adapter.h"

namespace kov::pat {
namespace {

// False after a report.
bool AddOverscanModel(PatObject& model, KovId image, const PixelRect& area) {
  const Status status = CreateOverscanModel(model, image, area);
  // An area outside the image has its own message; other failures are reported as a lack of
  // memory.
  if (status == Status::kInvalidParameter) {
    HostReportError(ErrorCode::kInvalidParameter, kOutsideImageText);
  } else if (Failed(status)) {
    ReportInsteadOfPending(ErrorCode::kMemory, L"Cannot allocate overscan model structure");
  }
  return !Failed(status);
}

// Makes the engine's data, wraps it in an object, adds the overscan part when asked, and registers
// last. Until then the unique_ptr owns the object, so a failed overscan part destroys it before
// any id is given out.
KovId AllocModelCore(KovId system, KovId image, const PixelRect& area, int64_t modelType) {
  // The classic bits are taken out, so a type that has only those does not ask for overscan.
  constexpr int64_t kOverscanBit = K_MODEL_OVERSCAN & ~K_MODEL_CLASSIC;
  if (!CheckSystemMayAllocate()) return K_NULL;
  // The holder must outlast both uses of its id: the engine's data and the overscan part are made
  // from the same buffer.
  const HostBufferHolder pixels = GetUsableImage(image);
  EngineHandle handle = kNoEngineHandle;
  const Status status = pixels ? CreateModelData(pixels.Id(), area, handle) : Status::kNoMemory;
  ReportEngineError(status);
  if (Failed(status)) return K_NULL;

  std::unique_ptr<PatObject> model = NewModelObject(system, handle);
  if ((NormalizeModelType(modelType) & kOverscanBit) != 0 && !AddOverscanModel(*model, pixels.Id(), area))
    return K_NULL;
  return RegisterModelObject(std::move(model));
}

struct AllocModel {
  static constexpr Operation kOperation{L"KpatAllocModel", 0x40098C02, KpatAllocModelUnpack};
  using Params = ParamList<SystemIn, ImageIn, Int64, Int64, Int64, Int64, Int32, NewModelOut>;
  static constexpr OptionalMember kOptional =
      OptionalMember::kCheck | OptionalMember::kCheckSafety | OptionalMember::kReturns;
  using Returns = ReturnedModel;

  static Refusal Check(KovId, KovId image, int64_t, int64_t, int64_t width, int64_t height, int64_t modelType, KovId*) {
    return FirstRefusal({CheckMono8(image), CheckModelType(modelType), CheckModelSize(width, height)});
  }
  // Runs even when Check does not, because Run takes the model's pixels from this area. In an
  // image 100 wide, x 90 with width 20 would end at 110.
  static Refusal CheckSafety(KovId, KovId image, int64_t x, int64_t y, int64_t width, int64_t height, int64_t, KovId*) {
    return CheckInsideImage(image, {x, y, width, height});
  }
  static KovId Run(KovId system, KovId image, int64_t x, int64_t y, int64_t width, int64_t height, int64_t modelType,
                   KovId* model) {
    return AlsoStore(model, AllocModelCore(system, image, {x, y, width, height}, modelType));
  }
};

struct AllocRotatedModel {
  struct ImageOrModelIn {
    using Value = KovId;
    // A source that is not an image is tested as a model, so an id of a third kind fails as a
    // wrong model. IsLive and Add share the descriptor, so both roads judge a source alike.
    static ParamDescriptor DescriptorFor(KovId source) {
      return TypeOfObject(source) == ObjectType::kImage ? ImageIn::kIdDescriptor : ModelIn::kIdDescriptor;
    }
    static bool IsLive(KovId source) { return HostCheckId(source, DescriptorFor(source)); }
    static void Add(CallRecord* record, int index, KovId source) {
      HostCallAddId(record, index, source, DescriptorFor(source));
    }
    static constexpr auto Get = HostCallGetId;
  };

  static constexpr Operation kOperation{L"KpatAllocRotatedModel", 0x40098C04, KpatAllocRotatedModelUnpack};
  using Params = ParamList<SystemIn, ImageOrModelIn, Double, Int32, Int32, NewModelOut>;
  static constexpr OptionalMember kOptional =
      OptionalMember::kCheck | OptionalMember::kCheckSafety | OptionalMember::kReturns;
  using Returns = ReturnedModel;

  static Refusal Check(KovId, KovId source, double, int64_t interpolation, int64_t modelType, KovId*) {
    constexpr int64_t kUnnamedInterpolation = 4;
    constexpr int64_t kInterpolations =
        K_DEFAULT | K_INTERPOLATE_NEAREST | K_INTERPOLATE_BILINEAR | K_INTERPOLATE_BICUBIC | kUnnamedInterpolation;
    // One known interpolation bit is enough; others may be set beside it, and Run passes the whole
    // word to RotatedSizeOf. The first two refusals replace an error that is already pending. A
    // model as source has no image format to test.
    return FirstRefusal({
        Require((interpolation & kInterpolations) != 0, L"Parameter 4 not in supported list.").Overriding(),
        Require(modelType == K_MODEL_CLASSIC, L"Parameter 5 not in supported list.").Overriding(),
        IsModel(source) ? Refusal() : CheckMono8(source),
    });
  }
  // A NaN or infinite angle is refused on both roads, whether or not checking is on.
  static Refusal CheckSafety(KovId, KovId, double angle, int64_t, int64_t, KovId*) {
    return Require(std::isfinite(angle), kThirdOutOfRangeText);
  }
  static KovId Run(KovId system, KovId source, double angle, int64_t interpolation, int64_t, KovId* model) {
    return AlsoStore(model, AllocRotatedModelCore(system, source, {angle, RotatedSizeOf(interpolation)}));
  }
};

// False after a failure that leaves the model unusable. While the model is in use, what the preparations set does not
// undo the preprocessing.
bool PrepareSearches(PatObject& model) {
  const ModelInUse inUse(model);
  // An overscan model gets no angle preparation, and only a failure here makes the function return
  // false.
  if (model.overscan) return !Failed(PreprocessOverscanModel(model));
  if (model.HasClassicAngleSearch()) PrepareAngleSearchData(model);
  return true;
}

// The image may be null and, like the control value, plays no part in Run: all the work is on the
// model.
struct PreprocModelCore {
  static constexpr Operation kOperation{L"KpatPreprocModel", 0x40008C0E, KpatPreprocModelUnpack};
  using Params = ParamList<IdParam<ObjectType::kImage, Direction::kOptionalSearchedImage>, ModelInOut, Int32>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheck;

  static Refusal Check(KovId image, KovId, int64_t) { return image == K_NULL ? Refusal() : CheckMono8(image); }
  static void Run(KovId, KovId id, int64_t) {
    PatObject& model = PatObjectOf(id);
    PreprocessModel(model.Model());
    // PreprocessModel has already run, so after a failed preparation the model is invalidated and
    // does not go on as a preprocessed one.
    if (!PrepareSearches(model)) InvalidateEngineModel(model);
  }
};

// The image that a copy of the model lands in: the destination itself when it is nowhere larger than the model, else
// the destination's top-left corner of the smaller of the two sizes, held by `corner`, so that the copy is clipped.
// K_NULL, after a report, when that corner cannot be made.
KovId CopyTargetBuffer(KovId destination, KovId model, bool withMargin, HostBufferHolder& corner) {
  const PixelSize size = withMargin ? PixelSize{InquireInteger(model, K_INQUIRE_WIDTH_WITH_MARGIN),
                                                InquireInteger(model, K_INQUIRE_HEIGHT_WITH_MARGIN)}
                                    : InquireModelSize(model);
  const PixelSize available = {ImageWidth(destination), ImageHeight(destination)};
  // A 64 by 64 model goes straight into a 64 by 48 destination. One of 100 by 48 is wider than the
  // model, so the copy goes to its corner of 64 by 48.
  if (available.width <= size.width && available.height <= size.height) return destination;
  const PixelRect area = {0, 0, std::min(size.width, available.width), std::min(size.height, available.height)};
  // The child belongs to the caller's holder, so the returned id is good only as long as that
  // holder lives.
  if (corner.AllocChild(destination, area) == K_NULL) ReportNoWorkBuffer();
  return corner.Id();
}

struct CopyModelCore {
  static constexpr Operation kOperation{L"KpatCopy", 0x40808C05, KpatCopyUnpack};
  using Params = ParamList<ModelIn, IdParam<ObjectType::kImage, Direction::kImageOut>, Int32>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheck;

  static Refusal Check(KovId, KovId image, int64_t) { return CheckMono8(image); }
  static void Run(KovId id, KovId image, int64_t what) {
    const PatObject& model = PatObjectOf(id);
    // The margin bit counts only for an overscan model; for others it is ignored and the plain
    // model is copied.
    const bool withMargin = model.overscan && (what & K_COPY_WITH_MARGIN) != 0;
    // Declared outside CopyTargetBuffer because target may be its child, which must outlast the
    // copy and the change notice below.
    HostBufferHolder corner;
    const KovId target = CopyTargetBuffer(image, id, withMargin, corner);
    if (target == K_NULL) return;
    const Status status = withMargin ? CopyOverscanModel(model, target, EngineControl(what))
                                     : CopyModelToImage(model.Handle(), target, EngineControl(what));
    // The host is told of a change even after a failed copy, which may already have written some
    // pixels.
    HostBufControl(target, BufItem::kChanged, 0);
    ReportEngineError(status);
  }

  // Three bits go to the engine unchanged, K_COPY_MASK becomes kMarkDontCare, and the rest is
  // dropped. The margin bit needs no translation, because Run has acted on it by choosing the copy
  // function.
  static int64_t EngineControl(int64_t what) {
    constexpr int64_t kPassedOn = model_copy::kOperand | model_copy::kOperandIsLevel | model_copy::kClearUnmarked;
    return (what & kPassedOn) | ((what & K_COPY_MASK) != 0 ? model_copy::kMarkDontCare : 0);
  }
};

// Takes a model or a result. It needs no check of its own, since the frame does not let a dead id
// through to Run.
struct Free {
  static constexpr Operation kOperation{L"KpatFree", 0x40028C0A, KpatFreeUnpack};
  using Params = ParamList<ModelOrResultIn>;
  static constexpr OptionalMember kOptional = OptionalMember::kNone;

  static void Run(KovId object) { FreePatObjectCore(object); }
};

}  // namespace

Operations ModelOperations() {
  return {AllocModel::kOperation, AllocRotatedModel::kOperation, PreprocModelCore::kOperation,
          CopyModelCore::kOperation, Free::kOperation};
}

}  // namespace kov::pat

using namespace kov::pat;

KovId KpatAllocModel(KovId system, KovId image, int64_t x, int64_t y, int64_t width, int64_t height, int64_t modelType,
                     KovId* model) {
  // Run stores the id itself, but a refused call never gets to Run. Storing the returned value
  // here puts 0 into the caller's variable then.
  return AlsoStore(model, Invoke<AllocModel>(system, image, x, y, width, height, modelType, model));
}
int64_t KpatAllocModelUnpack(KpatCallRecord* record) { return Unpack<AllocModel>(record); }

KovId KpatAllocRotatedModel(KovId system, KovId source, double angle, int64_t interpolation, int64_t modelType,
                            KovId* model) {
  return AlsoStore(model, Invoke<AllocRotatedModel>(system, source, angle, interpolation, modelType, model));
}
// Turning is made of other calls, which the composite form keeps from the host's view;
// KpatAllocModelUnpack uses the plain form.
int64_t KpatAllocRotatedModelUnpack(KpatCallRecord* record) { return UnpackComposite<AllocRotatedModel>(record); }

void KpatPreprocModel(KovId image, KovId model, int64_t control) { Invoke<PreprocModelCore>(image, model, control); }
int64_t KpatPreprocModelUnpack(KpatCallRecord* record) { return UnpackComposite<PreprocModelCore>(record); }

void KpatCopy(KovId model, KovId image, int64_t what) { Invoke<CopyModelCore>(model, image, what); }
int64_t KpatCopyUnpack(KpatCallRecord* record) { return UnpackComposite<CopyModelCore>(record); }

void KpatFree(KovId object) { Invoke<Free>(object); }
int64_t KpatFreeUnpack(KpatCallRecord* record) { return Unpack<Free>(record); }
