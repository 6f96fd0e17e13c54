/*
 * Exercises WriteSnapshot, which reads the snapshot keys from a settings file and writes the full
 * and small pictures as BMP and/or JPEG into the configured folder. It returns that folder with a
 * trailing slash, and falls back to a given folder with a warning when the configured one cannot
 * be made. Each test gets a fresh temporary folder whose settings point at a shots subfolder.
 * Message boxes go to a recorder instead of the screen. Write passes two pictures of different
 * sizes, so the full and small files can be told apart by their dimensions.
 */
#include "jobs/Snapshot.h"

#include "app/IniFile.h"
#include "platform/DialogService.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// A settings file and a snapshot folder in a temporary folder, with every
// message box recorded.
class SnapshotTest : public ::testing::Test
{
protected:
    // Scope is built from Dialogs, which works because members are constructed in declaration
    // order and Dialogs is declared first; the settings are written only after Folder exists.
    SnapshotTest() : Scope(Dialogs) { Settings().WriteString("settings", "SnapOutPutDir", Shots()); }

    // Each call opens a new IniFile on the same path.
    IniFile Settings() const { return IniFile(Folder.FilePath("settings.ini")); }
    QString Shots() const { return Folder.FilePath("shots"); }
    QString Fallback() const { return Folder.FilePath("fallback"); }

    // A picture with detail, so that the JPEG quality shows in the file size.
    static QImage Picture(QSize size)
    {
        QImage picture(size, QImage::Format_RGB32);
        QPainter painter(&picture);
        for (int x = 0; x < size.width(); x += 4)
            painter.fillRect(x, 0, 4, size.height(), QColor::fromHsv((x * 7) % 360, 200, 100 + x % 150));
        painter.drawEllipse(QRect(QPoint(10, 10), size / 2));
        return picture;
    }

    QString Write()
    {
        IniFile settings = Settings();
        // The small picture has odd dimensions, 243x171, so it cannot be mistaken for a scaled
        // copy of the full one.
        return WriteSnapshot(settings, Fallback(), Picture({320, 240}), Picture({243, 171}));
    }

    QStringList Written(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    TTemporaryFolder Folder;
    TRecordingDialogs Dialogs;
    TScopedDialogs Scope;
};

QSize SizeOf(const QString& path)
{
    return QImageReader(path).size();
}

} // namespace

TEST_F(SnapshotTest, DefaultsWriteFourFilesAtTheirSizes)
{
    EXPECT_EQ(Write(), Shots() + "/");
    EXPECT_EQ(Written(Shots()), QStringList({"Snapshot_full.bmp", "Snapshot_full.jpg", "Snapshot_small.bmp",
                                             "Snapshot_small.jpg"}));
    EXPECT_EQ(SizeOf(Shots() + "/Snapshot_full.bmp"), QSize(320, 240));
    EXPECT_EQ(SizeOf(Shots() + "/Snapshot_full.jpg"), QSize(320, 240));
    EXPECT_EQ(SizeOf(Shots() + "/Snapshot_small.bmp"), QSize(243, 171));
    EXPECT_EQ(SizeOf(Shots() + "/Snapshot_small.jpg"), QSize(243, 171));
    // 24 bits a pixel.
    QFile bmp(Shots() + "/Snapshot_full.bmp");
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const QByteArray header = bmp.read(30);
    ASSERT_EQ(header.size(), 30);
    EXPECT_EQ(uchar(header[28]) | uchar(header[29]) << 8, 24); // bits a pixel
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(SnapshotTest, TheKeysChooseSizesAndFormatsAndOnlyOneCountsAsOn)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> Keys;
        QStringList Files;
    };
    // Any value other than the default turns a switch off: 0, 2 and -1 each drop their files, so
    // both formats at 2 leave an empty folder.
    const std::vector<Case> cases = {
        {{{"snapBmp", "0"}, {"snapSmallSize", "0"}}, {"Snapshot_full.jpg"}},
        {{{"snapJpg", "2"}, {"snapFullSize", "0"}}, {"Snapshot_small.bmp"}},
        {{{"snapBmp", "2"}, {"snapJpg", "2"}}, {}},
        {{{"snapSmallSize", "-1"}}, {"Snapshot_full.bmp", "Snapshot_full.jpg"}},
    };
    for (const Case& c : cases) {
        // The folder is emptied so that each case's listing shows only the files of that case.
        QDir(Shots()).removeRecursively();
        IniFile settings = Settings();
        // Keys from the previous case are deleted so they cannot carry over into this one.
        for (const char* key : {"snapFullSize", "snapSmallSize", "snapBmp", "snapJpg"})
            settings.DeleteKey("settings", key);
        for (const auto& [key, value] : c.Keys)
            settings.WriteString("settings", key, value);
        Write();
        EXPECT_EQ(Written(Shots()), c.Files) << c.Files.join(",").toStdString();
    }
}

TEST_F(SnapshotTest, TheQualityKeySetsTheJpegQuality)
{
    std::vector<qint64> sizes;
    // The quality values rise, so the file sizes must rise strictly with them; the detailed
    // picture makes the differences show.
    for (const char* quality : {"1", "30", "100"}) {
        Settings().WriteString("settings", "jpgCmp", quality);
        Write();
        sizes.push_back(QFileInfo(Shots() + "/Snapshot_full.jpg").size());
    }
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
    // Out of the scale: its nearest end.
    Settings().WriteString("settings", "jpgCmp", "0");
    Write();
    EXPECT_EQ(QFileInfo(Shots() + "/Snapshot_full.jpg").size(), sizes[0]);
}

TEST_F(SnapshotTest, AFolderWithOrWithoutTrailingSlashGivesTheSamePaths)
{
    // A slash already present is not doubled in the returned path.
    Settings().WriteString("settings", "SnapOutPutDir", Shots() + "/");
    EXPECT_EQ(Write(), Shots() + "/");
    EXPECT_EQ(Written(Shots()).size(), 4);
}

TEST_F(SnapshotTest, AFolderThatCannotBeMadeWarnsAndTheDefaultIsUsedAndStored)
{
    // A plain file where a folder should be makes it impossible to create any folder below it.
    QFile blocker(Folder.FilePath("plain-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString impossible = Folder.FilePath("plain-file/shots");
    Settings().WriteString("settings", "SnapOutPutDir", impossible);

    EXPECT_EQ(Write(), Fallback() + "/");
    ASSERT_EQ(Dialogs.Boxes.size(), size_t(1));
    // The text is compared exactly, spacing and punctuation included.
    EXPECT_EQ(Dialogs.Boxes[0].Text, "Cannot create output directory:" + impossible +
                                         ".It will create default directory " + Fallback() + "!");
    EXPECT_EQ(Dialogs.Boxes[0].Caption, "Warning");
    EXPECT_EQ(Written(Fallback()).size(), 4);
    // The fallback replaces the stored folder, so the next snapshot goes straight there.
    EXPECT_EQ(Settings().ReadString("settings", "SnapOutPutDir", ""), Fallback());
}

TEST_F(SnapshotTest, AFileThatCannotBeWrittenFailsAndTheFilesBeforeItStay)
{
    Write();
    const QByteArray earlierSmallJpeg = [&] {
        QFile f(Shots() + "/Snapshot_small.jpg");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Something that is no file where the full JPEG goes.
    ASSERT_TRUE(QFile::remove(Shots() + "/Snapshot_full.jpg"));
    // A folder named like the full JPEG makes writing that file fail; the full BMP is removed, so
    // finding it again shows it was written before the failure.
    ASSERT_TRUE(QDir(Shots()).mkdir("Snapshot_full.jpg"));
    ASSERT_TRUE(QFile::remove(Shots() + "/Snapshot_full.bmp"));

    IniFile settings = Settings();
    EXPECT_THROW(WriteSnapshot(settings, Fallback(), Picture({64, 48}), Picture({243, 171})),
                 std::runtime_error);
    // Written before the failure: the new full BMP; after it: nothing.
    EXPECT_EQ(SizeOf(Shots() + "/Snapshot_full.bmp"), QSize(64, 48));
    QFile later(Shots() + "/Snapshot_small.jpg");
    ASSERT_TRUE(later.open(QIODevice::ReadOnly));
    EXPECT_EQ(later.readAll(), earlierSmallJpeg);
    // No temporary file is left behind.
    EXPECT_EQ(Written(Shots()),
              QStringList({"Snapshot_full.bmp", "Snapshot_small.bmp", "Snapshot_small.jpg"}));
}
