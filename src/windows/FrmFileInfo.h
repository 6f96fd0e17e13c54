#pragma once

#include "engine/component/TFFmpegVCL.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct TlvFilesRecord;

// The file information window: the container format, duration and the main
// video and audio properties of one file of the list. It opens the file with
// an engine component of its own, as a task that is never started, and reads
// the component's probe. Created once and shown modally for each file.
class TfrmFileInfo : public QDialog
{
    Q_OBJECT

public:
    static constexpr int FormWidth = 420;
    static constexpr int FormHeight = 460;
    static constexpr int ShortenedNameWidth = 270;

    explicit TfrmFileInfo(QWidget* parent = nullptr);
    ~TfrmFileInfo() override;

    // The record of the row to show at the next showing; null (an empty
    // list, no row selected) shows nothing.
    void SetRecord(const TlvFilesRecord* record) { record_ = record; }

    QLabel* lblSourceName;
    QLabel* lblFileLength;
    QGroupBox* grpVideo;
    QLineEdit* edtFormat;
    QLineEdit* edtResloution;
    QLineEdit* edtBitRate;
    QLineEdit* edtFrameRate;
    QLineEdit* edtTotalFrame;
    QGroupBox* grpAudio;
    QLineEdit* edtAudioForamt;
    QLineEdit* edtAudioBitRate;
    QLineEdit* edtSampleRate;
    QLineEdit* edtChannel;
    QPushButton* btn1;

    // Opens the shown file; used for nothing else.
    TFFmpegVCL CCAVC;

public slots:
    void btn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void FormCloseQuery();
    void ClearFields();
    // `streams` answers for the stream `index`.
    void ShowVideo(TAVProbe& streams, int index, qint64 fileDuration);
    void ShowAudio(TAVProbe& streams, int index);

    const TlvFilesRecord* record_ = nullptr;
};
