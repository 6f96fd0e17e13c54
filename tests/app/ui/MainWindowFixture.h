#pragma once

#include "app/IniFile.h"
#include "app/ui/FrmMain.h"
#include "platform/DialogService.h"
#include "support/TemporaryFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// What the open dialog of the file list looked like when it was answered.
struct TAnsweredOpenDialog
{
    bool Seen = false;
    QStringList Filters;
    QFileDialog::FileMode Mode = QFileDialog::AnyFile;
};

// Runs `open`, which shows the file list's open dialog modally, and answers
// the dialog: cancels it when `selection` is empty, otherwise chooses
// `selection` (as typed into its name box) in `folder`.
inline TAnsweredOpenDialog AnswerOpenDialog(const std::function<void()>& open, const QString& folder,
                                            const QString& selection)
{
    TAnsweredOpenDialog answered;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answered = {true, dialog->nameFilters(), dialog->fileMode()};
        if (selection.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        dialog->selectFile(selection);
        static_cast<QDialog*>(dialog)->accept();
    });
    open();
    return answered;
}

// A main window over a settings file of its own in a temporary folder (never
// the program's real one), with every message box recorded.
struct TMainWindowFixture
{
    using TSettings = std::vector<std::pair<QString, QString>>;

    // `catalogue` is the format catalogue beside the executable (empty: one
    // without profiles); NoCatalogue leaves it out, as a damaged installation does.
    static constexpr const char* NoCatalogue = nullptr;
    explicit TMainWindowFixture(const TSettings& settings = {}, const char* catalogue = "")
    {
        QDir().mkpath(ExecutableFolder());
        if (catalogue) {
            QFile f(ExecutableFolder() + QStringLiteral("/quenvoipodformat.ini"));
            if (f.open(QIODevice::WriteOnly))
                f.write(catalogue);
        }
        IniFile ini(SettingsFile());
        for (const auto& [key, value] : settings)
            ini.WriteString(QStringLiteral("settings"), key, value);
        Window = std::make_unique<TfrmMain>(ExecutableFolder());
    }

    // Where the window's program would be: a folder of its own, so that
    // everything the program looks for beside or above it is the fixture's.
    QString ExecutableFolder() const { return Folder.FilePath(QStringLiteral("bin")); }
    QString SettingsFile() const { return ExecutableFolder() + QStringLiteral("/quenvoipodclarvix.ini"); }
    IniFile Settings() const { return IniFile(SettingsFile()); }

    bool Show()
    {
        Window->show();
        return QTest::qWaitForWindowExposed(Window.get());
    }

    TTemporaryFolder Folder;
    TRecordingDialogs Dialogs;
    TScopedDialogs Scope{Dialogs};
    std::unique_ptr<TfrmMain> Window;
};
