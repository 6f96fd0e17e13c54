#include "windows/FrmFileInfo.h"

#include "jobs/TlvFilesRecord.h"
#include "probe/AVProbe.h"
#include "windows/FileInfoTexts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The captions of both groups share one width, so their boxes line up.
constexpr int CaptionWidth = 90;

struct TFieldRow
{
    const char* Caption;
    QLineEdit*& Box;
};

// A group of captioned read-only boxes, one row each; makes the boxes.
QGroupBox* fieldGroup(QWidget* parent, const char* caption, std::initializer_list<TFieldRow> rows)
{
    auto* group = new QGroupBox(QString::fromLatin1(caption), parent);
    auto* form = new QFormLayout(group);
    for (const TFieldRow& r : rows) {
        r.Box = new QLineEdit(group);
        r.Box->setReadOnly(true);
        auto* label = new QLabel(QString::fromLatin1(r.Caption), group);
        label->setMinimumWidth(CaptionWidth);
        form->addRow(label, r.Box);
    }
    return group;
}

} // namespace

TfrmFileInfo::TfrmFileInfo(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("File infomation"));
    setModal(true);

    lblSourceName = new QLabel(this);
    lblFileLength = new QLabel(this);
    auto* file = new QFormLayout;
    file->addRow(QStringLiteral("File Name:"), lblSourceName);
    file->addRow(QStringLiteral("Duration:"), lblFileLength);

    grpVideo = fieldGroup(this, "Video ",
                          {{"Format:", edtFormat},
                           {"Resloution:", edtResloution},
                           {"Bit Rate:", edtBitRate},
                           {"Frame Rate:", edtFrameRate},
                           {"Total Frame:", edtTotalFrame}});
    grpAudio = fieldGroup(this, "Audio",
                          {{"Format:", edtAudioForamt},
                           {"Bit Rate:", edtAudioBitRate},
                           {"Sample Rate:", edtSampleRate},
                           {"Channel:", edtChannel}});

    btn1 = new QPushButton(QStringLiteral("&Ok"), this);
    btn1->setDefault(true);
    connect(btn1, &QPushButton::clicked, this, &TfrmFileInfo::btn1Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1);

    auto* column = new QVBoxLayout(this);
    column->addLayout(file);
    column->addWidget(grpVideo);
    column->addWidget(grpAudio);
    column->addStretch(1);
    column->addLayout(buttons);
}

TfrmFileInfo::~TfrmFileInfo() = default;

void TfrmFileInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shown by the program, not restored from a minimised window: a restore
    // keeps what the user has changed since.
    if (!event->spontaneous())
        FormShow();
}

void TfrmFileInfo::FormShow()
{
    // The colour theme is the application's, which the main window sets.
    resize(FormWidth, FormHeight);
    // The window is kept between showings: nothing of the previous file may
    // stay in view when this one stops early.
    ClearFields();
    if (!record_)
        return;

    const QString fileName = record_->FileName;
    CCAVC.ClearTasks();
    TInputOptions input;
    input.FileName = fileName;
    const int task = CCAVC.AddTask(fileName, &input);
    TAVProbe& probe = *CCAVC.AVProbe();
    probe.Open(fileName);
    // The task's probe answers for the streams; when the engine could not
    // open the file, the component's own probe, which did, answers instead.
    TAVProbe* taskProbe = task >= 0 ? CCAVC.InputProbe(task, 0) : nullptr;
    TAVProbe& streams = taskProbe ? *taskProbe : probe;

    if (probe.VideoStreamCount() <= 0)
        return;

    lblSourceName->setText(ShortSourceName(fileName));
    if (IsSourceNameShortened(fileName))
        lblSourceName->setFixedWidth(ShortenedNameWidth);
    TFileStreamInfo info;
    probe.GetFileStreamInfo(info);
    lblFileLength->setText(DurationSecondsText(info.Duration));
    edtFormat->setText(probe.FormatName());

    const int videoIndex = probe.VideoStreamIndex();
    if (videoIndex >= 0 && probe.IsVideoStream(videoIndex))
        ShowVideo(streams, videoIndex, info.Duration);
    const int audioIndex = probe.AudioStreamIndex();
    if (audioIndex >= 0 && probe.IsAudioStream(audioIndex)) {
        ShowAudio(streams, audioIndex);
        edtAudioForamt->setText(AudioFormatFromInfoText(probe.InfoText()));
    }
}

void TfrmFileInfo::ShowVideo(TAVProbe& streams, int index, qint64 fileDuration)
{
    TVideoStreamInfo video;
    streams.GetVideoStreamInfo(index, video);
    const AVFormatContext* container = streams.FormatContext();
    if (container != nullptr && index >= 0 && unsigned(index) < container->nb_streams)
        UseAverageFrameRate(container->streams[index], video);
    edtResloution->setText(QStringLiteral("%1x%2").arg(video.Width).arg(video.Height));
    edtBitRate->setText(QString::number(video.BitRate));
    edtFrameRate->setText(FrameRateText(video));
    const qint64 frames = TotalFrameCount(video, fileDuration);
    edtTotalFrame->setText(frames < 0 ? QString() : QString::number(frames));
}

void TfrmFileInfo::ShowAudio(TAVProbe& streams, int index)
{
    TAudioStreamInfo audio;
    streams.GetAudioStreamInfo(index, audio);
    edtAudioBitRate->setText(QString::number(audio.BitRate));
    edtSampleRate->setText(QString::number(audio.SampleRate));
    edtChannel->setText(QString::number(audio.Channels));
}

void TfrmFileInfo::ClearFields()
{
    lblSourceName->clear();
    lblSourceName->setMinimumWidth(0);
    lblSourceName->setMaximumWidth(QWIDGETSIZE_MAX);
    lblFileLength->clear();
    for (QLineEdit* box : {edtFormat, edtResloution, edtBitRate, edtFrameRate, edtTotalFrame, edtAudioForamt,
                           edtAudioBitRate, edtSampleRate, edtChannel})
        box->clear();
}

void TfrmFileInfo::btn1Click()
{
    close();
}

void TfrmFileInfo::done(int result)
{
    // Every way out (Ok, the close button, Escape) lets go of the file.
    FormCloseQuery();
    QDialog::done(result);
}

void TfrmFileInfo::FormCloseQuery()
{
    CCAVC.ClearTasks();
    CCAVC.AVProbe()->Close();
}
