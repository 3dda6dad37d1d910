/* The KOV host runtime, as an application sees it: images, regions, calibration, graphics, errors and settings.
 *
 * The host needs no start-up call. Every function may be called from any thread. Several threads may read one object
 * at once; an object must not be changed or freed while another thread uses it.
 *
 * A function that is given a dead id, an id of the wrong kind, a null pointer or an impossible size reports an error
 * (see KovErrorCode), changes nothing and returns 0.
 *
 * Geometry: pixel centres are integers, y points down, and positive angles turn counter-clockwise on screen. */
#ifndef KOV_KOV_H
#define KOV_KOV_H

#include <stdint.h>

#define KOV_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Names an object: an image, a model, a result... The id of a freed object stays invalid. */
typedef int64_t KovId;

/* ---- Values that many functions take ---- */

#define K_NULL 0                 /* no object */
#define K_DEFAULT 0x10000000     /* the default of whatever is being set or chosen */
#define K_ON (-9997)             /* a switch that is on */
#define K_OFF (-9999)            /* a switch that is off */
#define K_EVERY 0x40000000       /* all there are: every occurrence, or a search window up to the edge */
#define K_HOST_SYSTEM 0x7F000003 /* the system that objects are allocated on: this computer */

#define K_UNITS_PIXEL 4096    /* coordinates in pixels */
#define K_UNITS_WORLD 8192    /* coordinates in the units of a calibration */
#define K_WORLD K_UNITS_WORLD /* the short name that error messages use */

#define K_INTERPOLATE_NEAREST 64 /* the value of the nearest pixel */
#define K_INTERPOLATE_BILINEAR 8 /* a blend of the 2 x 2 nearest pixels */
#define K_INTERPOLATE_BICUBIC 16 /* a cubic through the 4 x 4 nearest pixels */

/* ---- Errors ---- */

#define K_ERROR_NONE 0                  /* the call succeeded */
#define K_ERROR_INVALID_OPERATION 21002 /* the object does not support what was asked */
#define K_ERROR_INVALID_REGION 21004    /* the region of an image cannot be used */
#define K_ERROR_INVALID_PARAMETER 27001 /* an argument was refused */
#define K_ERROR_OPERATION 27002         /* the arguments were valid, but the work could not be done */
#define K_ERROR_MEMORY 27003            /* not enough memory */
#define K_ERROR_ALLOCATION 27004        /* an object could not be created */
#define K_ERROR_FILE_ACCESS 27005       /* a file could not be read or written */
#define K_ERROR_THREAD 35001            /* a thread could not be used */

/* The first error of this thread's last Kov or Kpat call; 0 if it succeeded. The two error functions leave it be. */
KOV_API int64_t KovErrorCode(void);

/* Its title and message in UTF-8, with a space between; "" if there is none. Valid until this thread's next call. */
KOV_API const char* KovErrorMessage(void);

/* The callback runs on the calling thread, once, just before a call that failed returns. Null removes it. */
typedef void (*KovErrorCallback)(int64_t code, const char* message, void* userData);
KOV_API void KovSetErrorCallback(KovErrorCallback callback, void* userData);

/* ---- Settings of the whole process ---- */

/* Whether modules check the values of their arguments: K_ON (the default) or K_OFF. Ids are checked either way. */
KOV_API void KovSetArgumentChecking(int64_t state);

/* How many threads may share one call's work, from 1 (the caller's thread only) to K_MAX_WORKERS. K_DEFAULT is the
 * number of processors that the process may use. */
#define K_MAX_WORKERS 256
KOV_API void KovSetWorkerCount(int64_t count);
KOV_API int64_t KovWorkerCount(void);

#define K_INSTRUCTIONS_PLAIN 1 /* no vector kernels */
#define K_INSTRUCTIONS_SSE41 2 /* up to SSE4.1 */
#define K_INSTRUCTIONS_AVX2 3  /* up to AVX2 with FMA */

/* Keeps later work to an instruction set, for the same scores on unlike machines. K_DEFAULT lifts the cap. */
KOV_API void KovSetInstructionSetCap(int64_t instructionSet);

/* ---- Images ---- */

/* 8-bit, one band, zeroed. */
KOV_API KovId KovImageAlloc(int64_t width, int64_t height);

/* Any other format: 1 or 3 bands (red, green, blue) of 8 or 16 bits. Patterns are only found in 1 band of 8 bits. */
KOV_API KovId KovImageAllocBands(int64_t width, int64_t height, int64_t bands, int64_t bits);

/* An 8-bit image over the application's memory, which must outlive it and its children. Nothing is copied, and no byte
 * after the last pixel is touched. Every pitch is the distance from one row to the next, in bytes. */
KOV_API KovId KovImageWrap(uint8_t* pixels, int64_t width, int64_t height, int64_t pitch);

/* A view that shares its parent's pixels, region and calibration. (x, y) must lie in the parent; the size is clipped
 * to it. Parent and child may be freed in either order. */
KOV_API KovId KovImageChild(KovId parent, int64_t x, int64_t y, int64_t width, int64_t height);

/* Copy all pixels in or out. With several bands, all rows of one band come before those of the next. */
KOV_API void KovImagePut(KovId image, const uint8_t* pixels, int64_t pitch);
KOV_API void KovImageGet(KovId image, uint8_t* pixels, int64_t pitch);

/* Copies the top-left rectangle that both have in common. One band is repeated into three; three become their grey. */
KOV_API void KovImageCopy(KovId source, KovId destination);

/* Call after writing wrapped pixels: searches keep reduced copies of an image until they learn that it changed. */
KOV_API void KovImageChanged(KovId image);

KOV_API int64_t KovImageWidth(KovId image);
KOV_API int64_t KovImageHeight(KovId image);
KOV_API void KovImageFree(KovId image);

/* A new 8-bit, one-band image from a PNG, JPEG, BMP or binary PGM file. Colours become grey. Paths are UTF-8. A file
 * that is no image, is damaged in its pixels, or claims more than it can hold is refused with K_ERROR_FILE_ACCESS, as
 * is an image with a side above 2^30; one that the host cannot hold, with K_ERROR_MEMORY before any pixel is decoded.
 * Rows take at least 64 bytes. The file is read under a shared flock(), so a load waits for a save in place of it to
 * end (see KovImageSave), at most 4 seconds, and is then refused with K_ERROR_FILE_ACCESS. */
KOV_API KovId KovImageLoad(const char* path);

/* Writes an 8-bit image of one or three bands as PNG. A file that the path names keeps everything but its content: its
 * owner, group, permissions with their set-id bits, other hard links, ACLs and extended attributes; a symbolic link is
 * followed and stays. Wherever the new file can be made the old one's equal, it is written beside it and then takes
 * its place, so that a failure or a crash leaves the old image whole. Otherwise (another link, an owner or group that
 * the caller cannot give, attributes that it cannot copy, a folder that the caller may not write) the file is written
 * in place: a full disk still leaves the old image whole, but a crash while the file is written does not. Saves in
 * place of one file take turns, by an exclusive flock() on it, so a reader that holds a shared one never sees a half
 * written file; where the file system has no locks, as some network shares, neither can be had. A save waits for its
 * turn at most 4 seconds, also where the calling program itself holds a shared lock on the file, and then fails with
 * K_ERROR_FILE_ACCESS, "The image file is in use by another program.", having written nothing. The lock is given back
 * before the file is closed, and a child forked meanwhile lets go of the file at once, so that it holds nothing after
 * the save, even where the saver was killed in it. Saves by rename of one name from many writers at once all
 * succeed, and the file is the last one's. A file that the caller may not write is refused; one that it may write but
 * not read is saved. Where the system protects files in sticky folders (fs.protected_regular, fs.protected_fifos), a
 * regular file or a pipe there that belongs neither to the caller nor to the folder's owner is refused, as the system
 * refuses to create that name: another user may have put it there to be handed what is saved.
 *
 * The system clears some things of a file that is written, which the save then gives back where the caller may: set-id
 * bits that the caller could not set itself (those of another user's file, or of a group that it is not in) are lost
 * when the file is written in place, and a file capability (security.capability) is lost unless root saves. The mode
 * and the capability that a file written in place gets back are those that it had when the save took its turn, so a
 * change made to them while the save runs is undone.
 * Attributes of the trusted namespace, which only root can see, are lost when another user saves a file that can be
 * replaced whole.
 *
 * The file beside it is named, at least in the moment before it takes the old one's place, ".NAME.kov-N.tmp", N from
 * 0 to 999; a NAME too long for that is cut and followed by a hash. A regular file of such a name that no save holds
 * is taken for one that a killed save left, and removed by the next save of NAME. */
KOV_API void KovImageSave(KovId image, const char* path);

/* ---- Graphics ---- */

/* A colour is a grey level, or K_COLOR_RGB, which one-band images show as its grey. */
#define K_COLOR_RGB_MARK 0x40000000
#define K_COLOR_RGB(red, green, blue) (K_COLOR_RGB_MARK | (red) | (green) << 8 | (blue) << 16)

/* A graphics context holds the colour to draw in, 255 at first. K_DEFAULT names a context that always exists. */
KOV_API KovId KovGraphicsContextAlloc(void);
KOV_API void KovGraphicsContextSetColor(KovId context, int64_t color);
KOV_API void KovGraphicsContextFree(KovId context);

#define K_GRAPHIC_LINE 1511      /* from (x, y) to (endX, endY) */
#define K_GRAPHIC_RECTANGLE 1512 /* width by height, turned by angle about (x, y) */

#define K_ANCHOR_CORNER 1 /* (x, y) is the corner that is top left before the turn */
#define K_ANCHOR_CENTER 2 /* (x, y) is the centre */

#define K_USE_SOURCE_FIRST 1768 /* a fixture mode: prefer the graphic's own fixture to the image's calibration */

typedef struct KovGraphic {
  int64_t type; /* K_GRAPHIC_... */
  double x, y;
  double endX, endY;       /* lines only */
  double width, height;    /* rectangles only, as are angle, anchor and filled */
  double angle;            /* degrees */
  int64_t anchor;          /* K_ANCHOR_... */
  int64_t filled;          /* 1 or 0 */
  int64_t units;           /* K_UNITS_... */
  int64_t color;           /* a grey level or K_COLOR_RGB */
  KovId fixture;           /* a calibration that the graphic was laid out in, or K_NULL */
  int64_t fixtureModes[2]; /* 0 or K_USE_SOURCE_FIRST */
} KovGraphic;

/* A graphic list keeps lines and rectangles as geometry. Modules can draw into one as they do into an image. */
KOV_API KovId KovGraphicListAlloc(void);
KOV_API void KovGraphicListAdd(KovId list, const KovGraphic* graphic);
KOV_API int64_t KovGraphicListCount(KovId list);
KOV_API void KovGraphicListGet(KovId list, int64_t index, KovGraphic* graphic);
KOV_API void KovGraphicListClear(KovId list);
KOV_API void KovGraphicListFree(KovId list);

/* Draws every graphic into the image, clipped to it. Graphics in world units need a calibrated image. */
KOV_API void KovGraphicListRender(KovId list, KovId image);

/* ---- Regions ---- */

/* Limits searches in an image and its children to the one filled rectangle that the list holds. The image keeps a copy
 * of the list; K_NULL removes the region. Pixel coordinates are those of the outermost parent. */
KOV_API void KovImageSetRegion(KovId image, KovId list);

/* The same without a list: a rectangle turned by angle about its corner (x, y), in K_UNITS_... */
KOV_API void KovImageSetRegionRectangle(KovId image, double x, double y, double width, double height, double angle,
                                        int64_t units);

/* K_OFF makes searches in this image ignore its region, K_ON obey it again. New children start as their parent is. */
KOV_API void KovImageUseRegion(KovId image, int64_t state);

/* ---- Calibration ---- */

/* An invertible 3 x 3 matrix, row by row, that maps the pixel (x, y, 1) to the world point (X w, Y w, w). */
KOV_API KovId KovCalibrationAlloc(const double pixelToWorld[9]);
KOV_API void KovCalibrationFree(KovId calibration);

/* The image keeps a copy, and a search hands it on to its result. K_NULL removes the calibration. */
KOV_API void KovImageSetCalibration(KovId image, KovId calibration);

#ifdef __cplusplus
}
#endif

#endif
