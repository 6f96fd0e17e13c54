#pragma once

#include "app/ParameterBoxes.h"

// The parameter boxes as the per-format settings editor uses them. The
// profile's lists come from the catalogue as in the main window, but the
// user's choices are restored by their index keys, typed values are only
// checked (CheckVideoSize, CheckTypedNumber) and nothing reaches the settings
// file until Store, the editor's Ok, writes every key of the profile at once.
// The writing change handlers of the base class are not for the editor.
class TSettingsEditorBoxes : public TParameterBoxes
{
public:
    using TParameterBoxes::TParameterBoxes;

    // Fills the nine boxes from the catalogue and selects the stored indices
    // ("iVideoSize" ...); zoom follows "paraZoom". A negative index of the
    // frame size, bit rates, frame rate and sample rate shows the stored value
    // as typed text when `restoreTypedValues` (the window opening), and
    // leaves the box empty otherwise (another profile picked in the window).
    // A profile without a settings section selects the catalogue's default
    // items and "Letterbox", as the main window loads it.
    void Load(bool restoreTypedValues);
    // The catalogue's default items and "Full screen"; the lists stay as
    // they are and nothing is written.
    void SelectDefaults();
    // Writes the profile's section: "Description", the nine index keys, the
    // value keys (with the H.264 extras, the zoom, channel, volume and
    // encoder vocabularies), in that order. A volume text whose number is
    // malformed throws EConvertError once the keys before it are written.
    void Store(const QString& description);
};
