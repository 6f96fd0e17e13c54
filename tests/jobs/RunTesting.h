#pragma once

// Whole conversion runs through the real engine, as the main window and the
// command line start them: a file list and its window, a progress display,
// and a fixture with a settings file beside the shipped catalogue.

#include "app/GlobalObject.h"
#include "app/IniFile.h"
#include "app/ParameterBoxes.h"
#include "engine/component/TFFmpegVCL.h"
#include "jobs/ConversionRun.h"
#include "jobs/RunHost.h"
#include "jobs/RunProgressTexts.h"
#include "jobs/TlvFilesRecord.h"
#include "platform/DialogService.h"
#include "platform/ShellOpener.h"
#include "platform/Shutdown.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonObject>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

// Processes the main thread's events until `done` holds or a generous limit
// has passed (the limit only keeps a broken run from hanging the test).
bool ProcessEventsUntil(const std::function<bool()>& done, int limitMs = 10000);

// The codec of the first stream of that type ("video", "audio") in ffprobe's facts.
QString StreamCodec(const QJsonObject& facts, const QString& type);

// The progress display the way the command line has it: Start waits in an
// event loop until the run's end closes it. Cancel stops the run and closes,
// as the progress window's Cancel does.
class TTestRunView : public IRunProgressView
{
public:
    explicit TTestRunView(QStringList& events) : FEvents(events) {}

    void ShowProgress(const TRunProgressTexts& texts) override
    {
        Reports.push_back(texts);
        if (OnReport)
            OnReport(texts);
    }
    void ShowTaskFinished() override { ++TasksFinished; }
    bool OpenFolderAfterRun() const override { return OpenFolder; }
    bool ShutDownAfterRun() const override { return ShutDown; }
    void ShowDuringRun() override
    {
        ++Shows;
        Visible = true;
        QEventLoop loop;
        FLoop = &loop;
        // Only keeps a broken run from hanging the test.
        QTimer::singleShot(120000, &loop, [&] {
            HungUp = true;
            loop.quit();
        });
        loop.exec();
        FLoop = nullptr;
    }
    void CloseView() override
    {
        FEvents << QStringLiteral("close");
        if (!Visible)
            return;
        Visible = false;
        if (FLoop)
            FLoop->quit();
    }
    void Cancel(IRunControl& control)
    {
        control.StopRun();
        Visible = false;
        if (FLoop)
            FLoop->quit();
    }

    std::vector<TRunProgressTexts> Reports;
    std::function<void(const TRunProgressTexts&)> OnReport;
    int TasksFinished = 0;
    int Shows = 0;
    bool OpenFolder = true;
    bool ShutDown = false;
    bool Visible = false;
    bool HungUp = false;

private:
    QStringList& FEvents;
    QEventLoop* FLoop = nullptr;
};

struct TTestRow
{
    bool Checked = false;
    TlvFilesRecord Record;
    std::optional<QString> Progress; // never set: empty
};

// The rows of a file list and the window around them.
class TTestRunHost : public IRunHost
{
public:
    TTestRunHost(TParameterBoxes& boxes, QString outputFolder)
        : View(Events), FBoxes(boxes), FOutputFolder(std::move(outputFolder))
    {
    }

    void AddRow(const QString& path, bool checked)
    {
        TTestRow row;
        row.Checked = checked;
        row.Record.FileName = path;
        Rows.push_back(row);
    }

    int RowCount() const override { return int(Rows.size()); }
    bool RowChecked(int row) const override { return Rows.at(size_t(row)).Checked; }
    QString RowCaption(int row) const override { return Rows.at(size_t(row)).Record.FileName; }
    TlvFilesRecord& RowRecord(int row) override { return Rows.at(size_t(row)).Record; }
    void SetRowProgress(int row, const QString& text) override
    {
        Rows.at(size_t(row)).Progress = text;
        if (text == FinishedRowText())
            Events << QStringLiteral("row %1: %2").arg(row).arg(text);
    }
    void ValidateFrameSize() override
    {
        FBoxes.VideoSizeExit();
        Events << QStringLiteral("validate");
    }
    void StopPreviewPlayer() override { Events << QStringLiteral("stop preview"); }
    void EnableListCommands() override { Events << QStringLiteral("enable"); }
    QString ShownOutputFolder() const override { return FOutputFolder; }
    IRunProgressView& ProgressView() override { return View; }

    std::vector<TTestRow> Rows;
    QStringList Events;
    TTestRunView View;

private:
    TParameterBoxes& FBoxes;
    QString FOutputFolder;
};

// A settings file beside the shipped catalogue, the iPod profile with its
// defaults, an output folder, the engine and recorders for every service a
// run may call.
class ConversionRunTest : public ::testing::Test
{
protected:
    ConversionRunTest()
        : SettingsFile(Temp.FilePath("quenvoipodclarvix.ini")),
          CatalogueFile(QStringLiteral(CLARVIX_SOURCE_DIR "/data/quenvoipodformat.ini")),
          OutputFolder(Temp.FilePath("out")), Boxes(SettingsFile, CatalogueFile), Host(Boxes, OutputFolder),
          DialogScope(Recorder)
    {
        Context.SetSettingsFile(SettingsFile);
        Context.SetFormatFile(CatalogueFile);
        GlobalObject = &Context;
        IniFile settings(SettingsFile);
        settings.WriteInteger("settings", "FormatCode", 1);
        WriteOutputFolder(OutputFolder);
        Boxes.SetFormatCode(QStringLiteral("1"));
        Boxes.LoadProfileWithDefaults();
        SetShell(&Shell);
        SetShutdown(&PowerOff);
        if (!Engine.LoadLibraries(ExecutableFolder() + QStringLiteral("LibAV")))
            ADD_FAILURE() << Engine.LastErrMsg().toStdString();
        Engine.SetProgressInterval(100);
    }
    ~ConversionRunTest() override
    {
        SetShell(nullptr);
        SetShutdown(nullptr);
        GlobalObject = nullptr;
    }

    void WriteOutputFolder(const QString& folder)
    {
        IniFile(SettingsFile).WriteString("settings", "OutPutDir", folder);
    }

    // Runs Start and then the event loop until the run's end has been handled.
    bool StartAndFinish(TConversionRun& run)
    {
        const bool started = run.Start();
        EXPECT_FALSE(Host.View.HungUp) << "the run never ended";
        EXPECT_TRUE(ProcessEventsUntil([&] { return !run.RunGoing(); }));
        return started;
    }

    QString Output(const QString& name) const { return QDir(OutputFolder).filePath(name); }

    TTemporaryFolder Temp;
    TGlobalObject Context;
    QString SettingsFile;
    QString CatalogueFile;
    QString OutputFolder;
    TParameterBoxes Boxes;
    TTestRunHost Host;
    TRecordingDialogs Recorder;
    TScopedDialogs DialogScope;
    TRecordingShell Shell;
    TRecordingShutdown PowerOff;
    TFFmpegVCL Engine;
};
