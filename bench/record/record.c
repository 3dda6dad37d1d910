/* The scene record's maker and finder.
 *
 * Every scene is made from its number alone, out of the grey photographs in a folder of JPEG files (sorted by name),
 * so that every build of the library, old or new, is shown the same bytes. The program uses only the public headers,
 * so that one source builds against any installed version; it greys the photographs with libjpeg, never with the
 * library under test.
 *
 *   record PHOTOS run FIRST COUNT ACCURACIES CAPS [KINDS]   finds scenes FIRST .. FIRST+COUNT-1 at each accuracy
 *                                                           (digits, e.g. 123) and instruction cap (digits); KINDS
 *                                                           keeps only the named kinds (comma-separated); the
 *                                                           costly cases have the numbers from 900000 on
 *   record PHOTOS dump NUMBER FOLDER                        writes the scene's images and prints its find arguments
 *   record find TEACH.pgm SCENE.pgm ACCURACY CAP NUMBER ACCEPTANCE box=X,Y,W,H... [OPTION...]
 *                                                           replays a dumped scene: prints what it finds
 *
 * Output of run, one line per find:
 *   N KIND PLACE OFFSET ACCURACY CAP SW SH MW MH NUMBER PREPROC_ERROR FIND_ERROR NANOSECONDS
 *     | NT (X Y ANGLE MODEL)... | NR (X Y SCORE ANGLE MODEL)...
 * with the true centres of the planted copies after the first bar and the reported occurrences after the second.
 * PLACE is -1 for a copy away from the edges, else 0 left, 1 right, 2 top, 3 bottom, 4 top left, 5 top right,
 * 6 bottom left, 7 bottom right, and OFFSET how far the copy's box lies inside that edge (negative: over it). Before
 * its finds, each scene prints "# N", so that a driver can tell which scene a crash happened in.
 * NANOSECONDS is the thread time of the find alone. */
#include <dirent.h>
#include <kov/kov.h>
#include <kov/kpat.h>
#include <math.h>
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* After stdio.h, which it needs. */
#include <jpeglib.h>

enum { MAX_PHOTOS = 128, MAX_COPIES = 16, COSTLY_FIRST = 900000 };

typedef struct {
  int w, h;
  uint8_t* p;
} Grey;

/* ---- Numbers drawn from the scene number ------------------------------------------------------------------------- */

static uint64_t draw_state;

static void seed(uint64_t number) { draw_state = number * 0xA24BAED4963EE407ull + 0x9FB21C651E98DF25ull; }

static uint64_t draw(void) {
  uint64_t z = (draw_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

/* A whole number from lo to hi, both included. */
static int draw_int(int lo, int hi) { return hi <= lo ? lo : lo + (int)(draw() % (uint64_t)(hi - lo + 1)); }

static double draw_unit(void) { return (double)(draw() >> 11) / 9007199254740992.0; }

/* Close enough to a normal distribution for sensor noise, and the same on every machine. */
static double draw_normal(void) {
  double sum = 0;
  for (int i = 0; i < 12; ++i) sum += draw_unit();
  return sum - 6;
}

/* ---- Images ------------------------------------------------------------------------------------------------------ */

static Grey grey_new(int w, int h) {
  Grey g = {w, h, calloc((size_t)(w > 0 ? w : 1) * (size_t)(h > 0 ? h : 1), 1)};
  if (!g.p) {
    fprintf(stderr, "out of memory\n");
    exit(2);
  }
  return g;
}

static uint8_t clamp_byte(double v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : lround(v)); }

static uint8_t pixel_or_black(Grey g, int x, int y) {
  return x >= 0 && y >= 0 && x < g.w && y < g.h ? g.p[(size_t)y * g.w + x] : 0;
}

/* The camera's view of a photograph: each pixel the rounded mean of f x f photograph pixels, the grid shifted by
 * (dx, dy) photograph pixels, of which the pixels from (x0, y0) on, w x h, are kept. */
static Grey box_reduce(Grey src, int f, int dx, int dy, int x0, int y0, int w, int h) {
  Grey out = grey_new(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int j = 0; j < f; ++j)
        for (int k = 0; k < f; ++k) sum += pixel_or_black(src, (x0 + x) * f + dx + k, (y0 + y) * f + dy + j);
      out.p[(size_t)y * w + x] = (uint8_t)((sum + f * f / 2) / (f * f));
    }
  return out;
}

/* The number of whole reduced pixels that fit from the shifted grid's start. */
static int reduced_size(int size, int f, int shift) { return (size - shift) / f; }

static double bilinear(Grey s, double x, double y) {
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (x > s.w - 1) x = s.w - 1;
  if (y > s.h - 1) y = s.h - 1;
  int x0 = (int)x, y0 = (int)y;
  int x1 = x0 + 1 < s.w ? x0 + 1 : x0, y1 = y0 + 1 < s.h ? y0 + 1 : y0;
  double fx = x - x0, fy = y - y0;
  double top = (1 - fx) * s.p[(size_t)y0 * s.w + x0] + fx * s.p[(size_t)y0 * s.w + x1];
  double bottom = (1 - fx) * s.p[(size_t)y1 * s.w + x0] + fx * s.p[(size_t)y1 * s.w + x1];
  return (1 - fy) * top + fy * bottom;
}

/* The photograph turned about (cx, cy) by `degrees`, counter-clockwise as seen on the screen (y pointing down). */
static Grey turned(Grey s, double cx, double cy, double degrees) {
  Grey out = grey_new(s.w, s.h);
  double t = degrees * M_PI / 180, c = cos(t), sn = sin(t);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      double a = x - cx, b = y - cy;
      out.p[(size_t)y * s.w + x] = clamp_byte(bilinear(s, cx + c * a - sn * b, cy + sn * a + c * b));
    }
  return out;
}

/* The photograph resampled to w x h, its content moved by (-sx, -sy) pixels of the result. */
static Grey resampled(Grey s, int w, int h, double sx, double sy) {
  Grey out = grey_new(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out.p[(size_t)y * w + x] =
          clamp_byte(bilinear(s, (x + sx + 0.5) * s.w / w - 0.5, (y + sy + 0.5) * s.h / h - 0.5));
  return out;
}

static Grey enlarged(Grey s, int w, int h) { return resampled(s, w, h, 0, 0); }

/* A texture of the photograph on a ramp of brightness, horizontal or diagonal. */
static Grey on_ramp(Grey s, int diagonal) {
  Grey out = grey_new(s.w, s.h);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      double ramp = diagonal ? 55.0 * x / s.w + 55.0 * y / s.h : 110.0 * x / s.w;
      out.p[(size_t)y * s.w + x] = clamp_byte(0.55 * s.p[(size_t)y * s.w + x] + ramp);
    }
  return out;
}

/* The photograph repeated to fill w x h. */
static Grey tiled(Grey s, int w, int h) {
  Grey out = grey_new(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.p[(size_t)y * w + x] = s.p[(size_t)(y % s.h) * s.w + x % s.w];
  return out;
}

static void add_noise(Grey g, double sigma) {
  if (sigma <= 0) return;
  for (size_t i = 0; i < (size_t)g.w * g.h; ++i) g.p[i] = clamp_byte(g.p[i] + sigma * draw_normal());
}

/* Copies the w x h pixels at (sx, sy) of src to (dx, dy) of dst, leaving out what falls outside either. */
static void paste(Grey dst, int dx, int dy, Grey src, int sx, int sy, int w, int h) {
  for (int j = 0; j < h; ++j)
    for (int k = 0; k < w; ++k) {
      int x = dx + k, y = dy + j;
      if (x >= 0 && y >= 0 && x < dst.w && y < dst.h)
        dst.p[(size_t)y * dst.w + x] = pixel_or_black(src, sx + k, sy + j);
    }
}

static int write_pgm(const char* path, Grey g) {
  FILE* f = fopen(path, "wb");
  if (!f) return 0;
  fprintf(f, "P5\n%d %d\n255\n", g.w, g.h);
  size_t n = fwrite(g.p, 1, (size_t)g.w * g.h, f);
  return fclose(f) == 0 && n == (size_t)g.w * g.h;
}

static Grey read_pgm(const char* path) {
  Grey g = {0, 0, NULL};
  FILE* f = fopen(path, "rb");
  int maxval = 0;
  if (!f) return g;
  if (fscanf(f, "P5 %d %d %d", &g.w, &g.h, &maxval) == 3 && maxval == 255 && g.w > 0 && g.h > 0 && fgetc(f) != EOF) {
    g.p = malloc((size_t)g.w * g.h);
    if (g.p && fread(g.p, 1, (size_t)g.w * g.h, f) != (size_t)g.w * g.h) {
      free(g.p);
      g.p = NULL;
    }
  }
  fclose(f);
  return g;
}

/* ---- Photographs ------------------------------------------------------------------------------------------------- */

static char photo_folder[4096];
static char photo_names[MAX_PHOTOS][256];
static Grey photos[MAX_PHOTOS];
static int photo_count;

struct jpeg_failure {
  struct jpeg_error_mgr manager;
  jmp_buf back;
};

static void on_jpeg_error(j_common_ptr info) { longjmp(((struct jpeg_failure*)info->err)->back, 1); }

/* The photograph in grey, or with `size_only` only its width and height. */
static Grey read_jpeg_grey(const char* path, int size_only) {
  Grey g = {0, 0, NULL};
  FILE* f = fopen(path, "rb");
  if (!f) return g;
  struct jpeg_decompress_struct info;
  struct jpeg_failure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = on_jpeg_error;
  if (setjmp(failure.back)) {
    jpeg_destroy_decompress(&info);
    fclose(f);
    free(g.p);
    g.p = NULL;
    return g;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  jpeg_read_header(&info, TRUE);
  g.w = (int)info.image_width;
  g.h = (int)info.image_height;
  if (!size_only) {
    info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    g.p = malloc((size_t)g.w * g.h);
    while (g.p && info.output_scanline < info.output_height) {
      JSAMPROW row = g.p + (size_t)info.output_scanline * g.w;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  fclose(f);
  return g;
}

static int by_name(const void* a, const void* b) { return strcmp((const char*)a, (const char*)b); }

static void list_photos(const char* folder) {
  snprintf(photo_folder, sizeof photo_folder, "%s", folder);
  DIR* dir = opendir(folder);
  if (!dir) {
    fprintf(stderr, "cannot open the folder of photographs %s\n", folder);
    exit(2);
  }
  for (struct dirent* e; (e = readdir(dir)) && photo_count < MAX_PHOTOS;) {
    size_t n = strlen(e->d_name);
    if (n > 4 && n < sizeof photo_names[0] && strcmp(e->d_name + n - 4, ".jpg") == 0)
      strcpy(photo_names[photo_count++], e->d_name);
  }
  closedir(dir);
  if (photo_count < 2) {
    fprintf(stderr, "%s holds fewer than two JPEG photographs\n", folder);
    exit(2);
  }
  qsort(photo_names, (size_t)photo_count, sizeof photo_names[0], by_name);
}

static void photo_path(int i, char* path, size_t size) { snprintf(path, size, "%s/%s", photo_folder, photo_names[i]); }

/* Photograph i, read on first use. The record's scenes need photographs of at least 64 x 64. */
static Grey photo(int i) {
  if (!photos[i].p) {
    char path[4400];
    photo_path(i, path, sizeof path);
    photos[i] = read_jpeg_grey(path, 0);
    if (!photos[i].p || photos[i].w < 64 || photos[i].h < 64) {
      fprintf(stderr, "cannot use the photograph %s\n", path);
      exit(2);
    }
  }
  return photos[i];
}

/* Its width and height, without decoding it. */
static Grey photo_size(int i) {
  static Grey sizes[MAX_PHOTOS];
  if (!sizes[i].w) {
    char path[4400];
    photo_path(i, path, sizeof path);
    sizes[i] = read_jpeg_grey(path, 1);
  }
  return sizes[i];
}

/* A photograph drawn at random among those whose reduction by f holds at least w x h pixels, or the largest. */
static int draw_photo(int f, int w, int h) {
  int fits[MAX_PHOTOS], n = 0, largest = 0;
  for (int i = 0; i < photo_count; ++i) {
    Grey p = photo_size(i), l = photo_size(largest);
    if (p.w / f >= w && p.h / f >= h) fits[n++] = i;
    if ((int64_t)p.w * p.h > (int64_t)l.w * l.h) largest = i;
  }
  return n ? fits[draw_int(0, n - 1)] : largest;
}

/* ---- Scenes ------------------------------------------------------------------------------------------------------ */

typedef struct {
  double x, y, angle;
  int model;
} Truth;

typedef struct {
  int number;
  const char* kind;
  int place;
  double offset;
  Grey teach;
  int models;
  int box[MAX_COPIES][4];
  Grey scene;
  Grey mask; /* the size of the model; 255 marks don't-care pixels */
  int count; /* occurrences asked for; 0 for K_EVERY */
  double acceptance;
  int angle_search, pooled, every_candidate, fine_only;
  int window[4]; /* the search window, when window[2] > 0 */
  int truths;
  Truth truth[MAX_COPIES];
} Scene;

static void free_scene(Scene* s) {
  free(s->teach.p);
  free(s->scene.p);
  free(s->mask.p);
}

/* A model's size: a square, a third taller than wide, or a quarter less tall, with the shorter side from lo to hi,
 * as many of each octave as of any other. */
static void draw_model_size(int lo, int hi, int* w, int* h) {
  int side = (int)floor(lo * pow((hi + 1.0) / lo, draw_unit()));
  if (side > hi) side = hi;
  switch (draw_int(0, 2)) {
    case 0:
      *w = side, *h = side;
      break;
    case 1:
      *w = side, *h = side * 4 / 3;
      break;
    default:
      *w = side * 4 / 3, *h = side;
      break;
  }
}

/* The teaching image: the photograph reduced by f at phase 0, with a model box w x h drawn at least `border`
 * pixels from its edges. */
static void teach_from(Scene* s, Grey source, int f, int w, int h, int border) {
  s->teach = box_reduce(source, f, 0, 0, 0, 0, source.w / f, source.h / f);
  if (w > s->teach.w - 2 * border) w = s->teach.w - 2 * border;
  if (h > s->teach.h - 2 * border) h = s->teach.h - 2 * border;
  s->models = 1;
  s->box[0][0] = draw_int(border, s->teach.w - w - border);
  s->box[0][1] = draw_int(border, s->teach.h - h - border);
  s->box[0][2] = w;
  s->box[0][3] = h;
}

static void add_truth(Scene* s, double x, double y, double angle, int model) {
  s->truth[s->truths++] = (Truth){x, y, angle, model};
}

/* A copy in its own surroundings, seen through the reduction's grid at phase (dx, dy): the model's box lies at
 * mx - dx / f, my - dy / f in the reduced image at that phase. The scene is a crop of that, with the copy at least
 * `gap` pixels inside. */
static void make_interior(Scene* s, Grey source, int f, int dx, int dy, int gap, int most_margin) {
  const int* b = s->box[0];
  int rw = reduced_size(source.w, f, dx), rh = reduced_size(source.h, f, dy);
  int left = b[0] - gap - draw_int(0, most_margin), top = b[1] - gap - draw_int(0, most_margin);
  int right = b[0] + b[2] + gap + draw_int(0, most_margin), bottom = b[1] + b[3] + gap + draw_int(0, most_margin);
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > rw) right = rw;
  if (bottom > rh) bottom = rh;
  s->scene = box_reduce(source, f, dx, dy, left, top, right - left, bottom - top);
  add_truth(s, b[0] + (b[2] - 1) / 2.0 - (double)dx / f - left, b[1] + (b[3] - 1) / 2.0 - (double)dy / f - top, 0, 0);
}

static const double EDGE_OFFSETS[] = {-1, -0.75, -0.5, -0.25, 0, 0, 0.25, 0.5, 0.75, 1, 2};

/* A copy whose box lies `offset` pixels inside one edge or corner of the scene (negative: over it), reduced by 4. */
static void make_at_edge(Scene* s, Grey source, int place, double offset) {
  const int* b = s->box[0];
  int on_left = place == 0 || place == 4 || place == 6, on_right = place == 1 || place == 5 || place == 7;
  int on_top = place == 2 || place == 4 || place == 5, on_bottom = place == 3 || place == 6 || place == 7;
  int quarters = (int)lround(4 * offset);
  /* The phase that puts the edge of the image on the wanted fraction of a pixel from the copy's box. */
  int dx = on_left ? ((-quarters) % 4 + 4) % 4 : on_right ? (quarters % 4 + 4) % 4 : draw_int(0, 3);
  int dy = on_top ? ((-quarters) % 4 + 4) % 4 : on_bottom ? (quarters % 4 + 4) % 4 : draw_int(0, 3);
  double box_x = b[0] - dx / 4.0, box_y = b[1] - dy / 4.0; /* in the reduced image at that phase */
  int rw = reduced_size(source.w, 4, dx), rh = reduced_size(source.h, 4, dy);
  int left = (int)floor(box_x) - draw_int(2, 60), right = (int)ceil(box_x + b[2]) + draw_int(2, 60);
  int top = (int)floor(box_y) - draw_int(2, 60), bottom = (int)ceil(box_y + b[3]) + draw_int(2, 60);
  if (on_left) left = (int)lround(box_x - offset);
  if (on_right) right = (int)lround(box_x + b[2] + offset);
  if (on_top) top = (int)lround(box_y - offset);
  if (on_bottom) bottom = (int)lround(box_y + b[3] + offset);
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > rw) right = rw;
  if (bottom > rh) bottom = rh;
  s->scene = box_reduce(source, 4, dx, dy, left, top, right - left, bottom - top);
  s->place = place;
  s->offset = offset;
  add_truth(s, box_x + (b[2] - 1) / 2.0 - left, box_y + (b[3] - 1) / 2.0 - top, 0, 0);
}

/* Places n boxes of w x h in a grid of cells over an image of W x H, apart by at least `gap`; returns how many fit. */
static int place_in_grid(int n, int W, int H, int w, int h, int gap, int xs[], int ys[]) {
  int columns = (W - gap) / (w + gap), rows = (H - gap) / (h + gap);
  int cells = columns * rows, used[1024] = {0};
  if (cells > 1024) cells = 1024;
  if (n > cells) n = cells;
  for (int i = 0; i < n; ++i) {
    int cell = draw_int(0, cells - 1);
    while (used[cell]) cell = (cell + 1) % cells;
    used[cell] = 1;
    int slack_x = (W - gap - columns * (w + gap)) / columns, slack_y = (H - gap - rows * (h + gap)) / rows;
    xs[i] = gap + (cell % columns) * (w + gap + slack_x) + draw_int(0, slack_x);
    ys[i] = gap + (cell / columns) * (h + gap + slack_y) + draw_int(0, slack_y);
  }
  return n;
}

/* Photograph `background`, reduced to its camera size and repeated, as the ground for pasted copies. */
static Grey ground(int background, int W, int H) {
  Grey b = photo(background);
  int f = b.w > 1000 ? 2 : 1;
  Grey reduced = box_reduce(b, f, 0, 0, 0, 0, b.w / f, b.h / f);
  Grey out = tiled(reduced, W, H);
  free(reduced.p);
  return out;
}

/* Several copies of one model pasted into another photograph: on whole pixels, or moved by a phase of the
 * reduction and pasted with two pixels of their own surroundings. */
static void make_several(Scene* s, Grey source, int f, int source_index) {
  const int* b = s->box[0];
  int W = draw_int(3 * b[2] + 20, 5 * b[2] + 60), H = draw_int(2 * b[3] + 20, 4 * b[3] + 60);
  if (W > 1200) W = 1200;
  if (H > 1200) H = 1200;
  int background = draw_int(0, photo_count - 2);
  if (background >= source_index) ++background;
  s->scene = ground(background, W, H);
  int xs[MAX_COPIES], ys[MAX_COPIES];
  int n = place_in_grid(draw_int(2, 6), W, H, b[2] + 4, b[3] + 4, 6, xs, ys);
  for (int i = 0; i < n; ++i) {
    int whole = draw_int(0, 2) == 0, dx = whole ? 0 : draw_int(0, f - 1), dy = whole ? 0 : draw_int(0, f - 1);
    int around = whole ? 0 : 2;
    Grey moved = box_reduce(source, f, dx, dy, b[0] - around, b[1] - around, b[2] + 2 * around, b[3] + 2 * around);
    paste(s->scene, xs[i] + 2 - around, ys[i] + 2 - around, moved, 0, 0, moved.w, moved.h);
    free(moved.p);
    add_truth(s, xs[i] + 2 + (b[2] - 1) / 2.0 - (double)dx / f, ys[i] + 2 + (b[3] - 1) / 2.0 - (double)dy / f, 0, 0);
  }
  s->count = draw_int(0, 1) ? n : 0;
}

/* Pooled models: `n` boxes of one size from one photograph, each pasted once into another, which thus holds
 * look-alikes of every model. With `enlarge`, both photographs are brought to a large size first, and every second
 * copy is moved by (0.5, 0.25) pixels. */
static void make_pooled(Scene* s, int n, int side, int W, int H, int enlarge) {
  int source_index = draw_photo(enlarge ? 1 : 2, 4 * side, 4 * side);
  Grey source = photo(source_index), moved = {0, 0, NULL};
  if (enlarge) {
    s->teach = enlarged(source, 1024, 1024);
    moved = resampled(source, 1024, 1024, 0.5, 0.25);
  } else {
    s->teach = box_reduce(source, 2, 0, 0, 0, 0, source.w / 2, source.h / 2);
  }
  int xs[MAX_COPIES], ys[MAX_COPIES];
  s->models = place_in_grid(n, s->teach.w, s->teach.h, side, side, 2, xs, ys);
  for (int i = 0; i < s->models; ++i) {
    s->box[i][0] = xs[i], s->box[i][1] = ys[i], s->box[i][2] = side, s->box[i][3] = side;
  }
  int background = draw_int(0, photo_count - 2);
  if (background >= source_index) ++background;
  if (enlarge) {
    s->scene = enlarged(photo(background), W, H);
  } else {
    s->scene = ground(background, W, H);
  }
  int at_x[MAX_COPIES], at_y[MAX_COPIES];
  int planted = place_in_grid(s->models, W, H, side, side, 8, at_x, at_y);
  for (int i = 0; i < planted; ++i) {
    int shifted = moved.p && i % 2;
    paste(s->scene, at_x[i], at_y[i], shifted ? moved : s->teach, xs[i], ys[i], side, side);
    add_truth(s, at_x[i] - 0.5 * shifted + (side - 1) / 2.0, at_y[i] - 0.25 * shifted + (side - 1) / 2.0, 0, i);
  }
  free(moved.p);
  s->pooled = 1;
  s->count = s->models;
  s->every_candidate = !enlarge && draw_int(0, 1);
}

/* A copy a quarter pixel inside the top-left corner of an image a few pixels larger than the model. */
static void make_tight(Scene* s, int side, int size) {
  int index = draw_photo(4, size + 16, size + 16);
  Grey source = photo(index);
  /* Far enough from the photograph's edges for the whole image to lie inside it. */
  teach_from(s, source, 4, side, side, size - side + 4);
  const int* b = s->box[0];
  /* The grid at phase 3 puts the box a quarter pixel from the crop's first column and row. */
  s->scene = box_reduce(source, 4, 3, 3, b[0] - 1, b[1] - 1, size, size);
  s->place = 4;
  s->offset = 0.25;
  add_truth(s, 0.25 + (b[2] - 1) / 2.0, 0.25 + (b[3] - 1) / 2.0, 0, 0);
}

/* A model taught from a photograph reduced by 2 or 4, its copy seen at any phase of that reduction (one in four
 * on whole pixels) in its own surroundings. */
static int make_moved_copy(Scene* s) {
  int w, h, f = draw_int(0, 3) ? 4 : 2;
  draw_model_size(8, f == 4 ? 131 : 96, &w, &h);
  int index = draw_photo(f, w + 12, h + 12);
  teach_from(s, photo(index), f, w, h, 4);
  int whole = draw_int(0, 3) == 0;
  int dx = whole ? 0 : draw_int(0, f - 1), dy = whole ? 0 : draw_int(0, f - 1);
  make_interior(s, photo(index), f, dx, dy, 2, 120);
  return index;
}

static void make_interior_kind(Scene* s) { make_moved_copy(s); }

static void make_noisy(Scene* s) {
  make_moved_copy(s);
  add_noise(s->scene, draw_int(0, 1) ? 4 : 2);
}

/* A block of the model's pixels is don't-care, and the scene shows anything at all there. */
static void make_dont_care(Scene* s) {
  make_moved_copy(s);
  int mw = s->box[0][2], mh = s->box[0][3];
  int bw = draw_int(mw / 4 + 1, mw * 2 / 3 + 1), bh = draw_int(mh / 4 + 1, mh * 2 / 3 + 1);
  int bx = draw_int(0, mw - bw), by = draw_int(0, mh - bh);
  s->mask = grey_new(mw, mh);
  for (int j = by; j < by + bh; ++j) memset(s->mask.p + (size_t)j * mw + bx, 255, (size_t)bw);
  /* One pixel of the block's rim is left as it was, since the copy's grid is moved by a fraction. */
  int ox = (int)lround(s->truth[0].x - (mw - 1) / 2.0), oy = (int)lround(s->truth[0].y - (mh - 1) / 2.0);
  for (int j = by + 1; j < by + bh - 1; ++j)
    for (int q = bx + 1; q < bx + bw - 1; ++q) {
      int x = ox + q, y = oy + j;
      if (x >= 0 && y >= 0 && x < s->scene.w && y < s->scene.h)
        s->scene.p[(size_t)y * s->scene.w + x] = (uint8_t)draw();
    }
}

static void make_edge_of(Scene* s, int ramp) {
  int w, h;
  draw_model_size(8, 72, &w, &h);
  int index = draw_photo(4, w + 12, h + 12);
  Grey source = photo(index), ramped = {0, 0, NULL};
  if (ramp) source = ramped = on_ramp(source, draw_int(0, 1));
  teach_from(s, source, 4, w, h, 4);
  int place = draw_int(0, 7);
  make_at_edge(s, source, place, EDGE_OFFSETS[draw_int(0, sizeof EDGE_OFFSETS / sizeof EDGE_OFFSETS[0] - 1)]);
  add_noise(s->scene, draw_int(0, 2));
  free(ramped.p);
}

static void make_edge(Scene* s) { make_edge_of(s, 0); }

static void make_ramp(Scene* s) { make_edge_of(s, 1); }

static void make_several_kind(Scene* s) {
  int w, h, f = draw_int(0, 1) ? 2 : 4;
  draw_model_size(12, 64, &w, &h);
  int index = draw_photo(f, w + 12, h + 12);
  teach_from(s, photo(index), f, w, h, 4);
  make_several(s, photo(index), f, index);
  add_noise(s->scene, draw_int(0, 2));
}

/* The photograph turned about the copy's centre by any angle, searched over the whole circle. */
static void make_angle(Scene* s) {
  int w, h;
  draw_model_size(16, 64, &w, &h);
  int index = draw_photo(2, 2 * w + 12, 2 * h + 12);
  Grey source = photo(index);
  teach_from(s, source, 2, w, h, (w > h ? w : h) / 2 + 4);
  const int* b = s->box[0];
  double angle = draw_int(-179, 180) + 0.5 * draw_int(0, 1);
  /* The centre of the model's box, in pixels of the photograph. */
  Grey turn = turned(source, 2 * (b[0] + (b[2] - 1) / 2.0) + 0.5, 2 * (b[1] + (b[3] - 1) / 2.0) + 0.5, angle);
  int dx = draw_int(0, 1), dy = draw_int(0, 1);
  make_interior(s, turn, 2, dx, dy, (int)(0.3 * hypot(w, h)) + 2, 80);
  s->truth[0].angle = angle;
  s->angle_search = 1;
  free(turn.p);
}

static void make_pooled_kind(Scene* s) {
  int side = draw_int(16, 48), n = draw_int(4, 16);
  int cells = (int)ceil(sqrt(n)) + 1;
  make_pooled(s, n, side, cells * (side + 24), cells * (side + 24), 0);
}

static void make_small(Scene* s) {
  int side = draw_int(24, 128);
  make_tight(s, side, side + draw_int(2, 12));
}

static void make_edge136(Scene* s) { make_tight(s, 128, 136); }

static void make_edge70(Scene* s) { make_tight(s, 64, 70); }

/* A search window of a few pixels round the expected place, in a photograph. */
static void make_window(Scene* s) {
  int w, h;
  draw_model_size(48, 128, &w, &h);
  int index = draw_photo(2, w + 40, h + 40);
  teach_from(s, photo(index), 2, w, h, 8);
  make_interior(s, photo(index), 2, draw_int(0, 1), draw_int(0, 1), 8, 200);
  int x = (int)floor(s->truth[0].x), y = (int)floor(s->truth[0].y);
  s->window[0] = x - 4, s->window[1] = y - 4, s->window[2] = 9, s->window[3] = 9;
}

/* A 128 px model turned about its copy's centre and searched over the whole circle at fine accuracy, in 2048 x 2048:
 * one photograph enlarged, smooth and rich in look-alikes, or four side by side, each brought to 1024 x 1024. */
static void make_angle2048(Scene* s) {
  Grey big = grey_new(2048, 2048);
  int parts = s->number % 2 ? 4 : 1, side = 2048 / (parts == 4 ? 2 : 1);
  for (int q = 0; q < parts; ++q) {
    Grey part = enlarged(photo(draw_photo(1, 600, 400)), side, side);
    paste(big, (q % 2) * side, (q / 2) * side, part, 0, 0, side, side);
    free(part.p);
  }
  s->teach = big;
  s->models = 1;
  s->box[0][0] = draw_int(300, 2048 - 428), s->box[0][1] = draw_int(300, 2048 - 428);
  s->box[0][2] = s->box[0][3] = 128;
  double angle = draw_int(-179, 180);
  double cx = s->box[0][0] + 63.5, cy = s->box[0][1] + 63.5;
  s->scene = turned(big, cx, cy, angle);
  add_truth(s, cx, cy, angle, 0);
  s->angle_search = 1;
  s->fine_only = 1;
}

static void make_pool2048(Scene* s) { make_pooled(s, 16, 128, 2048, 2048, 1); }

static void make_pool1024(Scene* s) { make_pooled(s, 16, 64, 1024, 1024, 1); }

typedef struct {
  const char* name;
  void (*make)(Scene*);
} Kind;

/* The kinds by scene number modulo their count. */
static const Kind KINDS[] = {{"interior", make_interior_kind},
                             {"interior", make_interior_kind},
                             {"interior", make_interior_kind},
                             {"interior", make_interior_kind},
                             {"interior", make_interior_kind},
                             {"noisy", make_noisy},
                             {"noisy", make_noisy},
                             {"edge", make_edge},
                             {"edge", make_edge},
                             {"edge", make_edge},
                             {"edge", make_edge},
                             {"edge", make_edge},
                             {"ramp", make_ramp},
                             {"ramp", make_ramp},
                             {"several", make_several_kind},
                             {"several", make_several_kind},
                             {"dontcare", make_dont_care},
                             {"angle", make_angle},
                             {"pooled", make_pooled_kind},
                             {"small", make_small}};
enum { KIND_CYCLE = sizeof KINDS / sizeof KINDS[0] };

/* The costly cases, ten numbers each from COSTLY_FIRST on. */
static const Kind COSTLY[] = {{"edge136", make_edge136},     {"edge70", make_edge70},     {"window", make_window},
                              {"angle2048", make_angle2048}, {"pool2048", make_pool2048}, {"pool1024", make_pool1024}};
enum { COSTLY_VARIANTS = 10, COSTLY_CASES = sizeof COSTLY / sizeof COSTLY[0] };

static const Kind* kind_of(int number) {
  if (number >= COSTLY_FIRST) {
    int c = (number - COSTLY_FIRST) / COSTLY_VARIANTS;
    return c < COSTLY_CASES ? &COSTLY[c] : NULL;
  }
  return number >= 0 ? &KINDS[number % KIND_CYCLE] : NULL;
}

static int make_scene(int number, Scene* s) {
  const Kind* kind = kind_of(number);
  memset(s, 0, sizeof *s);
  if (!kind) return 0;
  seed((uint64_t)number);
  s->number = number;
  s->kind = kind->name;
  s->place = -1;
  s->count = 1;
  s->acceptance = 60;
  kind->make(s);
  return 1;
}

/* ---- Finding ----------------------------------------------------------------------------------------------------- */

static double thread_nanoseconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

typedef struct {
  int64_t preproc_error, find_error;
  double nanoseconds;
  int64_t n;
  double *x, *y, *score, *angle, *model;
} Found;

static void free_found(Found* f) {
  free(f->x);
  free(f->y);
  free(f->score);
  free(f->angle);
  free(f->model);
}

static double* read_values(KovId result, int64_t type, int64_t n, int wanted) {
  double* v = calloc((size_t)(n > 0 ? n : 1), sizeof *v);
  if (wanted && n > 0) KpatGetResult(result, type, v);
  return v;
}

/* Teaches each box, sets the scene's search up and finds; never stops on an error, which it reports. */
static Found find_scene(const Scene* s, int accuracy, int cap) {
  Found out = {0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL};
  KovSetInstructionSetCap(cap);
  KovId teach = KovImageWrap(s->teach.p, s->teach.w, s->teach.h, s->teach.w);
  KovId scene = KovImageWrap(s->scene.p, s->scene.w, s->scene.h, s->scene.w);
  KovId mask = s->mask.p ? KovImageWrap(s->mask.p, s->mask.w, s->mask.h, s->mask.w) : K_NULL;
  KovId models[MAX_COPIES] = {0}, results[MAX_COPIES] = {0};
  for (int i = 0; i < s->models; ++i) {
    const int* b = s->box[i];
    models[i] = KpatAllocModel(K_HOST_SYSTEM, teach, b[0], b[1], b[2], b[3], K_MODEL_CLASSIC, NULL);
    KpatSetAccuracy(models[i], accuracy);
    KpatSetNumber(models[i], s->count ? s->count : K_EVERY);
    KpatSetAcceptance(models[i], s->acceptance);
    if (mask) KpatSetDontCare(models[i], mask, 0, 0, 255);
    if (s->window[2] > 0) KpatSetPosition(models[i], s->window[0], s->window[1], s->window[2], s->window[3]);
    if (s->angle_search) {
      KpatSetAngle(models[i], K_ANGLE_SWITCH, K_ON);
      KpatSetAngle(models[i], K_ANGLE_RANGE_BELOW, 180);
      KpatSetAngle(models[i], K_ANGLE_RANGE_ABOVE, 180);
      KpatSetAngle(models[i], K_ANGLE_ACCURACY, 0.5);
    }
    if (i == 0 && s->every_candidate) KpatSetSearchParameter(models[i], K_PARAM_NUMBER_MODE, K_EVERY);
    KpatPreprocModel(K_NULL, models[i], K_DEFAULT);
    if (!out.preproc_error) out.preproc_error = KovErrorCode();
    results[i] = KpatAllocResult(K_HOST_SYSTEM, K_DEFAULT, NULL);
  }
  double start = thread_nanoseconds();
  if (s->pooled)
    KpatFindMultipleModel(scene, models, results, s->models, K_FIND_POOLED);
  else
    KpatFindModel(scene, models[0], results[0]);
  out.nanoseconds = thread_nanoseconds() - start;
  out.find_error = KovErrorCode();
  out.n = KpatGetNumber(results[0], NULL);
  if (out.n < 0) out.n = 0;
  out.x = read_values(results[0], K_RESULT_X, out.n, 1);
  out.y = read_values(results[0], K_RESULT_Y, out.n, 1);
  out.score = read_values(results[0], K_RESULT_SCORE, out.n, 1);
  out.angle = read_values(results[0], K_RESULT_ANGLE, out.n, s->angle_search);
  out.model = read_values(results[0], K_RESULT_MODEL_INDEX, out.n, s->pooled);
  for (int i = 0; i < s->models; ++i) {
    KpatFree(models[i]);
    KpatFree(results[i]);
  }
  KovImageFree(teach);
  KovImageFree(scene);
  if (mask) KovImageFree(mask);
  return out;
}

static void print_find(const Scene* s, int accuracy, int cap, const Found* f) {
  printf("%d %s %d %.2f %d %d %d %d %d %d %d %lld %lld %.0f |", s->number, s->kind, s->place, s->offset, accuracy, cap,
         s->scene.w, s->scene.h, s->box[0][2], s->box[0][3], s->count, (long long)f->preproc_error,
         (long long)f->find_error, f->nanoseconds);
  printf(" %d", s->truths);
  for (int i = 0; i < s->truths; ++i)
    printf(" %.4f %.4f %.2f %d", s->truth[i].x, s->truth[i].y, s->truth[i].angle, s->truth[i].model);
  printf(" | %lld", (long long)f->n);
  for (int64_t i = 0; i < f->n; ++i)
    printf(" %.4f %.4f %.3f %.3f %.0f", f->x[i], f->y[i], f->score[i], f->angle[i], f->model[i]);
  printf("\n");
  fflush(stdout);
}

/* Whether a comma-separated list of kinds, empty for all, holds `name`. */
static int among(const char* kinds, const char* name) {
  if (!kinds || !*kinds) return 1;
  size_t n = strlen(name);
  for (const char* at = kinds; (at = strstr(at, name)) != NULL; at += n)
    if ((at == kinds || at[-1] == ',') && (at[n] == ',' || at[n] == 0)) return 1;
  return 0;
}

static int run(int first, int count, const char* accuracies, const char* caps, const char* kinds) {
  for (int number = first; number < first + count; ++number) {
    Scene s;
    const Kind* kind = kind_of(number);
    if (!kind || !among(kinds, kind->name)) continue;
    printf("# %d\n", number);
    fflush(stdout);
    make_scene(number, &s);
    for (const char* a = accuracies; *a; ++a) {
      if (s.fine_only && *a != '3') continue;
      for (const char* c = caps; *c; ++c) {
        Found f = find_scene(&s, *a - '0', *c - '0');
        print_find(&s, *a - '0', *c - '0', &f);
        free_found(&f);
      }
    }
    free_scene(&s);
  }
  return 0;
}

/* ---- Replaying --------------------------------------------------------------------------------------------------- */

static int dump(int number, const char* folder) {
  Scene s;
  if (!make_scene(number, &s)) {
    fprintf(stderr, "there is no scene %d\n", number);
    return 2;
  }
  char teach[4200], scene[4200], mask[4200];
  snprintf(teach, sizeof teach, "%s/teach%d.pgm", folder, number);
  snprintf(scene, sizeof scene, "%s/scene%d.pgm", folder, number);
  snprintf(mask, sizeof mask, "%s/mask%d.pgm", folder, number);
  if (!write_pgm(teach, s.teach) || !write_pgm(scene, s.scene) || (s.mask.p && !write_pgm(mask, s.mask))) {
    fprintf(stderr, "cannot write into %s\n", folder);
    return 2;
  }
  printf("# scene %d, %s; truth", number, s.kind);
  for (int i = 0; i < s.truths; ++i)
    printf(" (%.4f, %.4f, %.2f deg, model %d)", s.truth[i].x, s.truth[i].y, s.truth[i].angle, s.truth[i].model);
  printf("\nfind %s %s ACCURACY CAP %d %.0f", teach, scene, s.count, s.acceptance);
  for (int i = 0; i < s.models; ++i) printf(" box=%d,%d,%d,%d", s.box[i][0], s.box[i][1], s.box[i][2], s.box[i][3]);
  if (s.mask.p) printf(" mask=%s", mask);
  if (s.window[2] > 0) printf(" window=%d,%d,%d,%d", s.window[0], s.window[1], s.window[2], s.window[3]);
  if (s.angle_search) printf(" angle");
  if (s.pooled) printf(" pooled");
  if (s.every_candidate) printf(" every");
  printf("\n");
  free_scene(&s);
  return 0;
}

static int replay(int argc, char** argv) {
  if (argc < 7) {
    fprintf(stderr,
            "usage: record find TEACH.pgm SCENE.pgm ACCURACY CAP NUMBER ACCEPTANCE box=X,Y,W,H... [mask=PGM] "
            "[window=X,Y,W,H] [angle] [pooled] [every]\n");
    return 2;
  }
  Scene s;
  memset(&s, 0, sizeof s);
  s.kind = "replay";
  s.place = -1;
  s.teach = read_pgm(argv[1]);
  s.scene = read_pgm(argv[2]);
  int accuracy = atoi(argv[3]), cap = atoi(argv[4]);
  s.count = atoi(argv[5]);
  s.acceptance = atof(argv[6]);
  for (int i = 7; i < argc; ++i) {
    int* b = s.box[s.models];
    if (sscanf(argv[i], "box=%d,%d,%d,%d", &b[0], &b[1], &b[2], &b[3]) == 4 && s.models < MAX_COPIES)
      ++s.models;
    else if (strncmp(argv[i], "mask=", 5) == 0)
      s.mask = read_pgm(argv[i] + 5);
    else if (sscanf(argv[i], "window=%d,%d,%d,%d", &s.window[0], &s.window[1], &s.window[2], &s.window[3]) == 4)
      continue;
    else if (strcmp(argv[i], "angle") == 0)
      s.angle_search = 1;
    else if (strcmp(argv[i], "pooled") == 0)
      s.pooled = 1;
    else if (strcmp(argv[i], "every") == 0)
      s.every_candidate = 1;
    else {
      fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (!s.teach.p || !s.scene.p || !s.models) {
    fprintf(stderr, "cannot read the images, or no box given\n");
    return 2;
  }
  Found f = find_scene(&s, accuracy, cap);
  printf("errors %lld %lld, %lld found in %d x %d\n", (long long)f.preproc_error, (long long)f.find_error,
         (long long)f.n, s.scene.w, s.scene.h);
  for (int64_t i = 0; i < f.n; ++i)
    printf("  (%.3f, %.3f) score %.2f angle %.2f model %.0f\n", f.x[i], f.y[i], f.score[i], f.angle[i], f.model[i]);
  free_found(&f);
  free_scene(&s);
  return 0;
}

int main(int argc, char** argv) {
  KovSetWorkerCount(1);
  if (argc >= 2 && strcmp(argv[1], "find") == 0) return replay(argc - 1, argv + 1);
  if (argc >= 5 && strcmp(argv[2], "dump") == 0) {
    list_photos(argv[1]);
    return dump(atoi(argv[3]), argv[4]);
  }
  if (argc >= 7 && strcmp(argv[2], "run") == 0) {
    list_photos(argv[1]);
    return run(atoi(argv[3]), atoi(argv[4]), argv[5], argv[6], argc > 7 ? argv[7] : NULL);
  }
  fprintf(stderr,
          "usage: record PHOTOS run FIRST COUNT ACCURACIES CAPS [KINDS]\n"
          "       record PHOTOS dump NUMBER FOLDER\n"
          "       record find TEACH.pgm SCENE.pgm ACCURACY CAP NUMBER ACCEPTANCE box=X,Y,W,H... [OPTION...]\n");
  return 2;
}
