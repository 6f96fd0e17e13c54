#include "app/IniFile.h"
#include "app/ProfileCatalogue.h"
#include "app/SettingsEditorBoxes.h"
#include "platform/DialogService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString ShippedCatalogue = QStringLiteral(CLARVIX_SOURCE_DIR "/data/quenvoipodformat.ini");

} // namespace

// A profile never edited before, opened in the settings editor and stored
// with Ok untouched, holds what the main window stores when it first loads
// that profile: every key the main window writes has the same value. So
// opening it and pressing Ok changes nothing the user did not change.
TEST(SettingsEditorBoxes, OkOnANeverEditedProfileStoresWhatTheMainWindowLoads)
{
    TRecordingDialogs dialogs;
    TScopedDialogs scoped(dialogs);
    for (const int code : ProfileCodes()) {
        SCOPED_TRACE(code);
        const QString section = FormatSectionName(code);
        QTemporaryDir dir;
        const QString mainSettings = dir.filePath(QStringLiteral("main.ini"));
        const QString editorSettings = dir.filePath(QStringLiteral("editor.ini"));

        TParameterBoxes mainWindow(mainSettings, ShippedCatalogue);
        mainWindow.SetFormatCode(QString::number(code));
        mainWindow.LoadProfileWithDefaults();

        TSettingsEditorBoxes editor(editorSettings, ShippedCatalogue);
        editor.SetFormatCode(QString::number(code));
        editor.Load(/*restoreTypedValues=*/true);
        editor.Store(QStringLiteral("a profile"));

        const IniFile byMainWindow(mainSettings);
        const IniFile byEditor(editorSettings);
        const QStringList keys = byMainWindow.ReadSection(section);
        EXPECT_TRUE(keys.contains(QStringLiteral("paraZoom"), Qt::CaseInsensitive));
        for (const QString& key : keys)
            EXPECT_EQ(byEditor.ReadString(section, key, QStringLiteral("<none>")).toStdString(),
                      byMainWindow.ReadString(section, key, QString()).toStdString())
                << key.toStdString();
    }
    EXPECT_TRUE(dialogs.Boxes.empty());
}
