/*
 * Restores and stores a profile's boxes for the settings editor, driven by tables of key names.
 * kTypedValues lists the five boxes that may hold a typed value, kSelectedOnly the four that are
 * restored only by index, and kStoredIndices the order in which Store writes the index keys. Zoom
 * appears in none of these tables; it is read and written only through "paraZoom".
 */
#include "app/SettingsEditorBoxes.h"

#include "app/IniFile.h"
#include "app/ParameterVocabulary.h"

namespace {

// The boxes whose stored value is shown as typed text when no item was chosen.
struct TTypedValueKeys
{
    TParamBox Box;
    const char* IndexKey;
    const char* ValueKey;
    // The value shown when the value key is missing from the section.
    const char* Fallback;
};

constexpr TTypedValueKeys kTypedValues[] = {
    {TParamBox::VideoSize, "iVideoSize", "paraVideoSize", "320x240"},
    {TParamBox::VideoBitRate, "iVideoBitRate", "paraVideoBitRate", "800"},
    {TParamBox::FrameRate, "iFrameRate", "paraFrameRate", "25"},
    {TParamBox::SampleRate, "iSampleRate", "paraSampleRate", "44100"},
    {TParamBox::AudioBitRate, "iAudioBitRate", "paraAudioBitRate", "96"},
};

struct TIndexKey
{
    TParamBox Box;
    const char* Key;
};

constexpr TIndexKey kSelectedOnly[] = {{TParamBox::VideoEncoder, "iVideoEncoder"},
                                       {TParamBox::Channel, "iChannel"},
                                       {TParamBox::Volume, "iVolume"},
                                       {TParamBox::AudioEncoder, "iAudioEncoder"}};

// The order Ok writes the index keys in.
constexpr TIndexKey kStoredIndices[] = {
    {TParamBox::VideoSize, "iVideoSize"},       {TParamBox::VideoBitRate, "iVideoBitRate"},
    {TParamBox::VideoEncoder, "iVideoEncoder"}, {TParamBox::FrameRate, "iFrameRate"},
    {TParamBox::SampleRate, "iSampleRate"},     {TParamBox::AudioBitRate, "iAudioBitRate"},
    {TParamBox::Channel, "iChannel"},           {TParamBox::Volume, "iVolume"},
    {TParamBox::AudioEncoder, "iAudioEncoder"}};

} // namespace

void TSettingsEditorBoxes::Load(bool restoreTypedValues)
{
    const IniFile settings(settingsFile_);
    const QString section = Section();

    fillListsFromCatalogue();
    box(TParamBox::Zoom).Items = EditorZoomItems();
    // The list drops down far enough to show every item at once.
    box(TParamBox::Zoom).DropDownCount = int(Box(TParamBox::Zoom).Items.size());

    if (!settings.SectionExists(section)) {
        // Never edited: shown as the main window loads such a profile, with
        // the catalogue's defaults and "Letterbox", so that Ok stores what
        // the profile converts with and not the index keys' defaults.
        selectCatalogueDefaults(ZoomIndexForValue(QStringLiteral("lbox")));
        // Enables each group by whether its encoder box has items. ZoomIndexForValue("lbox") above
        // is 1, the "Letterbox" item of EditorZoomItems.
        enableGroupsByEncoders();
        return;
    }

    // A missing "paraZoom" reads as "full", which is item 0; "center" or an unknown value gives
    // -1.
    selectByIndex(TParamBox::Zoom, ZoomIndexForValue(settings.ReadString(section, QStringLiteral("paraZoom"),
                                                                         QStringLiteral("full"))));

    for (const TTypedValueKeys& t : kTypedValues) {
        const int index = settings.ReadInteger(section, QLatin1String(t.IndexKey), 0);
        // A missing index key reads as 0. A negative index restores the typed value only when
        // restoreTypedValues is set; otherwise the -1 itself is passed on as the selection.
        if (index >= 0 || !restoreTypedValues) {
            selectByIndex(t.Box, index);
        } else {
            // Falls back to the table's value, e.g. "800" for a video bit rate that was never
            // stored.
            const QString value =
                settings.ReadString(section, QLatin1String(t.ValueKey), QLatin1String(t.Fallback));
            // A drop-down list takes no typed text: it shows the value only as one of its items.
            if (IsEditable(t.Box))
                SetText(t.Box, value);
            else
                selectByIndex(t.Box, indexOfText(t.Box, value));
        }
        box(t.Box).DropDownCount = int(Box(t.Box).Items.size());
    }
    for (const TIndexKey& t : kSelectedOnly) {
        // These four boxes have no typed form, so a negative stored index goes straight to
        // selectByIndex, whatever restoreTypedValues says.
        selectByIndex(t.Box, settings.ReadInteger(section, QLatin1String(t.Key), 0));
        box(t.Box).DropDownCount = int(Box(t.Box).Items.size());
    }

    enableGroupsByEncoders();
}

void TSettingsEditorBoxes::SelectDefaults()
{
    selectCatalogueDefaults(0);
}

void TSettingsEditorBoxes::Store(const QString& description)
{
    IniFile settings(settingsFile_);
    const QString section = Section();
    auto storeText = [&](const char* key, TParamBox b) {
        settings.WriteString(section, QLatin1String(key), Box(b).Text);
    };

    settings.WriteString(section, QStringLiteral("Description"), description);
    // Zoom's index is not among these keys, so its choice survives only as "paraZoom".
    for (const TIndexKey& t : kStoredIndices)
        settings.WriteInteger(section, QLatin1String(t.Key), Box(t.Box).ItemIndex);
    // Writes the box's text as shown, whether typed or selected, with no check at this point.
    storeText("paraVideoSize", TParamBox::VideoSize);
    storeText("paraVideoBitRate", TParamBox::VideoBitRate);
    storeText("paraFrameRate", TParamBox::FrameRate);
    // A vocabulary key writes nothing for a text it does not know, so that key keeps whatever
    // value the section already held.
    storeZoomValue(settings);
    storeVideoEncoderValue(settings);
    storeText("paraSampleRate", TParamBox::SampleRate);
    storeText("paraAudioBitRate", TParamBox::AudioBitRate);
    storeChannelValue(settings);
    storeVolumeValue(settings);
    storeAudioEncoderValue(settings);
}
