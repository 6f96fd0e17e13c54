#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class TfmDirectory;

// The preferences window: the snapshot folder, which sizes and formats a
// snapshot writes, the JPEG quality and the work priority of conversions, all
// in section "settings" of the settings file. Each showing reloads it from
// the file; only Ok writes, except a folder chosen with Brows, which is
// stored at once.
class TfrmPreference : public QDialog
{
    Q_OBJECT

public:
    static constexpr int FormWidth = 480;
    static constexpr int FormHeight = 390;
    static constexpr int DefaultQuality = 20; // what Default sets

    // `settingsFile` and `defaultFolder`: the program's settings file and its
    // default folder (the snapshot folder when none is stored).
    TfrmPreference(const QString& settingsFile, const QString& defaultFolder, QWidget* parent = nullptr);

    // The folder picker of Brows; null until first used.
    TfmDirectory* FolderPicker() const { return fmDirectory_; }

    QLineEdit* edtSnapDirectory;
    QPushButton* btnBrows;
    QPushButton* btnOpen;
    QCheckBox* ckSmallSize;
    QCheckBox* ckFullSize;
    QCheckBox* ckBmp;
    QCheckBox* ckJpg;
    QSpinBox* spedCmp;
    QSlider* trcCmp;
    QGroupBox* rdGrpPriority;
    QButtonGroup* rdGrpPriorityItems; // ids 0 to 3: "Idle", "Normal", "Lower", "Lowest"
    QPushButton* btnDefault;
    QPushButton* btnOk;
    QPushButton* btnCancel;

public slots:
    void btnOpenClick();
    void btnBrowsClick();
    void btnDefaultClick();
    void btnOkClick();
    void btnCancelClick();
    void ckFullSizeClick();
    void ckSmallSizeClick();
    void ckBmpClick();
    void ckJpgClick();
    void trcCmpChange();
    void spedCmpChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void FormShow();
    // Of two boxes one stays checked: a cleared box whose partner is clear too is checked again.
    static void KeepOneChecked(QCheckBox* clicked, const QCheckBox* partner);
    void EnableQuality();
    void SelectPriority(int index);

    const QString settingsFile_;
    const QString defaultFolder_;
    TfmDirectory* fmDirectory_ = nullptr;
};
