// What the engine relies on in a source stream before it sets up a scaler, a
// filter graph or a resampler, and how it learns what the stream information
// search could not tell.

#include "OptionTesting.h"

#include "media/FormatIO.h"
#include "media/StreamParameters.h"
#include "support/RobustnessCorpus.h"
#include "support/TemporaryFolder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(SourceParameters, PicturesAndSoundTheScalerAndResamplerCanUse)
{
    struct PictureCase
    {
        int Width, Height, Format;
        bool Usable;
    };
    const PictureCase pictures[] = {
        {160, 120, AV_PIX_FMT_YUV420P, true},
        {268, 156, AV_PIX_FMT_NV12, true},
        {2, 2, AV_PIX_FMT_PAL8, true},
        {0, 120, AV_PIX_FMT_YUV420P, false},
        {160, -2, AV_PIX_FMT_YUV420P, false},
        {160, 120, AV_PIX_FMT_NONE, false},
        {160, 120, AV_PIX_FMT_NB, false},
        {160, 120, AV_PIX_FMT_VAAPI, false}, // a hardware surface
        {100000, 100000, AV_PIX_FMT_GRAY8, false},
    };
    for (const PictureCase& c : pictures)
        EXPECT_EQ(UsablePictureParameters(c.Width, c.Height, c.Format), c.Usable)
            << c.Width << "x" << c.Height << " format " << c.Format;

    struct SoundCase
    {
        int Rate, Channels, Format;
        bool Usable;
    };
    const SoundCase sounds[] = {
        {44100, 2, AV_SAMPLE_FMT_FLTP, true},  {8000, 1, AV_SAMPLE_FMT_U8, true},
        {96000, 8, AV_SAMPLE_FMT_S32, true},   {0, 2, AV_SAMPLE_FMT_S16, false},
        {44100, 0, AV_SAMPLE_FMT_S16, false},  {44100, 65, AV_SAMPLE_FMT_S16, false},
        {44100, 2, AV_SAMPLE_FMT_NONE, false}, {44100, 2, AV_SAMPLE_FMT_NB, false},
    };
    for (const SoundCase& c : sounds)
        EXPECT_EQ(UsableSoundParameters(c.Rate, c.Channels, c.Format), c.Usable)
            << c.Rate << " Hz, " << c.Channels << " channels, format " << c.Format;
}

struct TOpenedInput
{
    explicit TOpenedInput(const QString& path)
    {
        AVFormatContext* opened = nullptr;
        if (OpenInputFile(&opened, path.toStdString(), nullptr, nullptr) == 0)
            Context.reset(opened);
        if (Context && avformat_find_stream_info(Context.get(), nullptr) < 0)
            Context.reset();
    }
    // (stream, pts) of the next packets, read on.
    std::vector<std::pair<int, int64_t>> NextPackets(size_t count)
    {
        std::vector<std::pair<int, int64_t>> read;
        PacketPtr packet(av_packet_alloc());
        while (read.size() < count && av_read_frame(Context.get(), packet.get()) >= 0) {
            read.emplace_back(packet->stream_index, packet->pts);
            av_packet_unref(packet.get());
        }
        return read;
    }
    InputFormatPtr Context;
};

// A transport stream cut before its first key frame: the search gives up on
// the picture before it comes; decoding on until it does tells the picture,
// and every packet read on the way is kept for the conversion, in order.
TEST(SourceParameters, DecodingOnTellsWhatTheSearchCouldNotAndKeepsEveryPacketItRead)
{
    NewTask(); // loads the libraries
    const QString path = CorpusFile("mpeg2_cut_before_key_frame").Path;
    TOpenedInput input(path);
    ASSERT_TRUE(input.Context);
    const AVCodecParameters& video = *input.Context->streams[0]->codecpar;
    ASSERT_EQ(video.codec_type, AVMEDIA_TYPE_VIDEO);
    ASSERT_TRUE(video.width == 0 || video.format == AV_PIX_FMT_NONE) << "the search already knew the picture";

    std::deque<PacketPtr> readAhead;
    EXPECT_EQ(CompleteStreamParameters(input.Context.get(), &readAhead), 1);
    EXPECT_EQ(video.width, 176);
    EXPECT_EQ(video.height, 144);
    EXPECT_EQ(video.format, AV_PIX_FMT_YUV420P);

    TOpenedInput fresh(path);
    ASSERT_TRUE(fresh.Context);
    ASSERT_GT(readAhead.size(), 100u) << "the key frame comes seconds into the file";
    const std::vector<std::pair<int, int64_t>> expected = fresh.NextPackets(readAhead.size());
    std::vector<std::pair<int, int64_t>> kept;
    for (const PacketPtr& packet : readAhead)
        kept.emplace_back(packet->stream_index, packet->pts);
    EXPECT_EQ(kept, expected);
    // Reading on continues right after the kept packets.
    EXPECT_EQ(input.NextPackets(1), fresh.NextPackets(1));

    // Nothing to complete: nothing is read.
    TOpenedInput known(CorpusFile("h264_yuv420p").Path);
    ASSERT_TRUE(known.Context);
    std::deque<PacketPtr> none;
    EXPECT_EQ(CompleteStreamParameters(known.Context.get(), &none), 0);
    EXPECT_TRUE(none.empty());
}

// A picture that never decodes: the task ends false with the reason in its
// LastErrMsg, before any scaler is made, and leaves no file.
TEST(SourceParameters, ATaskWhoseSourcePictureIsUnusableEndsFalseWithItsReason)
{
    TTemporaryFolder folder;
    std::unique_ptr<TFFmpeg> task = NewTask();
    const QString output = folder.FilePath("out.mp4");
    task->HookCallback = [](TCustomFFmpeg*, QImage*, int, qint64, bool&, bool&) {};
    ASSERT_TRUE(task->OpenInputFile(CorpusFile("vp9_garbage").Path)) << task->LastErrMsg().toStdString();
    task->SetOption("s", "320x240");
    task->SetOption("vcodec", "mpeg4");
    ASSERT_EQ(task->OpenOutputFile(output, false), 1) << task->LastErrMsg().toStdString();

    task->Start(false, TThreadPriority::Normal);

    EXPECT_FALSE(task->Finished);
    EXPECT_TRUE(task->ExceptionRaised);
    const QString reason = QStringLiteral("Video stream #0.0 has no usable picture size or pixel format");
    EXPECT_EQ(task->ExceptionMsg, reason);
    EXPECT_EQ(task->LastErrMsg(), reason);
    EXPECT_FALSE(QFileInfo::exists(output));
}

} // namespace
