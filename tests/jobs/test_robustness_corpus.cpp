// Files of every kind real cameras, phones and other programs make, whole,
// truncated and corrupted, converted as the main window converts them: each
// one ends as converted or as failed, never as a crash or a hang; a failure
// says what went wrong and leaves no empty file, a success gives a file that
// ffprobe reads.

#include "RunTesting.h"

#include "support/FfprobeFacts.h"
#include "support/RobustnessCorpus.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>

#include <map>
#include <stdexcept>

namespace {

constexpr int VideoProfile = 0;   // iPod Video MPEG-4
constexpr int AudioProfile = 500; // MP3

// How one row of the run ended.
struct TRowOutcome
{
    bool LeftOut = false;
    bool Ended = false;
    bool Finished = false;
    QString Message; // the reason it was left out, or why its task failed
    QString Output;
};

class RobustnessCorpusTest : public ConversionRunTest
{
protected:
    // Every corpus file as a checked row of one run with the profile, two
    // tasks at a time; with effects, each row has a watermark text, a
    // watermark picture and a brighter picture, which the frame hook draws.
    std::map<int, TRowOutcome> ConvertCorpus(int profile, bool effects)
    {
        Boxes.SetFormatCode(QString::number(profile));
        Boxes.LoadProfileWithDefaults();
        Corpus = RobustnessCorpus();
        const QString mark = Temp.FilePath("mark.bmp");
        QImage picture(24, 12, QImage::Format_RGB888);
        picture.fill(Qt::red);
        if (!picture.save(mark, "BMP"))
            throw std::runtime_error("cannot write the watermark picture");
        for (const TCorpusFile& file : Corpus) {
            Host.AddRow(file.Path, true);
            if (!effects)
                continue;
            TlvFilesRecord& record = Host.Rows.back().Record;
            record.WaterMarkText = QStringLiteral("(c) Clarvix");
            record.TextFont.Font.setPointSize(12);
            record.TextX = 4;
            record.TextY = 4;
            record.WaterMarkImage = mark;
            record.ImageX = 10;
            record.ImageY = 20;
            record.Brightness = 320;
        }
        Host.View.OpenFolder = false;

        std::map<int, TRowOutcome> outcomes;
        TConversionRun run(Engine, Host);
        run.OnTaskEnded = [&](int task, const TTerminateNotice& notice) {
            TRowOutcome& outcome = outcomes[run.TaskRows().at(size_t(task))];
            outcome.Ended = true;
            outcome.Finished = notice.Finished;
            outcome.Message = notice.ExceptionMsg;
            outcome.Output = run.TaskDestinations().at(size_t(task));
        };
        TRunOptions options;
        options.ProfileCode = profile;
        options.ParallelTasks = 2;
        options.LeaveOutFailingRows = true;
        options.OnRowLeftOut = [&](int row, const QString& reason) {
            outcomes[row].LeftOut = true;
            outcomes[row].Message = reason;
        };
        const bool started = run.Start(options);
        EXPECT_FALSE(Host.View.HungUp) << "the run never ended";
        EXPECT_TRUE(ProcessEventsUntil([&] { return !run.RunGoing(); }, 600000));
        EXPECT_TRUE(started);
        return outcomes;
    }

    // What holds for every row, whatever its file: it was left out with a
    // reason, or its task ended true with a readable file or false with a
    // message; and no empty file was left anywhere.
    void ExpectEveryRowEndedCleanly(const std::map<int, TRowOutcome>& outcomes)
    {
        for (size_t row = 0; row < Corpus.size(); ++row) {
            SCOPED_TRACE(Corpus[row].Label().toStdString());
            const auto found = outcomes.find(int(row));
            ASSERT_NE(found, outcomes.end()) << "the row was neither left out nor converted";
            const TRowOutcome& outcome = found->second;
            if (outcome.LeftOut) {
                EXPECT_FALSE(outcome.Message.trimmed().isEmpty());
                continue;
            }
            ASSERT_TRUE(outcome.Ended);
            if (outcome.Finished) {
                EXPECT_EQ(Host.Rows[row].Progress, QString("100%"));
                try {
                    EXPECT_FALSE(FfprobeFacts(outcome.Output)["streams"].toArray().isEmpty());
                } catch (const std::exception& error) {
                    ADD_FAILURE() << "a converted file ffprobe cannot read: " << error.what();
                }
            } else {
                EXPECT_NE(Host.Rows[row].Progress, QString("100%"));
                EXPECT_FALSE(outcome.Message.trimmed().isEmpty()) << "a failure without a reason";
                EXPECT_NE(outcome.Message, QString("Unknown error"));
            }
        }
        for (const QFileInfo& file : QDir(OutputFolder).entryInfoList(QDir::Files))
            EXPECT_GT(file.size(), 0) << "an empty file was left: " << file.fileName().toStdString();
    }

    const TRowOutcome& WholeFileOutcome(const std::map<int, TRowOutcome>& outcomes, const QString& name)
    {
        for (size_t row = 0; row < Corpus.size(); ++row)
            if (Corpus[row].Name == name && Corpus[row].Variant == TCorpusVariant::Whole)
                return outcomes.at(int(row));
        throw std::runtime_error("no corpus file " + name.toStdString());
    }

    std::vector<TCorpusFile> Corpus;
};

TEST_F(RobustnessCorpusTest, WithAVideoProfileAndEffectsEveryFileConvertsOrFailsCleanly)
{
    const std::map<int, TRowOutcome> outcomes = ConvertCorpus(VideoProfile, true);
    ExpectEveryRowEndedCleanly(outcomes);

    // Whole files convert, but for the one whose picture never decodes.
    for (const TCorpusFile& file : Corpus) {
        if (file.Variant != TCorpusVariant::Whole || file.Name == "vp9_garbage")
            continue;
        const TRowOutcome& outcome = WholeFileOutcome(outcomes, file.Name);
        EXPECT_TRUE(outcome.Finished) << file.Label().toStdString() << ": " << outcome.Message.toStdString();
    }
    const TRowOutcome& garbage = WholeFileOutcome(outcomes, "vp9_garbage");
    EXPECT_FALSE(garbage.Finished);
    EXPECT_EQ(garbage.Message, QString("Video stream #0.0 has no usable picture size or pixel format"));

    // A program whose video stream never sends a picture gives its sound.
    const QJsonObject radio = FfprobeFacts(WholeFileOutcome(outcomes, "timed_id3").Output);
    EXPECT_EQ(StreamCodec(radio, "video"), QString());
    EXPECT_EQ(StreamCodec(radio, "audio"), QString("aac"));

    // The transport stream whose picture size only decoding tells is
    // letterboxed by its real size, and its sound from the start is kept.
    const QJsonObject cut = FfprobeFacts(WholeFileOutcome(outcomes, "mpeg2_cut_before_key_frame").Output);
    EXPECT_EQ(StreamCodec(cut, "video"), QString("mpeg4"));
    EXPECT_GT(cut["format"]["duration"].toString().toDouble(), 10.0);
}

TEST_F(RobustnessCorpusTest, WithAnAudioProfileEveryFileConvertsOrFailsCleanly)
{
    const std::map<int, TRowOutcome> outcomes = ConvertCorpus(AudioProfile, false);
    ExpectEveryRowEndedCleanly(outcomes);

    // Every whole file with sound converts, also where its picture is unusable.
    for (const TCorpusFile& file : Corpus) {
        if (file.Variant != TCorpusVariant::Whole || !file.HasAudio)
            continue;
        const TRowOutcome& outcome = WholeFileOutcome(outcomes, file.Name);
        ASSERT_TRUE(outcome.Finished) << file.Label().toStdString() << ": " << outcome.Message.toStdString();
        EXPECT_EQ(StreamCodec(FfprobeFacts(outcome.Output), "audio"), QString("mp3"))
            << file.Label().toStdString();
    }
}

} // namespace
