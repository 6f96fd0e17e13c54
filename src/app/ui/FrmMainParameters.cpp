// The ten parameter boxes of the main window, bound to the parameter-box
// model: the model decides and stores, this file mirrors its state into the
// combo boxes and hands it what the user does.
#include "app/ui/FrmMain.h"

#include "app/ParameterBoxes.h"
#include "app/ui/profile/ParameterBoxControls.h"

#include <QLineEdit>
#include <QPushButton>

// Hands the ten boxes to TParameterBoxControls in TBoxes order and connects its Chosen and Edited
// signals. It uses the boxes, edt1 and btnDefault, so it must run after CreateOutputGroup.
void TfrmMain::BindParameterBoxes()
{
    parameterControls_ = std::make_unique<TParameterBoxControls>(
        *parameters_, TParameterBoxControls::TBoxes{cmbVideoSize, cmbVideoBitRate, cmbFrameRate,
                                                    cmbVideoEncoder, cmbZoom, cmbSamplerate, cmbAudioBitRate,
                                                    cmbAudioEncoder, cmbChannel, cmbVolume});
    connect(parameterControls_.get(), &TParameterBoxControls::Chosen, this, &TfrmMain::ParameterBoxChosen);
    connect(parameterControls_.get(), &TParameterBoxControls::Edited, this, &TfrmMain::ParameterBoxEdited);
    parameterControls_->SetKeyPressHandler(TParamBox::VideoSize,
                                           [this](QChar key) { return cmbVideoSizeKeyPress(key); });
    parameterControls_->SetKeyPressHandler(TParamBox::VideoBitRate,
                                           [this](QChar key) { return cmbVideoBitRateKeyPress(key); });
    parameterControls_->SetKeyPressHandler(TParamBox::SampleRate,
                                           [this](QChar key) { return cmbSamplerateKeyPress(key); });
    parameterControls_->SetKeyPressHandler(TParamBox::AudioBitRate,
                                           [this](QChar key) { return cmbAudioBitRateKeyPress(key); });
    // The frame size is checked when the box is left, the others as they are typed.
    parameterControls_->SetExitHandler(TParamBox::VideoSize, [this] { cmbVideoSizeExit(); });
    // Every change to the profile text reloads the parameters through edt1Change.
    connect(edt1, &QLineEdit::textChanged, this, &TfrmMain::edt1Change);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmMain::btnDefaultClick);
}

// Sends a choice from a box's list to that box's handler; each of the ten kinds has its own case.
void TfrmMain::ParameterBoxChosen(TParamBox box)
{
    switch (box) {
    case TParamBox::VideoSize:
        cmbVideoSizeSelect();
        break;
    case TParamBox::VideoBitRate:
        cmbVideoBitRateChange();
        break;
    case TParamBox::FrameRate:
        cmbFrameRateChange();
        break;
    case TParamBox::VideoEncoder:
        cmbVideoEncoderChange();
        break;
    case TParamBox::Zoom:
        cmbZoomChange();
        break;
    case TParamBox::SampleRate:
        cmbSamplerateChange();
        break;
    case TParamBox::AudioBitRate:
        cmbAudioBitRateChange();
        break;
    case TParamBox::AudioEncoder:
        cmbAudioEncoderChange();
        break;
    case TParamBox::Channel:
        cmbChannelChange();
        break;
    case TParamBox::Volume:
        cmbVolumeChange();
        break;
    }
}

// Typing acts at once only in the three numeric boxes. The other kinds act when an item is chosen,
// or, for Video Size, when the box is left.
void TfrmMain::ParameterBoxEdited(TParamBox box)
{
    // The frame size is checked when the box is left, the others at once.
    switch (box) {
    case TParamBox::VideoBitRate:
        cmbVideoBitRateChange();
        break;
    case TParamBox::SampleRate:
        cmbSamplerateChange();
        break;
    case TParamBox::AudioBitRate:
        cmbAudioBitRateChange();
        break;
    default:
        break;
    }
}

void TfrmMain::edt1Change()
{
    // A profile never edited gets its catalogue defaults written, so what is
    // shown is what is converted.
    parameters_->SetFormatCode(CurrentFormatCode);
    parameters_->LoadProfileWithDefaults();
}

// As in edt1Change, the format code is set first so that the model works on the current format.
void TfrmMain::btnDefaultClick()
{
    parameters_->SetFormatCode(CurrentFormatCode);
    parameters_->Default();
}

// Each handler below only forwards to the parameter-box model.
void TfrmMain::cmbVideoEncoderChange()
{
    parameters_->VideoEncoderChange();
}
void TfrmMain::cmbVideoBitRateChange()
{
    parameters_->VideoBitRateChange();
}
void TfrmMain::cmbFrameRateChange()
{
    parameters_->FrameRateChange();
}
void TfrmMain::cmbZoomChange()
{
    parameters_->ZoomChange();
}
void TfrmMain::cmbSamplerateChange()
{
    parameters_->SampleRateChange();
}
void TfrmMain::cmbAudioEncoderChange()
{
    parameters_->AudioEncoderChange();
}
void TfrmMain::cmbAudioBitRateChange()
{
    parameters_->AudioBitRateChange();
}
void TfrmMain::cmbChannelChange()
{
    parameters_->ChannelChange();
}
void TfrmMain::cmbVolumeChange()
{
    parameters_->VolumeChange();
}
void TfrmMain::cmbVideoSizeSelect()
{
    parameters_->VideoSizeSelect();
}

// Returns the model's verdict; the exit handler set in BindParameterBoxes discards it.
bool TfrmMain::cmbVideoSizeExit()
{
    return parameters_->VideoSizeExit();
}

bool TfrmMain::cmbVideoSizeKeyPress(QChar key)
{
    return parameters_->VideoSizeKeyPress(key);
}

// The three numeric boxes share one key filter in the model, which tells them apart by kind.
bool TfrmMain::cmbVideoBitRateKeyPress(QChar key)
{
    return parameters_->NumericKeyPress(TParamBox::VideoBitRate, key);
}

bool TfrmMain::cmbSamplerateKeyPress(QChar key)
{
    return parameters_->NumericKeyPress(TParamBox::SampleRate, key);
}

bool TfrmMain::cmbAudioBitRateKeyPress(QChar key)
{
    return parameters_->NumericKeyPress(TParamBox::AudioBitRate, key);
}
