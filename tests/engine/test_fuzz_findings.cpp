// Inputs the fuzz target found to crash the program go its way again: the
// probe, then a two-second conversion with the frame effects. Each must end
// in a clean answer, in the normal build and under the sanitizers.

#include "MediaInputExercise.h"

#include "support/FuzzFindings.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <ostream>

// The finding's name in test output instead of the record's bytes.
void PrintTo(const TFuzzFindingFacts& finding, std::ostream* out)
{
    *out << finding.Name.toStdString();
}

namespace {

class FuzzFindings : public ::testing::TestWithParam<TFuzzFindingFacts>
{
};

TEST_P(FuzzFindings, EndInACleanAnswer)
{
    const TFuzzFindingFacts& finding = GetParam();
    TTemporaryFolder folder;
    const QString input = WriteFuzzFinding(finding, folder.FilePath("input"));
    const TMediaInputOutcome outcome = ExerciseMediaInput(input, folder.FilePath("output.mp4"),
                                                          ExerciseEffects(folder.FilePath("watermark.bmp")));
    EXPECT_EQ(outcome.ProbeOpened, finding.ProbeOpens) << outcome.ProbeError.toStdString();
    EXPECT_EQ(outcome.Converted, finding.Converts) << outcome.ConvertError.toStdString();
    if (!outcome.Converted) {
        EXPECT_FALSE(outcome.ConvertError.isEmpty()) << "a failed conversion says why";
    }
}

INSTANTIATE_TEST_SUITE_P(Recipes, FuzzFindings, ::testing::ValuesIn(AllFuzzFindings()),
                         [](const ::testing::TestParamInfo<TFuzzFindingFacts>& info) {
                             return info.param.Name.toStdString();
                         });

} // namespace
