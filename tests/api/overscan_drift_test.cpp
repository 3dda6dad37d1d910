// Preprocessing of an overscan model whose pattern cannot be followed as it turns a little.

#include <vector>

#include "support/angle_fixture.h"

namespace kov::test {
namespace {

struct Pattern {
  int64_t side;
  double grain;  // in pixels; below 1 the greys change from pixel to pixel like noise
  bool isPreprocessed;
};

class OverscanDriftTest : public ApiTest {};

TEST_F(OverscanDriftTest, APatternThatATurnOfADegreeMakesUnlikeItselfIsReportedAndStaysUnpreprocessed) {
  // At the edge of the largest, a turn of a degree moves the pixels by more than one.
  const std::vector<Pattern> patterns = {{128, 0.3, false}, {32, 0.3, true}, {128, 6, true}};
  for (const Pattern& pattern : patterns) {
    SCOPED_TRACE(testing::Message() << pattern.side << " pixels, grain " << pattern.grain);
    const Model model = TeachOnCarrier({pattern.side, pattern.side, 1, pattern.grain});
    SetAngleRange(model, {0, 20, 20});
    KpatPreprocModel(K_NULL, model, K_DEFAULT);
    if (pattern.isPreprocessed) {
      EXPECT_TRUE(CallSucceeded());
    } else {
      EXPECT_TRUE(CallFailedWith(K_ERROR_OPERATION, "Low-level pattern matching error (4)"));
    }
    EXPECT_EQ(Ask(model, K_INQUIRE_PREPROCESSED), pattern.isPreprocessed ? 1 : 0);
  }
}

}  // namespace
}  // namespace kov::test
