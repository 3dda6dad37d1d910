// Teaches a model, finds it in an image, prints the occurrences and draws them. Uses the public headers only.

#include <kov/kpat.h>

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr char kUsage[] = R"(Usage: find_pattern [options] TARGET

Finds a pattern in the image TARGET (PNG, JPEG, uncompressed BMP or 8-bit PGM) and prints its occurrences, best first.

The model:
  --model IMAGE       teach it from this image (default: TARGET itself)
  --rect X,Y,W,H      teach it from this rectangle of that image (default: all of it)
  --overscan          teach an overscan model, which is quicker over a wide range of angles
  --load FILE         restore it, with its settings, from a model file instead
  --save FILE         save it, with its settings, to a model file

The search:
  --number N          find at most N occurrences (default: all)
  --acceptance SCORE  report only scores from SCORE up, 0 to 100 (default: 70)
  --angle DEGREES     also find it turned by up to DEGREES either way; 180 is the full circle

The output:
  --output FILE       write TARGET as a PNG with the occurrences drawn into it
  --window            list the occurrences in a window too
  --help              print this text
)";

// main tells this type from other errors: it ends with status 2 and a hint at --help, the rest
// with 1. As it derives from std::exception through runtime_error, its handler has to stay first.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Rectangle {
  int64_t x = 0;
  int64_t y = 0;
  int64_t width = 0;
  int64_t height = 0;
};

struct Options {
  std::string target;
  std::string modelImage;
  std::string loadFile;
  std::string saveFile;
  std::string outputFile;
  std::optional<Rectangle> rectangle;
  std::optional<int64_t> number;
  std::optional<double> acceptance;
  std::optional<double> angleRange;
  bool overscan = false;
  bool window = false;
  bool help = false;
};

// Accepts the text only if all of it is one number. from_chars stops at the first character that
// it cannot use, so "12x", or "2.5" read as an integer, leaves stop short of end; empty text and
// values out of range set error.
template <typename Number>
Number ParseNumber(const std::string& text) {
  Number number{};
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (error != std::errc() || stop != end) throw UsageError("'" + text + "' is not a number.");
  return number;
}

Rectangle ParseRectangle(const std::string& text) {
  std::vector<int64_t> numbers;
  // The pass that finds no comma still parses the last piece, then ends the loop. For "5,6,70,80"
  // the pieces start at 0, 2, 4 and 7; in the last, comma - start is a huge count, which substr
  // clips to the end of the text. An empty piece, as in "5,,7,8", is refused by ParseNumber.
  for (size_t start = 0, comma = 0; comma != std::string::npos; start = comma + 1) {
    comma = text.find(',', start);
    numbers.push_back(ParseNumber<int64_t>(text.substr(start, comma - start)));
  }
  if (numbers.size() != 4) throw UsageError("A rectangle is X,Y,W,H.");
  return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  // Both maps point into options, so they must not outlive it. A new switch or file option needs
  // only an entry here and a field.
  const std::map<std::string, bool*> switches{
      {"--overscan", &options.overscan}, {"--window", &options.window}, {"--help", &options.help}};
  const std::map<std::string, std::string*> files{{"--model", &options.modelImage},
                                                  {"--load", &options.loadFile},
                                                  {"--save", &options.saveFile},
                                                  {"--output", &options.outputFile}};
  for (size_t at = 0; at < arguments.size(); ++at) {
    const std::string& word = arguments[at];
    // Moves at on to the value, so that the loop's own step then passes it. word still refers to
    // the option itself, which the message names. The next argument is taken whatever it looks
    // like: "--save --window" saves to a file called "--window".
    const auto value = [&] {
      if (++at == arguments.size()) throw UsageError(word + " needs a value.");
      return arguments[at];
    };
    if (switches.contains(word)) {
      *switches.at(word) = true;
    } else if (files.contains(word)) {
      *files.at(word) = value();
    } else if (word == "--rect") {
      options.rectangle = ParseRectangle(value());
    } else if (word == "--number") {
      options.number = ParseNumber<int64_t>(value());
    } else if (word == "--acceptance") {
      options.acceptance = ParseNumber<double>(value());
    } else if (word == "--angle") {
      options.angleRange = ParseNumber<double>(value());
    } else if (word.starts_with("-") || !options.target.empty()) {
      // Reached by an unknown option and by a second target alike.
      throw UsageError("Unexpected argument '" + word + "'.");
    } else {
      options.target = word;
    }
  }
  return options;
}

// Every call starts with a clean slate, so its error has to be looked at before the next.
void Check() {
  if (KovErrorCode() != K_ERROR_NONE) throw std::runtime_error(KovErrorMessage());
}

// Takes the id that a call has just returned, and frees it at the end of the scope.
template <void (*Free)(KovId)>
class Owned {
 public:
  // If Check throws, the object was never constructed and its destructor does not run, so a failed
  // id is not freed. No other library call may come between the one that made the id and this one,
  // or its error would be lost.
  explicit Owned(KovId id) : id_(id) { Check(); }
  // Freeing is a library call too and wipes the last error, so call Check before an owner goes out
  // of scope.
  ~Owned() { Free(id_); }
  // A copy would free the same id twice. Functions can still return an owner by value, as long as
  // they construct it in the return statement itself.
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  operator KovId() const { return id_; }

 private:
  KovId id_;
};

using Image = Owned<KovImageFree>;
using GraphicsContext = Owned<KovGraphicsContextFree>;
using Model = Owned<KpatFree>;
using Result = Owned<KpatFree>;

Model TeachOrRestore(const Options& options) {
  // A model file wins over --model, --rect and --overscan, which are then ignored.
  if (!options.loadFile.empty()) return Model(KpatRestoreA(K_HOST_SYSTEM, options.loadFile.c_str(), nullptr));
  // Either default may be used, but not both at once: that would teach the whole target and look
  // for it in itself.
  if (options.modelImage.empty() && !options.rectangle) throw UsageError("Give --model, --rect or --load.");

  const Image image(KovImageLoad((options.modelImage.empty() ? options.target : options.modelImage).c_str()));
  const Rectangle area = options.rectangle.value_or(Rectangle{0, 0, KovImageWidth(image), KovImageHeight(image)});
  return Model(KpatAllocModel(K_HOST_SYSTEM, image, area.x, area.y, area.width, area.height,
                              options.overscan ? K_MODEL_OVERSCAN : K_MODEL_CLASSIC, nullptr));
}

void SetUpPreciseAngleSearch(KovId model, double range) {
  // With a lower certainty the coarse scan may settle for a good score one step away from the best.
  KpatSetCertainty(model, 100);
  KpatSetAngle(model, K_ANGLE_SWITCH, K_ON);
  KpatSetAngle(model, K_ANGLE_ACCURACY, 0.1);
  KpatSetAngle(model, K_ANGLE_INTERPOLATION, K_INTERPOLATE_BILINEAR);
  // The same range goes to both sides, so 180 covers the full circle. Check stands inside the loop
  // because the second call would wipe an error of the first.
  for (const int64_t side : {K_ANGLE_RANGE_BELOW, K_ANGLE_RANGE_ABOVE}) {
    KpatSetAngle(model, side, range);
    Check();
  }
}

void SetUp(KovId model, const Options& options) {
  // A restored model keeps the settings from its file; only options that were given explicitly
  // change them below.
  if (options.loadFile.empty()) {
    KpatSetNumber(model, K_EVERY);
    KpatSetAccuracy(model, K_ACCURACY_FINE);
  }
  if (options.number) KpatSetNumber(model, *options.number);
  Check();
  if (options.acceptance) KpatSetAcceptance(model, *options.acceptance);
  Check();
  if (options.angleRange) SetUpPreciseAngleSearch(model, *options.angleRange);
  // Comes after all the settings, so that it works on their final values.
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  Check();
}

void PrintOccurrences(KovId model, KovId result) {
  const int64_t count = KpatGetNumber(result, nullptr);
  std::printf("%" PRId64 " occurrence%s\n", count, count == 1 ? "" : "s");
  // Without occurrences there is nothing to read, and the header is left out too.
  if (count < 1) return;

  // Fetches one column of the result. The buffer has room for exactly count values, so count has
  // to come from this same result.
  const auto read = [&](int64_t type) {
    std::vector<double> values(count);
    KpatGetResult(result, type, values.data());
    Check();
    return values;
  };
  const bool hasAngles = KpatInquire(model, K_ANGLE_SWITCH, nullptr) == K_ON;
  const std::vector<double> x = read(K_RESULT_X);
  const std::vector<double> y = read(K_RESULT_Y);
  // Without an angle search the angles are not asked for, and the column shows zeros.
  const std::vector<double> angle = hasAngles ? read(K_RESULT_ANGLE) : std::vector<double>(count);
  const std::vector<double> score = read(K_RESULT_SCORE);

  std::printf("%4s %10s %10s %8s %7s\n", "#", "x", "y", "angle", "score");
  for (int64_t i = 0; i < count; ++i) {
    std::printf("%4" PRId64 " %10.2f %10.2f %8.2f %7.1f\n", i + 1, x[i], y[i], angle[i], score[i]);
  }
}

void SaveDrawing(KovId target, KovId result, const std::string& file) {
  // Three bands, because the loaded target has only one and would show the green pen as a grey.
  // The copy repeats the grey into all three.
  const Image picture(KovImageAllocBands(KovImageWidth(target), KovImageHeight(target), 3, 8));
  KovImageCopy(target, picture);
  const GraphicsContext pen(KovGraphicsContextAlloc());
  KovGraphicsContextSetColor(pen, K_COLOR_RGB(0, 255, 64));
  KpatDraw(pen, result, picture, K_DRAW_OUTLINE + K_DRAW_CROSS, K_DEFAULT, K_DEFAULT);
  // Stops here if the drawing failed, so that no incomplete picture is saved.
  Check();
  KovImageSave(picture, file.c_str());
  Check();
}

void Run(const Options& options) {
  if (options.target.empty()) throw UsageError("No target image given.");
  const Image target(KovImageLoad(options.target.c_str()));
  const Model model = TeachOrRestore(options);
  SetUp(model, options);
  if (!options.saveFile.empty()) KpatSaveA(options.saveFile.c_str(), model);
  // Without --save no call was made since SetUp's last Check, so this one passes.
  Check();

  // The owners are freed in reverse order: the result first, then the model, then the target.
  const Result result(KpatAllocResult(K_HOST_SYSTEM, K_DEFAULT, nullptr));
  KpatFindModel(target, model, result);
  Check();

  PrintOccurrences(model, result);
  if (!options.outputFile.empty()) SaveDrawing(target, result, options.outputFile);
  if (options.window) KpatGetResult(result, K_RESULT_IN_WINDOW, nullptr);
  Check();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // The braces build the vector from a range of pointers, leaving out the program's name. The
    // whole line is parsed before --help is looked at, so a bad argument beside it is still an
    // error.
    const Options options = ParseOptions({argv + 1, argv + argc});
    if (options.help) {
      std::fputs(kUsage, stdout);
    } else {
      Run(options);
    }
    // A search that finds nothing also ends with 0.
    return 0;
  } catch (const UsageError& error) {
    std::fprintf(stderr, "find_pattern: %s Try --help.\n", error.what());
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "find_pattern: %s\n", error.what());
    return 1;
  }
}
