#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class IniFile;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TParameterBoxControls;
class TProfilePicker;
class TSettingsEditorBoxes;

// The per-format settings editor: the stored parameters of one output profile
// at a time, in a profile picker and parameter boxes like the main window's.
// Unlike the main window it writes nothing until "&Ok", which stores every
// parameter of the profile shown and makes that profile the current one;
// "&Cancel" and the close button discard every change. Created on first use
// and kept; every showing reloads it from the settings file and the catalogue.
class TfrmSettings : public QDialog
{
    Q_OBJECT

public:
    TfrmSettings(const QString& settingsFile, const QString& formatFile, QWidget* parent = nullptr);
    ~TfrmSettings() override;

    // The profile shown: its code and its display name.
    const QString& FormatCode() const { return EditFormatCode; }
    const QString& FormatName() const { return EditFormatName; }

    QGroupBox* grpFormat;
    QLineEdit* edt1;
    QToolButton* imgbtn1;
    QListWidget* lst1;
    QGroupBox* grpVideo;
    QComboBox* cmbVideoSize;
    QComboBox* cmbVideoBitRate;
    QComboBox* cmbVideoEncoder;
    QComboBox* cmbFrameRate;
    QComboBox* cmbZoom;
    QGroupBox* grpAudio;
    QComboBox* cmbSamplerate;
    QComboBox* cmbAudioBitRate;
    QComboBox* cmbAudioEncoder;
    QComboBox* cmbChannel;
    QComboBox* cmbVolume;
    QPushButton* btnDefault;
    QPushButton* btnOk;
    QPushButton* btnCancel;

public slots:
    void btnOkClick();
    void btnCancelClick();
    void btnDefaultClick();
    void edt1Change();
    void ApplicationEvents1Deactivate();

    // The profile picker. Positions are in lst1's viewport.
    void edt1Click();
    void edt1DblClick();
    void imgbtn1Click();
    void lst1Click();
    void lst1DblClick();
    void lst1MouseDown(const QPoint& position);
    void lst1MouseMove(const QPoint& position);
    void lst1RowKeyActivated(int row);

    // Checks of typed values when their box loses the focus; a rejected or
    // corrected value takes the focus back. True when the value stands.
    bool cmbVideoSizeExit();
    bool cmbVideoBitRateExit();
    bool cmbSamplerateExit();
    bool cmbAudioBitRateExit();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void FormShow();
    void ApplicationEvents1Message(QEvent* event);
    void OpenProfilePicker(bool resize, bool moveCursor);
    void ChooseProfile(int row);
    // Ok by keyboard or with the mouse leaves no box: the box that has the
    // focus is checked as leaving it would. True when its value stands.
    bool FocusedBoxAccepted();
    bool KeepFocusUnless(bool accepted, QComboBox* box);

    bool cmbVideoSizeKeyPress(QChar key);
    bool cmbVideoBitRateKeyPress(QChar key);
    bool cmbSamplerateKeyPress(QChar key);
    bool cmbAudioBitRateKeyPress(QChar key);

    QString settingsFile_;
    QString formatFile_;
    QString EditFormatCode;
    QString EditFormatName;
    std::unique_ptr<TSettingsEditorBoxes> boxes_;
    // After boxes_: it goes first, so no box hands the model anything while
    // the window is destroyed.
    std::unique_ptr<TParameterBoxControls> boxControls_;
    TProfilePicker* picker_ = nullptr;
};
