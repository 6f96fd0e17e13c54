// --info: the probe's own text for each file with whether it has a cover,
// and files it cannot open.
#include "cli/CliTesting.h"
#include "media/FFmpegLoader.h"
#include "probe/AVProbe.h"
#include "support/LibrarySources.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

namespace {

QString ProbeText(const QString& path)
{
    // Opens the file with the same probe, loading libraries with an empty path, and turns CRLF
    // into LF so that the text can be compared with the tool's standard output.
    TAVProbe probe;
    EXPECT_TRUE(probe.LoadLibraries(QString()));
    EXPECT_TRUE(probe.Open(path)) << probe.LastErrMsg().toStdString();
    QString text = probe.InfoText();
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

TEST(CliInfo, PrintsTheProbeTextOfEachFileInTurnWithItsCover)
{
    const QString video = TestMediaPath(TTestMedia::VideoAudioMp4);
    const QString tagged = TestMediaPath(TTestMedia::Tagged);
    const QString programs = TestMediaPath(TTestMedia::MultiProgramTs);
    const QString album = LibrarySourcePath(TLibrarySource::FlacPictureBlock);
    // Four files, the last a FLAC carrying an embedded picture block.
    const TCliRun run = RunCli({"--info", video, tagged, programs, album});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    const QString none = QStringLiteral("Cover: none\n");
    // Each file prints its probe text, then a Cover line, with a blank line between files but none
    // after the last. Only the FLAC has a cover, in stream #1.
    EXPECT_EQ(run.Out, ProbeText(video) + none + "\n" + ProbeText(tagged) + none + "\n" +
                           ProbeText(programs) + none + "\n" + ProbeText(album) + "Cover: Stream #1\n");
    // The tags are the text's; a song's title in any script among them.
    EXPECT_TRUE(
        ProbeText(album).contains(QStringLiteral("title           : ") + LibraryTags().front().second));
}

TEST(CliInfo, FilesItCannotOpenAreNamedAndTheOthersStillPrinted)
{
    TTemporaryFolder folder;
    const QString missing = folder.FilePath("missing.mp4");
    const QString damaged = TestMediaPath(TTestMedia::Truncated);
    const QString odd = TestMediaPath(TTestMedia::ColonName);
    // The missing file comes first, so the colon-named file after it must still print. Only that
    // file reaches standard output, and exit status 1 reports the failures.
    const TCliRun run = RunCli({"--info", missing, odd, damaged});
    EXPECT_FALSE(run.Crashed);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, ProbeText(odd) + "Cover: none\n");
    EXPECT_TRUE(run.Err.contains(missing + ": ")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("No such file or directory")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(damaged + ": ")) << run.Err.toStdString();
}
