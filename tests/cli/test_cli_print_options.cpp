// --print-options: the records a conversion would hand the engine, and what
// reading a profile writes into the user's settings file.
#include "cli/CliTesting.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // An absent or unreadable file reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // A failed ASSERT only returns from this helper; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The lines of one record block ("[Input]" or "[Output]") of the n-th file.
QStringList Block(const QString& out, const QString& name, int file = 0)
{
    const QStringList lines = out.split(QLatin1Char('\n'));
    // seen counts the headers with this name, so it equals file at that name's n-th header,
    // counted from 0. Every header either starts or ends a block, and an empty line also ends one,
    // so lines after it stay out even without a new header.
    int seen = -1;
    QStringList block;
    bool inside = false;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            if (line == "[" + name + "]")
                ++seen;
            inside = line == "[" + name + "]" && seen == file;
            continue;
        }
        if (line.isEmpty())
            inside = false;
        if (inside)
            block << line;
    }
    return block;
}

QString Field(const QString& out, const QString& block, const QString& name, int file = 0)
{
    for (const QString& line : Block(out, block, file))
        if (line.startsWith(name + "="))
            return line.mid(name.size() + 1);
    // "<absent>" tells a missing field apart from one that is present with an empty value.
    return QStringLiteral("<absent>");
}

QStringList Lines(std::initializer_list<const char*> lines)
{
    // Turns UTF-8 literals into a QStringList for comparison with a block.
    QStringList list;
    for (const char* line : lines)
        list << QString::fromUtf8(line);
    return list;
}

} // namespace

class CliPrintOptions : public ::testing::Test
{
protected:
    TCliSandbox Sandbox;
};

// The letterbox example of the mapping: 720x480 into the 320x240 of the iPod
// MPEG-4 profile's defaults; every field of both records.
TEST_F(CliPrintOptions, LetterboxExampleGivesTheCompleteRecordsOfTheMapping)
{
    const QString clip = MakeClip(Sandbox.FilePath(""), "dvd.mp4", 720, 480, 0.4, true);
    const TCliRun run = RunCli(Sandbox.Args({"--print-options", "--profile", "0", clip}));
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    // Every field of the input record, in order.
    EXPECT_EQ(Block(run.Out, "Input"),
              QStringList({"FileName=" + clip, "FileFormat=", "StartTime=0", "ProgramID=-1", "ExtOptions="}));
    const QString destination = Sandbox.OutputFolder() + "/dvd_(new).mp4";
    // 720x480 is 3:2, so at 320 wide the picture is about 213 rows tall. The record gives 212, and
    // (240 - 212) / 2 = 14 rows of pad above it bring the frame back to 320x240.
    EXPECT_EQ(Block(run.Out, "Output"),
              QStringList{"FileName=" + destination} + Lines({"FileFormat=ipod",
                                                              "PacketSize=-1",
                                                              "MuxRate=-1",
                                                              "MuxDelay=-1",
                                                              "MuxPreload=-1",
                                                              "AudioCodec=libfaac",
                                                              "AudioPreset=",
                                                              "DisableAudio=false",
                                                              "AudioVolume=-1",
                                                              "AudioChannels=2",
                                                              "AudioSampleRate=44100",
                                                              "AudioBitrate=128000",
                                                              "AudioBitrateTolerance=-1",
                                                              "AudioLanguage=",
                                                              "AudioSync=0",
                                                              "AudioTag=",
                                                              "VideoCodec=mpeg4",
                                                              "VideoPreset=",
                                                              "DisableVideo=false",
                                                              "FrameRate=29.97",
                                                              "FrameSize=320x212",
                                                              "AspectRatio=320:212",
                                                              "CropTop=0",
                                                              "CropBottom=0",
                                                              "CropLeft=0",
                                                              "CropRight=0",
                                                              "GopSize=-1",
                                                              "VideoBitrate=768000",
                                                              "VideoMaxRate=-1",
                                                              "VideoMinRate=-1",
                                                              "VideoBitrateTolerance=-1",
                                                              "VideoBufSize=-1",
                                                              "VideoSync=-1",
                                                              "VideoTag=",
                                                              "VideoFilters=pad=320:240:0:14",
                                                              "VideoLanguage=",
                                                              "SubtitleCodec=",
                                                              "SubtitlePreset=",
                                                              "DisableSubtitle=false",
                                                              "SubtitleLanguage=",
                                                              "InputSync=false",
                                                              "CopyTimestamps=false",
                                                              "StartTime=-9223372036854775808",
                                                              "RecordingTime=-9223372036854775808",
                                                              "Info.Timestamp=-1",
                                                              "Info.Year=-1",
                                                              "Info.Track=-1",
                                                              "Info.Title=",
                                                              "Info.Author=",
                                                              "Info.Copyright=",
                                                              "Info.Comment=",
                                                              "Info.Album=",
                                                              "Info.Genre=",
                                                              "TargetType=0",
                                                              "TargetNorm=0",
                                                              "TargetDefaultNorm=1",
                                                              "CustomHook=true",
                                                              "JoinInputs=false",
                                                              "ExtOptions=map_meta_data=0:0"}));
    EXPECT_TRUE(Sandbox.Outputs().isEmpty()) << "nothing is converted";
}

TEST_F(CliPrintOptions, AudioProfileGivesTheAudioOnlyRecords)
{
    const QString mp3 = TestMediaPath(TTestMedia::AudioMp3);
    const QString video = TestMediaPath(TTestMedia::VideoAudioMp4);
    // Profile 500 is audio-only; the video file must get the same audio-only records as the MP3.
    const TCliRun run = RunCli(Sandbox.Args({"--print-options", "--profile", "500", mp3, video}));
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    for (int file : {0, 1}) {
        SCOPED_TRACE(file);
        // vn=1 among the input's extra options goes with the output's DisableVideo=true.
        EXPECT_EQ(Field(run.Out, "Input", "ExtOptions", file), "vn=1");
        EXPECT_EQ(Field(run.Out, "Input", "StartTime", file), "0");
        const QStringList output = Block(run.Out, "Output", file);
        // Several extra options are printed on one line, joined by the literal text <CRLF>.
        const QStringList expected =
            Lines({"FileFormat=", "AudioCodec=libmp3lame", "DisableAudio=false", "AudioVolume=-1",
                   "AudioChannels=2", "AudioSampleRate=44100", "AudioBitrate=128000",
                   "VideoCodec=", "DisableVideo=true", "FrameSize=", "VideoFilters=", "DisableSubtitle=true",
                   "CropTop=-1", "VideoBitrate=-1", "RecordingTime=-9223372036854775808", "CustomHook=true",
                   "ExtOptions=map_meta_data=0:0<CRLF>id3v2_version=3<CRLF>write_id3v1=1"});
        for (const QString& line : expected)
            EXPECT_TRUE(output.contains(line)) << line.toStdString();
        // Only some fields are checked by value, but the block must still hold 60 lines: FileName
        // plus the 59 fields of the full record above.
        EXPECT_EQ(output.size(), 60) << "every field of the output record";
    }
    // Output names take the source's base name with the profile's .mp3 extension.
    EXPECT_EQ(Field(run.Out, "Output", "FileName", 0), Sandbox.OutputFolder() + "/audio_(new).mp3");
    EXPECT_EQ(Field(run.Out, "Output", "FileName", 1), Sandbox.OutputFolder() + "/video_audio_(new).mp3");
}

// One run of the job-record test: its arguments, and the block, field and value triples its
// records must hold.
struct TRecordCase
{
    const char* Name;
    QStringList Arguments;
    std::vector<std::tuple<const char*, const char*, const char*>> Fields; // block, field, value
};

// The job-record options reach the records as the editors' values would.
TEST_F(CliPrintOptions, JobRecordOptionsReachTheRecords)
{
    // 320x240 and long enough for the trim of the mapping's example.
    const QString clip = MakeClip(Sandbox.FilePath(""), "thirty.mp4", 320, 240, 30.0, false);
    // Times are given in seconds and stored in microseconds: 10 s becomes 10000000, and 1.5 s
    // becomes 1500000. --crop lists top, bottom, left, right. With full zoom the crop goes to the
    // engine's crop fields. With letterbox, 20,20,0,0 cuts 320x240 down to 320x200 starting at row
    // 20, and (240 - 200) / 2 = 20 rows of pad restore the frame.
    const std::vector<TRecordCase> cases = {
        {"trimmed row",
         {"--start", "10", "--duration", "20"},
         {{"Input", "StartTime", "10000000"}, {"Output", "RecordingTime", "20000000"}}},
        {"fractions of seconds",
         {"--start", "1.5", "--duration", "0.25"},
         {{"Input", "StartTime", "1500000"}, {"Output", "RecordingTime", "250000"}}},
        {"full screen crop goes to the engine's crop fields",
         {"--zoom", "full", "--crop", "4,6,8,10"},
         {{"Output", "CropTop", "4"},
          {"Output", "CropBottom", "6"},
          {"Output", "CropLeft", "8"},
          {"Output", "CropRight", "10"},
          {"Output", "FrameSize", "320x240"},
          {"Output", "VideoFilters", ""}}},
        {"letterbox crop becomes a crop filter, fitted by the cropped picture",
         {"--zoom", "lbox", "--crop", "20,20,0,0"},
         {{"Output", "FrameSize", ""},
          {"Output", "AspectRatio", "320:200"},
          {"Output", "VideoFilters", "crop=320:200:0:20,scale=320:200,pad=320:240:0:20"}}},
        {"no zoom option: the profile's letterbox",
         {},
         {{"Output", "FrameSize", "320x240"}, {"Output", "VideoFilters", "pad=320:240:0:0"}}},
        {"effects do not change the records",
         {"--text", "hello", "--brightness", "300"},
         {{"Output", "CustomHook", "true"}}},
    };
    for (const TRecordCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCliRun run = RunCli(
            Sandbox.Args(QStringList{"--print-options", "--profile", "0"} + c.Arguments + QStringList{clip}));
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        // Each case is a separate run, so the edits of one case never carry into the next.
        for (const auto& [block, field, value] : c.Fields)
            EXPECT_EQ(Field(run.Out, block, field), QString::fromUtf8(value)) << block << "." << field;
    }
}

TEST_F(CliPrintOptions, OnlyTheDefaultsOfANeverEditedProfileAreWrittenToTheSettings)
{
    const QString clip = TestMediaPath(TTestMedia::VideoAudioMp4);
    // The sandbox starts with no settings file, so profile 3 has never been edited.
    ASSERT_FALSE(QFile::exists(Sandbox.SettingsFile()));
    ASSERT_EQ(RunCli(Sandbox.Args({"--print-options", "--profile", "3", clip})).ExitCode, 0);
    const QByteArray written = ReadBytes(Sandbox.SettingsFile());
    // Reading the profile writes only its own section; keys of the [settings] section stay out.
    EXPECT_TRUE(written.startsWith("[formatInfo3]")) << written.toStdString();
    EXPECT_EQ(written.count('['), 1) << "one section, the profile's: " << written.toStdString();
    for (const char* key : {"FormatCode", "FormatName", "OutPutDir"})
        EXPECT_FALSE(written.contains(key)) << key;

    // A profile with a section is the user's: read, never rewritten.
    ASSERT_EQ(RunCli(Sandbox.Args({"--print-options", "--profile", "3", "--zoom", "pan", clip})).ExitCode, 0);
    // The file is byte for byte the first write, even though --zoom differs this time.
    EXPECT_EQ(ReadBytes(Sandbox.SettingsFile()), written);
}

TEST_F(CliPrintOptions, TheSettingsGiveTheProfileTheFolderAndTheUsersOwnValues)
{
    const QString clip = TestMediaPath(TTestMedia::VideoAudioMp4);
    const QString folder = Sandbox.FilePath("stored out");
    // FormatCode picks profile 0, so no --profile is passed, and OutPutDir names a folder not yet
    // made. The profile's section sets a bitrate and a size with no width.
    const QByteArray settings =
        "[settings]\nFormatCode=0\nOutPutDir=" + folder.toUtf8() +
        "\n[formatInfo0]\nparaVideoEncoder=mpeg4\nparaVideoBitRate=384\nparaVideoSize=x240\n";
    WriteText(Sandbox.SettingsFile(), settings);
    // Sandbox.Args is bypassed so that the run uses exactly this settings file; the same clip is
    // given twice.
    const TCliRun run = RunCli({"--settings", Sandbox.SettingsFile(), "--catalogue", ShippedCatalogue(),
                                "--print-options", clip, clip});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The stored bitrate of 384 reaches the record as 384000.
    EXPECT_EQ(Field(run.Out, "Output", "VideoBitrate"), "384000");
    EXPECT_EQ(Field(run.Out, "Output", "FileName", 0), folder + "/video_audio_(new).mp4");
    EXPECT_EQ(Field(run.Out, "Output", "FileName", 1), folder + "/video_audio_(new_1).mp4")
        << "names handed out in one call count as taken";
    // The frame-size question is answered Yes, and said.
    EXPECT_EQ(run.Err.count("Error output Video Size.Use the default size 320x240? Yes"), 2)
        << run.Err.toStdString();
    // Answering Yes replaces the unusable "x240" with 320x240; the question appears once per file,
    // twice in all.
    EXPECT_EQ(Field(run.Out, "Output", "FrameSize"), "320x240");
    EXPECT_EQ(ReadBytes(Sandbox.SettingsFile()), settings) << "nothing is written for an edited profile";
    // The stored folder exists after the run, even though nothing was converted.
    EXPECT_TRUE(QDir(folder).exists());
}

TEST_F(CliPrintOptions, MissingAndDamagedFilesAreNamedTheOthersStillPrinted)
{
    const QString missing = Sandbox.FilePath("gone.avi");
    const QString damaged = TestMediaPath(TTestMedia::Truncated);
    const QString clip = TestMediaPath(TTestMedia::Clip25Fps);
    // The one good file sits between the two failures, so the run must go on past both.
    const TCliRun run = RunCli(Sandbox.Args({"--print-options", "--profile", "0", missing, clip, damaged}));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(missing + ": No such file or directory")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(damaged)) << run.Err.toStdString();
    EXPECT_EQ(Field(run.Out, "Input", "FileName"), clip);
    // A second [Input] block would mean a failed file was printed as well.
    EXPECT_EQ(Block(run.Out, "Input", 1), QStringList()) << "one file printed";
}

// Values the parser accepts but this very file cannot take.
TEST_F(CliPrintOptions, EditsThatCannotWorkForAFileAreRefusedForThatFile)
{
    const QString small = TestMediaPath(TTestMedia::Clip25Fps);     // 176x144, 2 s
    const QString large = TestMediaPath(TTestMedia::VideoAudioMp4); // 320x240, 2 s
    const QString longer = MakeClip(Sandbox.FilePath(""), "longer.mp4", 320, 240, 4.0, false);
    // Left and right of 100 each add up to 200, wider than 176; top and bottom of 80 each add up
    // to 160, taller than 144; a start of 3 s lies past a 2 s file. The start message is matched
    // only up to "(2.0", so the exact length printed after it is not fixed.
    const struct
    {
        QStringList Edits;
        const char* Message;
    } cases[] = {
        {{"--crop", "0,0,100,100"}, "the crop 0,0,100,100 leaves nothing of the 176x144 picture"},
        {{"--crop", "80,80,0,0"}, "the crop 80,80,0,0 leaves nothing of the 176x144 picture"},
        {{"--start", "3"}, "the start 3.000 s lies at or past the end of the file (2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Edits.join(' ').toStdString());
        // Each case pairs a file the edit cannot fit with one it can: 320 - 200 = 120 columns and
        // 240 - 160 = 80 rows remain of the larger clip, and 3 s lies inside the 4 s clip.
        const QStringList files =
            c.Edits.first() == "--crop" ? QStringList{small, large} : QStringList{large, longer};
        const TCliRun run = RunCli(Sandbox.Args(QStringList{"--print-options"} + c.Edits + files));
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Err.contains(files.first() + ": " + c.Message)) << run.Err.toStdString();
        // Only the second file's records are printed.
        EXPECT_EQ(Field(run.Out, "Input", "FileName"), files.last());
        EXPECT_EQ(Block(run.Out, "Input", 1), QStringList()) << "one file printed";
    }
}
