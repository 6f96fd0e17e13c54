#include "jobs/FileListRules.h"

#include <QFile>
#include <QMap>
#include <QMimeDatabase>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

QString DesktopEntryValue(const QString& key)
{
    QFile entry(QStringLiteral(CLARVIX_SOURCE_DIR "/data/desktop/quenvoipodclarvix.desktop"));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream lines(&entry);
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return QString();
}

// Media containers whose types the shared MIME database files under
// application/.
const QSet<QString> ApplicationMediaTypes{QStringLiteral("application/vnd.ms-asf"),
                                          QStringLiteral("application/vnd.rn-realmedia"),
                                          QStringLiteral("application/vnd.adobe.flash.movie")};

bool IsMediaType(const QString& type)
{
    return type.startsWith(QLatin1String("video/")) || type.startsWith(QLatin1String("audio/")) ||
           ApplicationMediaTypes.contains(type);
}

// Each video and audio type of a file the Add dialog's filter accepts, with
// the pattern that gives it. Left out: "*.*", and types that are not media
// although they share an extension (".ts" is also a translation source,
// ".gif" a picture, ".ram" a playlist).
QMap<QString, QString> FilterMediaTypes()
{
    QMimeDatabase database;
    QMap<QString, QString> types;
    const QStringList parts = OpenDialogFilterText().split(QLatin1Char('|'));
    for (int i = 1; i < parts.size(); i += 2)
        for (const QString& pattern : parts[i].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (pattern == QLatin1String("*.*"))
                continue;
            for (const QMimeType& type : database.mimeTypesForFileName(QStringLiteral("x") + pattern.mid(1)))
                if (IsMediaType(type.name()))
                    types.insert(type.name(), pattern);
        }
    return types;
}

} // namespace

// A file manager offers the program in "Open With" for exactly the types of
// its desktop entry: they must follow the Add dialog's filter.
TEST(DesktopEntry, MimeTypesAreThoseOfTheOpenDialogsFilter)
{
    const QString value = DesktopEntryValue(QStringLiteral("MimeType"));
    ASSERT_TRUE(value.endsWith(QLatin1Char(';'))) << value.toStdString();
    const QStringList listed = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QMap<QString, QString> accepted = FilterMediaTypes();
    ASSERT_GT(accepted.size(), 30); // the database knows the common formats

    for (auto type = accepted.cbegin(); type != accepted.cend(); ++type)
        EXPECT_TRUE(listed.contains(type.key()))
            << type.key().toStdString() << " (" << type.value().toStdString() << ") is not in the entry";
    for (const QString& type : listed)
        EXPECT_TRUE(accepted.contains(type))
            << type.toStdString() << " is no type of a file the dialog accepts";
    EXPECT_EQ(listed.size(), QSet<QString>(listed.begin(), listed.end()).size()) << "a type is listed twice";
}

TEST(DesktopEntry, StartsTheProgramWithTheFilesItIsGiven)
{
    EXPECT_EQ(DesktopEntryValue(QStringLiteral("Exec")), QStringLiteral("quenvoipodclarvix %F"));
    EXPECT_EQ(DesktopEntryValue(QStringLiteral("GenericName")), QStringLiteral("Video Converter"));
    EXPECT_EQ(DesktopEntryValue(QStringLiteral("Categories")),
              QStringLiteral("AudioVideo;Video;AudioVideoEditing;"));
    EXPECT_EQ(DesktopEntryValue(QStringLiteral("Icon")), QStringLiteral("quenvoipodclarvix"));
}
