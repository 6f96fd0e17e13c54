#include "effects/ui/FrmTrim.h"

#include "app/GlobalObject.h"
#include "jobs/FileListRules.h"
#include "jobs/ShortFileName.h"
#include "jobs/TrimChoice.h"
#include "jobs/ui/FileListItem.h"
#include "player/PlayTime.h"
#include "player/ui/PreviewSeeking.h"
#include "player/ui/SeekBar.h"
#include "player/ui/SeekBarReleaseFilter.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QString ZeroTime = QStringLiteral("00:00:00");

// Names up to this many characters are shown whole; longer ones keep their
// head, "..", the extension and two blanks.
constexpr int LongestWholeName = 50;
constexpr int ShortenedNameHead = 44;

QLabel* label(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QPushButton* button(QWidget* parent, const QString& text, const QRect& place)
{
    auto* b = new QPushButton(text, parent);
    b->setGeometry(place);
    b->setAutoDefault(false);
    return b;
}

constexpr int TimeBoxWidth = 92;
constexpr int TakeButtonWidth = 36;

// A disabled time box captioned above, with "(HH:MM:SS)" after it, leaving
// room between the two for the button that takes the position, if any.
QLineEdit* timeBox(QWidget* parent, const QString& caption, int x, int y, bool roomForButton)
{
    label(parent, caption, x, y);
    auto* box = new QLineEdit(parent);
    box->setGeometry(x, y + 18, TimeBoxWidth, 22);
    box->setEnabled(false);
    const int after = x + TimeBoxWidth + (roomForButton ? TakeButtonWidth + 8 : 4);
    label(parent, QStringLiteral("(HH:MM:SS)"), after, y + 22);
    return box;
}

QToolButton* playerButton(QWidget* parent, const QString& hint, QStyle::StandardPixmap icon, int x, int y)
{
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setGeometry(x, y, 28, 24);
    return b;
}

} // namespace

TfrmTrim::TfrmTrim(QTreeWidget* lvFiles, QWidget* parent) : QDialog(parent), FlvFiles(lvFiles)
{
    CreateControls();

    FFPlayer.SetHook(true);
    FFPlayer.OnFileOpen = [this](QObject*, qint64 ADuration, int AFrameWidth, int AFrameHeight,
                                 int& AScreenWidth, int& AScreenHeight) {
        FFPlayerFileOpen(ADuration, AFrameWidth, AFrameHeight, AScreenWidth, AScreenHeight);
    };
    FFPlayer.OnPosition = [this](QObject*, qint64 APTS) { FFPlayerPosition(APTS); };
    FFPlayer.OnState = [this](QObject*, TPlayState AState) { FFPlayerState(AState); };
    FFPlayer.OnHook = [this](QObject* Sender, QImage* ABitmap, qint64 APTS) {
        FFPlayerHook(Sender, ABitmap, APTS);
    };
    FSeekFilter = new TSeekBarReleaseFilter(this, [this] { ApplicationEvents1Message(); });

    FormCreate();
}

TfrmTrim::~TfrmTrim()
{
    // No event may reach the window while its members go: the handlers come
    // off first, then the player ends its threads (a hook in progress finishes
    // before Stop returns).
    FFPlayer.OnHook = nullptr;
    FFPlayer.OnFileOpen = nullptr;
    FFPlayer.OnPosition = nullptr;
    FFPlayer.OnState = nullptr;
    FFPlayer.Stop(true);
}

void TfrmTrim::CreateControls()
{
    setWindowTitle(QStringLiteral("Trim"));
    setModal(true);
    setFixedSize(FormWidth, FormHeight);

    lblSourceName = new QLabel(this);
    lblSourceName->setGeometry(12, 8, PreviewWidth, 18);

    imgPreview = new QFrame(this);
    imgPreview->setGeometry(12, 30, PreviewWidth, PreviewHeight);
    imgPreview->setAutoFillBackground(true);
    QPalette black = imgPreview->palette();
    black.setColor(QPalette::Window, Qt::black);
    imgPreview->setPalette(black);

    trcPreview = new TSeekBar(this);
    // The message filter finds the seek bar by this name.
    trcPreview->setObjectName(QStringLiteral("trcPreview"));
    trcPreview->setGeometry(12, 296, PreviewWidth, 22);

    lblPTS = label(this, QStringLiteral("Play Time"), 12, 324);
    lblPTS->setFixedWidth(180);
    lblLength = label(this, QStringLiteral("Length"), 200, 324);
    lblLength->setFixedWidth(184);

    imgbtnPlay = playerButton(this, QStringLiteral("play"), QStyle::SP_MediaPlay, 12, 346);
    imgbtnpause = playerButton(this, QStringLiteral("pause"), QStyle::SP_MediaPause, 44, 346);

    constexpr int right = 400;
    constexpr int takeButtonX = right + TimeBoxWidth + 4;
    edtStart = timeBox(this, QStringLiteral("Set Start Time:"), right, 30, true);
    btnOk1 = button(this, QStringLiteral("&Ok"), QRect(takeButtonX, 47, TakeButtonWidth, 24));
    edtEnd = timeBox(this, QStringLiteral("Set End Time:"), right, 86, true);
    btnOk2 = button(this, QStringLiteral("&Ok"), QRect(takeButtonX, 103, TakeButtonWidth, 24));
    edtTrimLength = timeBox(this, QStringLiteral("Trim Length:"), right, 142, false);
    btnReset = button(this, QStringLiteral("&Reset"), QRect(right, 200, 80, 26));

    btnOk = button(this, QStringLiteral("Ok"), QRect(355, 395, 80, 28));
    btnOk->setDefault(true);
    btnCancel = button(this, QStringLiteral("Cancel"), QRect(440, 395, 80, 28));
    btnDefault = button(this, QStringLiteral("&Default"), QRect(525, 395, 80, 28));

    connect(btnOk1, &QPushButton::clicked, this, &TfrmTrim::btnOk1Click);
    connect(btnOk2, &QPushButton::clicked, this, &TfrmTrim::btnOk2Click);
    connect(btnReset, &QPushButton::clicked, this, &TfrmTrim::btnResetClick);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmTrim::btnDefaultClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmTrim::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmTrim::btnCancelClick);
    connect(imgbtnPlay, &QToolButton::clicked, this, &TfrmTrim::imgbtnPlayClick);
    connect(imgbtnpause, &QToolButton::clicked, this, &TfrmTrim::imgbtnpauseClick);
    connect(trcPreview, &QSlider::valueChanged, this, &TfrmTrim::trcPreviewChange);
}

void TfrmTrim::FormCreate()
{
    // Not checked here: showing tries again and gives up on failure.
    FFPlayer.EnsureLibrariesLoaded(LibAVFolder());
}

void TfrmTrim::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmTrim::FormShow()
{
    resize(FormWidth, FormHeight);
    // The theme is the application's palette; the length box stands out in
    // the light 3-D colour with black text, also while disabled.
    QPalette lengthColours = edtTrimLength->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        lengthColours.setColor(group, QPalette::Base, palette().color(QPalette::Light));
        lengthColours.setColor(group, QPalette::Text, Qt::black);
    }
    edtTrimLength->setPalette(lengthColours);
    lblSourceName->clear();
    lblPTS->clear();
    lblLength->clear();
    // The window is reused: a file that cannot be opened this time must not
    // leave the last file's marks and length for Ok to store in this row.
    FileDuration = 0;
    TrimStart = 0;
    TrimEnd = 0;
    FFileOpened = false;
    for (QLineEdit* box : {edtStart, edtEnd, edtTrimLength})
        box->setText(ZeroTime);
    trcPreview->ClearSelection();

    TFileListItem* row = EditedFileListRow(FlvFiles);
    if (row == nullptr)
        return;
    if (!FFPlayer.EnsureLibrariesLoaded(LibAVFolder()))
        return;
    const TlvFilesRecord& record = row->Record();
    // Before the first picture: the hook draws from these.
    {
        std::lock_guard<std::mutex> guard(FPreviewLock);
        FPreview = RecordPreviewOf(record);
    }
    PreviewEnded = false;
    // FFPlayerFileOpen runs inside Open.
    if (!FFPlayer.Open(row->text(SourceColumn), imgPreview, false))
        return;
    FFileOpened = true;

    ShowSourceName(record.FileName);
    const TTrimMarks marks = TrimMarksOfRecord(record.StartTime, record.TrimDuration, FileDuration);
    TrimStart = marks.Start;
    TrimEnd = marks.End;
    ShowPlaying(true);
    // An earlier showing that played to the end left the bar disabled.
    trcPreview->setEnabled(true);
    edtStart->setText(FormatPlayTime(TrimStart));
    edtEnd->setText(FormatPlayTime(TrimEnd));
    edtTrimLength->setText(FormatPlayTime(TrimEnd - TrimStart));
    ShowSelection();
}

void TfrmTrim::ShowSourceName(const QString& fileName)
{
    const QString shown =
        ShortenedFileName(fileName, LongestWholeName, ShortenedNameHead, QStringLiteral("  "));
    lblSourceName->setText(shown);
    lblSourceName->setFixedWidth(shown == fileName ? PreviewWidth : ShortenedNameWidth);
}

void TfrmTrim::ShowPlaying(bool playing)
{
    imgbtnPlay->setEnabled(!playing);
    imgbtnpause->setEnabled(playing);
}

void TfrmTrim::ShowSelection()
{
    const int maximum = trcPreview->maximum();
    trcPreview->SetSelection(TrimMarkOnBar(TrimStart, maximum, FileDuration),
                             TrimMarkOnBar(TrimEnd, maximum, FileDuration));
}

void TfrmTrim::done(int result)
{
    FormCloseQuery();
    QDialog::done(result);
}

void TfrmTrim::FormCloseQuery()
{
    FFPlayer.Stop(false);
}

void TfrmTrim::FFPlayerFileOpen(qint64 ADuration, int AFrameWidth, int AFrameHeight, int& AScreenWidth,
                                int& AScreenHeight)
{
    AScreenWidth = imgPreview->width();
    AScreenHeight = imgPreview->height();
    FileDuration = ADuration;
    edtStart->setText(ZeroTime);
    edtEnd->setText(ZeroTime);
    edtTrimLength->setText(ZeroTime);
    TrimStart = 0;
    TrimEnd = 0;
    lblLength->setText(QStringLiteral("Duration:    ") + FormatPlayTime(ADuration));
    lblPTS->setText(QStringLiteral("0.0"));
    trcPreview->PrepareForFile(ADuration, 1);
}

void TfrmTrim::FFPlayerPosition(qint64 APTS)
{
    // The seek bar does not follow: it would fight a drag in progress.
    lblPTS->setText(QStringLiteral("Time:    ") + FormatPlayTime(APTS));
}

void TfrmTrim::FFPlayerState(TPlayState AState)
{
    if (AState != psEnd)
        return;
    // The file stays open, paused at its start; play goes on from there.
    // Marked ended before the seek, so that its picture is shown undrawn.
    PreviewEnded = true;
    RewindPausedAtStart(FFPlayer, *trcPreview);
    ShowPlaying(false);
    trcPreview->ClearSelection();
    trcPreview->setEnabled(false);
    lblPTS->setText(ZeroTime);
    lblLength->setText(ZeroTime);
}

void TfrmTrim::FFPlayerHook(QObject*, QImage* ABitmap, qint64)
{
    if (PreviewEnded || ABitmap == nullptr)
        return;
    TRecordPreview preview;
    {
        std::lock_guard<std::mutex> guard(FPreviewLock);
        preview = FPreview;
    }
    DrawRecordPreview(*ABitmap, preview);
}

void TfrmTrim::ApplicationEvents1Message()
{
    SeekToBar(FFPlayer, *trcPreview, FileDuration);
}

void TfrmTrim::btnOk1Click()
{
    TakePositionAs(TrimStart, edtStart);
}

void TfrmTrim::btnOk2Click()
{
    TakePositionAs(TrimEnd, edtEnd);
}

void TfrmTrim::TakePositionAs(qint64& mark, QLineEdit* box)
{
    // At position 0 or unknown nothing changes.
    const qint64 position = FFPlayer.Position();
    if (position <= 0)
        return;
    mark = position;
    box->setText(FormatPlayTime(mark));
    // Marks out of order keep the length shown last; a new start updates it
    // as a new end does, else it would show the length of marks no longer
    // chosen.
    if (TrimStart < TrimEnd)
        edtTrimLength->setText(FormatPlayTime(TrimEnd - TrimStart));
    // From the marks, not the bar's position: the bar does not follow
    // playback, so it rarely stands where the mark was taken.
    ShowSelection();
}

void TfrmTrim::btnResetClick()
{
    TrimStart = 0;
    TrimEnd = FileDuration;
    edtStart->setText(ZeroTime);
    edtEnd->setText(FormatPlayTime(FileDuration));
    edtTrimLength->setText(FormatPlayTime(FileDuration));
    trcPreview->SetSelection(0, trcPreview->maximum());
}

void TfrmTrim::btnDefaultClick()
{
    btnResetClick();
}

void TfrmTrim::btnOkClick()
{
    // A file that could not be opened (a drive unplugged, a file moved)
    // showed no marks to choose from: the row keeps the trim it has.
    TFileListItem* row = EditedFileListRow(FlvFiles);
    if (row != nullptr && FFileOpened) {
        const TTrimChoice choice = ChooseTrim(TrimStart, TrimEnd, FileDuration);
        TlvFilesRecord& record = row->Record();
        record.StartTime = choice.StartTime;
        record.TrimDuration = choice.TrimDuration;
        row->setText(TrimmedLengthColumn,
                     TrimmedLengthText(record.StartTime, record.TrimDuration, FileDuration, record.Duration));
    }
    accept();
}

void TfrmTrim::btnCancelClick()
{
    reject();
}

void TfrmTrim::imgbtnPlayClick()
{
    PreviewEnded = false;
    FFPlayer.Resume();
    ShowPlaying(true);
    trcPreview->setEnabled(true);
}

void TfrmTrim::imgbtnpauseClick()
{
    FFPlayer.Pause();
    ShowPlaying(false);
}

void TfrmTrim::trcPreviewChange() {}
