/* KOVPAT: finds a taught pattern in 8-bit images by normalized correlation.
 *
 * Teach a model (KpatAllocModel), set it up (KpatSet...), preprocess it (KpatPreprocModel), search an image into a
 * result (KpatFindModel) and read the occurrences (KpatGetNumber, KpatGetResult).
 *
 * Geometry: pixel centres are integers, y points down, and the centre of an image is (size - 1) / 2. Angles are in
 * degrees and turn counter-clockwise on screen. Scores are percentages, 100 r^2.
 *
 * Errors: a call that fails leaves a code and a message for the calling thread (KovErrorCode, KovErrorMessage).
 *
 * Threads: any number of threads may call at once, as long as each model and each result is used by one call at a
 * time. A find may change its model while it runs, so two threads that search for one pattern need a model each.
 */
#ifndef KOV_KPAT_H
#define KOV_KPAT_H

#include <kov/kov.h>
#include <stdint.h>
#include <wchar.h>

#define KPAT_API __attribute__((visibility("default")))

#ifdef __cplusplus
namespace kov {
struct CallRecord;
}
typedef kov::CallRecord KpatCallRecord;
extern "C" {
#else
typedef struct KpatCallRecord KpatCallRecord;
#endif

/* ---- General values ---------------------------------------------------------------------------------------------- */

#define K_KEEP (-9998) /* for KpatSetCenter and KpatSetPosition: leave this value as it is */

/* ---- Teaching ---------------------------------------------------------------------------------------------------- */

#define K_MODEL_CLASSIC 2        /* the pixels of the rectangle and nothing else */
#define K_MODEL_OVERSCAN 0x10002 /* also keeps the pixels round it, so that turned copies have no empty corners */

/* Teaches a model from a rectangle of at least 4 pixels that lies inside an 8-bit, one-band image. An overscan model
 * needs 4 more pixels to the left and above, and 5 to the right and below. The model keeps its own copy of the pixels.
 * Returns the model, or K_NULL; `model`, unless null, receives the same. */
KPAT_API KovId KpatAllocModel(KovId system, KovId image, int64_t x, int64_t y, int64_t width, int64_t height,
                              int64_t modelType, KovId* model);

/* Modes of KpatAllocAutoModel: one of the first two or K_DEFAULT, plus any of the last two. */
#define K_PICK_REDUCED 0x2000     /* judge models above 32 x 32 on a reduced image; the default */
#define K_PICK_FULL_SIZE 0x100000 /* judge them at full resolution, which is slower */
#define K_PICK_TRACE 0x200000     /* write every place tried to "automode.dbg" in the working folder */
#define K_PICK_SEVERAL 0x400000   /* plus n, at most 4095: teach the n best models */

/* Teaches the most distinctive rectangle of the given size. `radiusX` and `radiusY` say how far the pattern may lie
 * from its place in later images (K_DEFAULT: anywhere), and become the model's search window. Returns the best model,
 * or K_NULL; `models`, unless null, receives as many ids as were asked for, best first, K_NULL where none was found. */
KPAT_API KovId KpatAllocAutoModel(KovId system, KovId image, int64_t width, int64_t height, int64_t radiusX,
                                  int64_t radiusY, int64_t modelType, int64_t mode, KovId* models);

#define K_SIZE_ANY_ANGLE 0x100 /* added to `interpolation` below: a square that would hold the source at any angle */

/* Makes a model of `source`, a model or a whole image, turned by `angle`. The corners that the source does not cover
 * are don't-care pixels. A source model also hands on its settings. `interpolation` is K_DEFAULT or a K_INTERPOLATE_
 * value (the model is made bilinearly whichever it is), and `modelType` is K_MODEL_CLASSIC. Returns the model, or
 * K_NULL; `model`, unless null, receives the same. */
KPAT_API KovId KpatAllocRotatedModel(KovId system, KovId source, double angle, int64_t interpolation, int64_t modelType,
                                     KovId* model);

/* Analyses a model so that finds are as fast as its pattern allows, and builds the turned copies for an angle search.
 * Call it after the last setting; K_INQUIRE_PREPROCESSED tells whether a later setting has undone it. `image` is K_NULL
 * or an 8-bit image, which changes nothing; `control` is K_DEFAULT, and any other value is taken and changes nothing
 * either.
 *
 * An overscan model measures how its position drifts as it turns: its middle turned copy must find the pattern near
 * its own centre, turned by up to 1.1 degrees either way, at a score of at least 10. A pattern that cannot be followed
 * so fails with K_ERROR_OPERATION and "Low-level pattern matching error (4)", and the model stays unpreprocessed: a
 * flat one, or one whose greys change from pixel to pixel like noise, on a model so large that a turn of a degree moves
 * its edge by more than a pixel. */
KPAT_API void KpatPreprocModel(KovId image, KovId model, int64_t control);

/* What KpatCopy copies: K_DEFAULT for the model's pixels, or a sum of these. */
#define K_COPY_LEVEL 0x1000       /* plus n: pyramid level n instead of the full-size model */
#define K_COPY_CLEAR_REST 0x2000  /* with K_COPY_MASK: write 0 at all other pixels instead of leaving them */
#define K_COPY_WITH_MARGIN 0x4000 /* of an overscan model: with the pixels round its rectangle, none don't-care */
#define K_COPY_MASK 0x8000        /* plus v: write the value v at the don't-care pixels (255 with K_COPY_LEVEL) */

/* Copies a model into the top-left corner of an 8-bit image, as far as it fits. */
KPAT_API void KpatCopy(KovId model, KovId image, int64_t what);

/* Frees a model or a result. */
KPAT_API void KpatFree(KovId object);

/* ---- Settings ---------------------------------------------------------------------------------------------------- */

/* The score that an occurrence needs to be reported. Default 70. Any number is taken: at 0 or below every candidate
 * that the search follows to full resolution is reported, however weak, and above 100 none is. */
KPAT_API void KpatSetAcceptance(KovId model, double score);

/* The score from which an occurrence is taken at once, without looking for a better one. Default 80. Any number is
 * taken: at 0 or below every candidate counts as good enough, and above 100 none does, so that the search follows all
 * that it may. */
KPAT_API void KpatSetCertainty(KovId model, double score);

/* How many occurrences to find: 1 to 32767, or K_EVERY, which 0 means too. A larger number counts as 32767, and a
 * negative one is refused. Default 1. */
KPAT_API void KpatSetNumber(KovId model, int64_t number);

#define K_ACCURACY_COARSE 1 /* the search may stop at quarter resolution */
#define K_ACCURACY_NORMAL 2 /* it may stop at half resolution; the default */
#define K_ACCURACY_FINE 3   /* it always goes down to full resolution */

/* How exact positions must be, from 0 to 4. A change undoes the preprocessing. */
KPAT_API void KpatSetAccuracy(KovId model, int64_t accuracy);

#define K_SPEED_CAREFUL 0     /* starts one level finer than the others, and uses every model pixel */
#define K_SPEED_EVERY_PIXEL 1 /* uses every model pixel */
#define K_SPEED_NORMAL 2      /* uses every second row and column where the accuracy allows; the default */
#define K_SPEED_HASTY 3       /* does so at full resolution whatever the accuracy */

/* How much robustness a find may trade for time, from 0 to 4. A change undoes the preprocessing. */
KPAT_API void KpatSetSpeed(KovId model, int64_t speed);

/* The reference point, whose position a find reports, measured from the model's top-left pixel. It may lie outside
 * the model. Default: the centre. K_DEFAULT for a coordinate puts it at the model's centre, and K_KEEP leaves it.
 * The search window holds reference points: a copy whose reference point lies beyond the image lies outside the
 * default window, and is found, if at all, at the nearest place inside it, at a lower score. A window that starts that
 * far before the image (KpatSetPosition) finds it where it is. */
KPAT_API void KpatSetCenter(KovId model, double x, double y);

/* The search window: where in the image the reference point may lie. A width or height of K_EVERY, K_DEFAULT or 0
 * stands for the image's width or height: from a start within the image the window reaches to the image's edge, and
 * from a start left of or above the image (x or y below 0) it ends that far short of the right or bottom edge, so that
 * one starting at -100 in an image 400 wide ends at 300. Default: the whole image. Any value is taken: what lies
 * outside the image is left out, and a negative width or height, like a window wholly outside the image, finds nothing,
 * without an error. */
KPAT_API void KpatSetPosition(KovId model, int64_t x, int64_t y, int64_t width, int64_t height);

/* Lays the model on the 8-bit image `mask` at (x, y), where it must fit, and makes finds ignore each model pixel whose
 * mask pixel equals `value`. Replaces the don't-care pixels set before, and undoes the preprocessing. */
KPAT_API void KpatSetDontCare(KovId model, KovId mask, int64_t x, int64_t y, int64_t value);

/* Settings of KpatSetAngle, which KpatInquire reads too. Defaults are those of a classic model. */
#define K_ANGLE_SWITCH 128          /* K_ON: finds search over a range of angles. Default K_OFF */
#define K_ANGLE_START 256           /* the angle round which the range lies, taken modulo 360. Default 0 */
#define K_ANGLE_RANGE_BELOW 512     /* how far below it to search, 0 to 180. Default 0 */
#define K_ANGLE_RANGE_ABOVE 1024    /* how far above it to search, 0 to 180. Default 0 */
#define K_ANGLE_STEP 2048           /* step of the coarse scan: 0.1 to 180, or K_STEP_FROM_PATTERN. Default 5 */
#define K_ANGLE_ACCURACY 4096       /* refine the angle down to this: 0.1 to 180, or K_OFF, the default */
#define K_ANGLE_REFINE_WINDOW 8192  /* stored with the model; no search depends on it. Default 14 */
#define K_ANGLE_TRACE 16384         /* K_ON: print what each coarse step finds. Default K_OFF */
#define K_ANGLE_INTERPOLATION 32768 /* for turning the image. Default K_INTERPOLATE_NEAREST */
#define K_ANGLE_ACCURACY_SCORE 1395 /* 0 to 100: refine to the turn at which the model scores this on itself */
#define K_ANGLE_STEP_FRACTION 1398  /* 0 to 1: the higher, the finer the step of K_STEP_FROM_PATTERN. Default 0.5 */

#define K_STEP_FROM_PATTERN 444 /* K_ANGLE_STEP: derive the step from how fast the score falls when the model turns */

/* Changes a setting of the angle search. Most changes undo the preprocessing.
 *
 * An overscan model starts with both ranges at 180, an accuracy of 1 (which K_OFF means too) and bilinear
 * interpolation. Its angle search needs the model preprocessed, and what lay round the model's rectangle to turn with
 * the pattern. It ignores the don't-care pixels, KpatSetSpeed and KpatSetAccuracy. */
KPAT_API void KpatSetAngle(KovId model, int64_t setting, double value);

/* Search parameters of a model. K_DEFAULT as the value leaves the choice to the library. Level 0 is full resolution,
 * and each further level has half the width and height of the one before. */
#define K_PARAM_RESET 0                 /* puts the parameters back to their defaults; the value is ignored */
#define K_PARAM_SOURCE_X 15             /* where the model lay in the image that it was taught from */
#define K_PARAM_SOURCE_Y 16             /* the same in y */
#define K_PARAM_FIRST_LEVEL 31          /* the coarsest level searched, or K_LEVEL_FROM_ANALYSIS */
#define K_PARAM_LAST_LEVEL 32           /* the finest level searched */
#define K_PARAM_LEVEL_STEP 33           /* 1 or 2: use every model pixel, or every second, at levels 0 and 1 */
#define K_PARAM_PRUNING 34              /* K_ON or K_OFF: skip, where it pays, positions beside those that score 0 */
#define K_PARAM_MARGIN_X 35             /* least gap of two occurrences, in percent of the model's width. Default 75 */
#define K_PARAM_MARGIN_Y 36             /* the same in percent of its height */
#define K_PARAM_SCORE_SIGN 37           /* a K_SIGN_ value (others: below). By default an inverted pattern scores 0 */
#define K_PARAM_INTERMEDIATE_SCORE 41   /* the score that a candidate needs between the first and the last level */
#define K_PARAM_EXTRA_PEAKS 46          /* how many more candidates than usual the first level hands on; may be < 0 */
#define K_PARAM_SPARE_A 47              /* a number stored with the model; no search reads it */
#define K_PARAM_SPARE_B 48              /* another */
#define K_PARAM_THOROUGH 52             /* K_ON: follow every local maximum near a candidate; other values: off */
#define K_PARAM_PEAK_LIMIT 53           /* the most candidates that the first level hands on, in place of the usual */
#define K_PARAM_BORDER_MODE 56          /* K_BORDER_OVERHANG, the default, or K_OFF: keep the model in the image */
#define K_PARAM_MODEL_ANGLE 57          /* -360 to 360: the pattern's orientation, along which the margins run */
#define K_PARAM_ANALYSIS_THRESHOLD 1407 /* the score that K_LEVEL_FROM_ANALYSIS demands of a level. Default 35 */
#define K_PARAM_NUMBER_MODE 1418        /* K_EVERY lifts a K_FIND_POOLED search's limit of 100 candidates (below) */

#define K_LEVEL_FROM_ANALYSIS 1403  /* K_PARAM_FIRST_LEVEL: the coarsest level at which the pattern stays reliable */
#define K_SIGN_GRADED 0             /* K_PARAM_SCORE_SIGN: an inverted pattern scores 0, an unrelated area 50 */
#define K_SIGN_IGNORED 1            /* K_PARAM_SCORE_SIGN: an inverted pattern scores like the pattern itself */
#define K_BORDER_OVERHANG 0x1000060 /* K_PARAM_BORDER_MODE: half the model may lie outside, where pixels read 0 */

/* Search parameters of a result. */
#define K_PARAM_TARGET_CACHE 39    /* K_ON or K_DEFAULT: keep the reduced images of the target between finds; K_OFF */
#define K_PARAM_KEEP_SUMS 55       /* K_ON: finds keep the sums behind each score, K_RESULT_TARGET_SUM and so on */
#define K_PARAM_OUTPUT_UNITS 1300  /* a K_UNITS_ value: the units of the positions. Default K_UNITS_AUTOMATIC */
#define K_PARAM_FORGET_TARGET 8192 /* K_ON: keep only the cache's memory. K_OFF: reuse it for an unchanged image */

#define K_UNITS_AUTOMATIC 1301 /* world units if the searched image had a calibration, else pixels */
#define K_UNITS_AS_SET 1302    /* for KpatGetResultOutputUnits: what K_PARAM_OUTPUT_UNITS says */

/* Changes a search parameter of a model or a result. A change of the levels, the level step, the pruning or the
 * analysis threshold undoes the preprocessing.
 *
 * Values that the descriptions above do not name are taken, and do this:
 * - K_PARAM_MARGIN_X, _Y: rounded to a whole percent; 0 or below means 75, and above 100 keeps occurrences further
 *   apart than the model is wide or high.
 * - K_PARAM_INTERMEDIATE_SCORE: any score; at 0 or below every candidate goes on, and above 100 none does, so that a
 *   find through more than two levels finds nothing.
 * - K_PARAM_EXTRA_PEAKS and K_PARAM_PEAK_LIMIT: the first level hands on at most 3 candidates and 2 for each
 *   occurrence wanted. Extra peaks add to that, or take away when negative; a peak limit replaces it. Whatever they
 *   say, at least one candidate is handed on, and neither limits a find for K_EVERY occurrences.
 * - K_PARAM_ANALYSIS_THRESHOLD: at 0 or below, however far, no score is demanded, and above 100 the analysis chooses
 *   level 0. A model file keeps only 0 to 100, and brings other values back as K_DEFAULT.
 * - K_PARAM_SCORE_SIGN: any value other than K_SIGN_IGNORED grades the sign as K_SIGN_GRADED does, except that 4 added
 *   to it counts only at the last level of a search through more than one: 5 ignores the sign above that level and
 *   grades it there. */
KPAT_API void KpatSetSearchParameter(KovId object, int64_t parameter, double value);

/* ---- Inquiring --------------------------------------------------------------------------------------------------- */

/* Questions about a model. KpatInquire also answers the K_ANGLE_ settings and the K_PARAM_ parameters, except
 * K_PARAM_RESET, K_PARAM_SPARE_A, K_PARAM_SPARE_B and K_PARAM_THOROUGH. */
#define K_INQUIRE_WIDTH 2                  /* the model's width */
#define K_INQUIRE_HEIGHT 3                 /* its height */
#define K_INQUIRE_REFERENCE_X 4            /* the reference point, from the model's top-left pixel */
#define K_INQUIRE_REFERENCE_Y 5            /* the same in y */
#define K_INQUIRE_SOURCE_REFERENCE_X 6     /* the reference point in the image that the model was taught from */
#define K_INQUIRE_SOURCE_REFERENCE_Y 7     /* the same in y */
#define K_INQUIRE_SPEED 8                  /* as KpatSetSpeed set it */
#define K_INQUIRE_WINDOW_X 9               /* the search window's left edge */
#define K_INQUIRE_WINDOW_Y 10              /* its top edge */
#define K_INQUIRE_WINDOW_WIDTH 11          /* its width, or K_EVERY */
#define K_INQUIRE_WINDOW_HEIGHT 12         /* its height, or K_EVERY */
#define K_INQUIRE_ACCURACY 13              /* as KpatSetAccuracy set it */
#define K_INQUIRE_PREPROCESSED 14          /* 1 if the model is preprocessed, else 0 */
#define K_INQUIRE_ACCEPTANCE 17            /* as KpatSetAcceptance set it */
#define K_INQUIRE_NUMBER 18                /* as KpatSetNumber set it */
#define K_INQUIRE_CERTAINTY 25             /* as KpatSetCertainty set it */
#define K_INQUIRE_PIXEL_BITS 26            /* bits per model pixel: 8 */
#define K_INQUIRE_WIDTH_WITH_MARGIN 27     /* the width that K_COPY_WITH_MARGIN copies */
#define K_INQUIRE_HEIGHT_WITH_MARGIN 28    /* the height that it copies */
#define K_INQUIRE_CHOSEN_FIRST_LEVEL 50    /* the first level that the library chooses for a whole-image search */
#define K_INQUIRE_CHOSEN_LAST_LEVEL 51     /* the last level that it chooses */
#define K_INQUIRE_MODEL_TYPE 322           /* K_MODEL_CLASSIC or K_MODEL_OVERSCAN */
#define K_INQUIRE_ANGLE_STEP_USED 1396     /* K_ANGLE_STEP, or the step that K_STEP_FROM_PATTERN led to */
#define K_INQUIRE_ANGLE_ACCURACY_USED 1399 /* K_ANGLE_ACCURACY, or the accuracy that K_ANGLE_ACCURACY_SCORE led to */
#define K_INQUIRE_COARSEST_LEVEL 1419      /* the highest level that the model has */

/* Questions about a result, and about either kind of object. */
#define K_INQUIRE_ENTRIES 24  /* how many occurrences the result can hold, or K_DEFAULT for any number */
#define K_INQUIRE_SYSTEM 1101 /* the system that the model or result was allocated on */

/* Added to a question: what `answer` points to. Integers are rounded half away from zero. */
#define K_AS_DOUBLE 0x5000000000 /* a double, as it is with nothing added */
#define K_AS_INT32 0x3000000000  /* an int32_t */
#define K_AS_INT64 0x8000000000  /* an int64_t */
#define K_AS_ID 0x6000000000     /* a KovId */

/* Answers a question through `answer`, which may be null, and as the return value, where a double is truncated. A
 * parameter that is left to the library reads K_DEFAULT. A question that the object has no answer to is refused, and
 * reads 0. */
KPAT_API int64_t KpatInquire(KovId object, int64_t question, void* answer);

/* ---- Finding ----------------------------------------------------------------------------------------------------- */

/* Makes a result that holds up to `entries` occurrences, or any number for K_DEFAULT. It keeps the work memory of a
 * find for the next one. Returns the result, or K_NULL; `result`, unless null, receives the same. */
KPAT_API KovId KpatAllocResult(KovId system, int64_t entries, KovId* result);

/* The same, but the result gives its work memory back after each find. */
KPAT_API KovId KpatAllocResultNoCaching(KovId system, int64_t entries, KovId* result);

/* Searches an 8-bit, one-band image and replaces the result's occurrences. An image's region, which must be one filled
 * rectangle, takes the place of the model's search window; a turned rectangle finds patterns that are turned with it.
 * An upright one reaches from the whole position at or before its first corner to that at or after the opposite one,
 * so that one without area still holds a position.
 * An angle search gives the result as many entries as the model's number of occurrences. */
KPAT_API void KpatFindModel(KovId image, KovId model, KovId result);

#define K_FIND_SEPARATE 0 /* models[i] into results[i]; the default */
#define K_FIND_POOLED 1   /* models of one size compete for results[0], under the settings of models[0] */

/* Searches `count` models in one image, which is reduced only once for all of them. A K_FIND_POOLED search carries at
 * most 100 candidates of its first level down, for all models together; with K_PARAM_NUMBER_MODE K_EVERY on models[0]
 * it carries every one that reaches the acceptance score there, and never fewer than 100. It stops carrying them down,
 * best first, once as many as models[0]'s number have reached its certainty score, even if these are look-alikes of
 * other models and better copies were never carried: a certainty of 100 keeps it going. */
KPAT_API void KpatFindMultipleModel(KovId image, const KovId* models, const KovId* results, int64_t count,
                                    int64_t mode);

/* No longer supported: empties the result and reports K_ERROR_OPERATION. Use the angle search. */
KPAT_API void KpatFindOrientation(KovId image, KovId model, KovId result, int64_t range);

/* ---- Reading results --------------------------------------------------------------------------------------------- */

/* The number of occurrences that the last find gave, or -1 before the first. `count`, unless null, receives it too. */
KPAT_API int64_t KpatGetNumber(KovId result, int64_t* count);

/* One value per occurrence, best score first. */
#define K_RESULT_X 0x3400           /* position of the reference point, in the result's output units */
#define K_RESULT_Y 0x4400           /* the same in y */
#define K_RESULT_SCORE 0x1400       /* the score */
#define K_RESULT_ANGLE 0x800        /* the angle; only after an angle search */
#define K_RESULT_MODEL_INDEX 0x5400 /* which of the models was found; only after a K_FIND_POOLED search */
#define K_RESULT_SPARE 0x8400       /* a value that no search writes */

/* One value per occurrence after a find with K_PARAM_KEEP_SUMS: sums over the pixels used at the last level. */
#define K_RESULT_TARGET_SUM 0x10500         /* of the image's pixels under the model */
#define K_RESULT_TARGET_SUM_SQUARES 0x10700 /* of their squares */
#define K_RESULT_CROSS_SUM 0x10900          /* of their products with the model's pixels */
#define K_RESULT_MODEL_SUM 0x11100          /* of the model's pixels */
#define K_RESULT_MODEL_SUM_SQUARES 0x11300  /* of their squares */
#define K_RESULT_MODEL_PIXELS 0x11500       /* the number of pixels used */

/* One value per result. All but the first are written only if something was found at a fixed orientation. */
#define K_RESULT_COUNT 1009         /* what KpatGetNumber gives */
#define K_RESULT_RUNNER_UP_SCORE 42 /* the score of the best candidate that was not reported, or 0 */
#define K_RESULT_RUNNER_UP_LEVEL 43 /* the level at which it was scored */
#define K_RESULT_RUNNER_UP_X 44     /* where the model's centre pixel lay for it, in pixels */
#define K_RESULT_RUNNER_UP_Y 45     /* the same in y */
#define K_RESULT_FIRST_LEVEL 0x9400 /* the coarsest level searched */
#define K_RESULT_LAST_LEVEL 0x9500  /* the finest level searched */

#define K_RESULT_IN_WINDOW 0 /* with `values` null: list the occurrences in a window, and wait until it is closed */

/* Writes the values of one K_RESULT_ type. `values` must have room for them: see KpatGetNumber. */
KPAT_API void KpatGetResult(KovId result, int64_t type, double* values);

/* The same with positions in the given K_UNITS_ units, whatever the result's own setting. */
KPAT_API void KpatGetResultOutputUnits(KovId result, int64_t type, int64_t units, double* values);

/* ---- Drawing ----------------------------------------------------------------------------------------------------- */

#define K_DRAW_IMAGE 2      /* a model's pixels; only into an image */
#define K_DRAW_DONT_CARE 8  /* a model's don't-care pixels, in the context's colour; only into an image */
#define K_DRAW_OUTLINE 0x20 /* the rectangle of the model, or of each occurrence */
#define K_DRAW_CROSS 0x40   /* a cross at the model's reference point, or at each occurrence's position */
#define K_ORIGINAL 409      /* as the placement: draw a model where it lay in the image that it was taught from */

/* Draws a model or a result into an image or a graphic list. `context` is a graphics context or K_DEFAULT, `what` a sum
 * of K_DRAW_ values, `index` one occurrence of a result or K_DEFAULT for all. With the `placement` K_DEFAULT a model is
 * drawn at the top-left corner. */
KPAT_API void KpatDraw(KovId context, KovId object, KovId destination, int64_t what, int64_t index, int64_t placement);

/* ---- Model files ------------------------------------------------------------------------------------------------- */

/* The A forms take file names in UTF-8, the W forms in wchar_t. For a null name the user is asked in a dialog, unless
 * interactive dialogs are switched off in the configuration. */

/* Writes a model with its settings to a file. A file that the name gives keeps everything but its content, as
 * KovImageSave says of images. */
KPAT_API void KpatSaveA(const char* fileName, KovId model);
KPAT_API void KpatSaveW(const wchar_t* fileName, KovId model);

/* Reads a model from a file. Returns the model, or K_NULL; `model`, unless null, receives the same. A restore waits
 * for a save in place of the file to end, at most 4 seconds, as KovImageLoad does, and then fails with "Cannot open
 * file.". */
KPAT_API KovId KpatRestoreA(KovId system, const char* fileName, KovId* model);
KPAT_API KovId KpatRestoreW(KovId system, const wchar_t* fileName, KovId* model);

#define K_STREAM_REPLACE 1    /* read into the model *model, which keeps its id */
#define K_INQUIRE_SIZE_BYTE 2 /* count the bytes that saving *model takes; `target` must be null */
#define K_STREAM_RESTORE 16   /* read into a new model, whose id goes to *model */
#define K_STREAM_SAVE 256     /* write the model *model */

#define K_STREAM_FILE 25      /* `target` is a file name */
#define K_STREAM_MEMORY 15120 /* `target` is a block of memory, which must be large enough for the whole model */

/* Moves a model to or from a file or a block of memory. `system` counts only for K_STREAM_RESTORE. `version` is
 * K_DEFAULT, or 8.0 to 10.1 for saving, which all give the same bytes; `control` is K_DEFAULT. `size`, unless null,
 * receives the number of bytes. */
KPAT_API void KpatStreamA(void* target, KovId system, int64_t operation, int64_t kind, double version, int64_t control,
                          KovId* model, int64_t* size);
KPAT_API void KpatStreamW(void* target, KovId system, int64_t operation, int64_t kind, double version, int64_t control,
                          KovId* model, int64_t* size);

/* ---- For the host, not for applications -------------------------------------------------------------------------- */

/* A call from an application is handed to the host as a record. The host checks the ids in it and passes it to the
 * call's twin, which reads the arguments back, checks their values and does the work. */
typedef int64_t (*KpatTwin)(KpatCallRecord* record);

KPAT_API int64_t KpatAllocAutoModelUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatAllocModelUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatAllocResultUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatAllocRotatedModelUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatCopyUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatDrawUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatFindModelUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatFindMultipleModelUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatFindOrientationUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatFreeUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatGetNumberUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatGetResultUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatInquireUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatPreprocModelUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatRestoreUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatSaveUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatSetAcceptanceUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatSetAccuracyUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatSetAngleUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatSetCenterUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatSetCertaintyUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatSetDontCareUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatSetNumberUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatSetPositionUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatSetSearchParameterUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatSetSpeedUnpack(KpatCallRecord* record);
KPAT_API int64_t KpatStreamUnpack(KpatCallRecord* record);

/* Gives two tables of `count` entries, indexed by the low byte of an opcode: the twins and the names of their calls.
 * An unused entry holds a null twin and an empty name. */
KPAT_API void KpatUnpackInquire(const KpatTwin** twins, const wchar_t* const** names, int64_t* count);

#ifdef __cplusplus
}
#endif

#endif /* KOV_KPAT_H */
