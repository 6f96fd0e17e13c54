/*
 * Keeps the state of the conversion parameter boxes (items, selected index, text, enabled and grey
 * state) for one profile section, and moves that state between the format catalogue and the
 * settings file. The catalogue supplies each box's list and its default indexes. The settings file
 * stores each choice as an index key ("i…") and a value key ("para…"). LoadProfile fills the lists
 * and selects what the settings hold, while the …Change and …Exit handlers check a box and write
 * it back. Every state change is reported through OnBoxChanged.
 */
#include "app/ParameterBoxes.h"

#include "app/IniFile.h"
#include "app/ParameterVocabulary.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"

#include <stdexcept>

namespace {

// These boxes are enabled or disabled together by enableGroupsByEncoders, depending on whether the
// profile lists any video or audio encoder.
constexpr TParamBox kVideoGroup[] = {TParamBox::VideoSize, TParamBox::VideoBitRate, TParamBox::FrameRate,
                                     TParamBox::VideoEncoder, TParamBox::Zoom};
constexpr TParamBox kAudioGroup[] = {TParamBox::SampleRate, TParamBox::Channel, TParamBox::Volume,
                                     TParamBox::AudioEncoder, TParamBox::AudioBitRate};

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

constexpr QChar kBackspace = QChar(u'\b');

// The boxes whose typed text must be a number, and what they store.
struct TTypedNumberRule
{
    TParamBox Box;
    const char* IndexKey;
    const char* ValueKey;
    const char* Message;
    bool AllowDecimal;
};

// Only AudioBitRate accepts a decimal. The other two take whole numbers or "as source".
constexpr TTypedNumberRule kTypedNumberRules[] = {
    {TParamBox::VideoBitRate, "iVideoBitRate", "paraVideoBitRate", "Video BitRate is not a valid value!",
     false},
    {TParamBox::SampleRate, "iSampleRate", "paraSampleRate", "Audio SampleRate is not a valid value!", false},
    {TParamBox::AudioBitRate, "iAudioBitRate", "paraAudioBitRate", "Audio BitRate is not a valid value!",
     true},
};

const TTypedNumberRule& typedNumberRule(TParamBox box)
{
    for (const TTypedNumberRule& rule : kTypedNumberRules)
        if (rule.Box == box)
            return rule;
    // Reached for any box not listed above, for example VideoSize.
    throw std::invalid_argument("not a box for typed numbers");
}

} // namespace

TParameterBoxes::TParameterBoxes(QString settingsFile, QString formatFile)
    : settingsFile_(std::move(settingsFile)), formatFile_(std::move(formatFile))
{
}

bool TParameterBoxes::IsEditable(TParamBox box)
{
    // True for exactly the four boxes whose typed text is checked here: VideoSize by
    // CheckVideoSize, and the other three through kTypedNumberRules.
    return box == TParamBox::VideoSize || box == TParamBox::VideoBitRate || box == TParamBox::SampleRate ||
           box == TParamBox::AudioBitRate;
}

void TParameterBoxes::changed(TParamBox b)
{
    if (OnBoxChanged)
        OnBoxChanged(b);
}

int TParameterBoxes::indexOfText(TParamBox b, const QString& text) const
{
    // The comparison ignores case, so "As Source" matches an item "as source". When items repeat,
    // the first match wins.
    const QStringList& items = Box(b).Items;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TParameterBoxes::selectByIndex(TParamBox b, int index)
{
    TParamBoxState& s = box(b);
    // An out-of-range index, such as -1 or a stored index past a shorter list, clears the
    // selection and the text instead of failing.
    if (index >= 0 && index < s.Items.size()) {
        s.ItemIndex = index;
        s.Text = s.Items[index];
    } else {
        s.ItemIndex = -1;
        s.Text.clear();
    }
    changed(b);
}

void TParameterBoxes::selectByText(TParamBox b, const QString& text)
{
    const int index = indexOfText(b, text);
    if (index >= 0) {
        selectByIndex(b, index);
        return;
    }
    // Text that matches no item is kept as typed with index -1; this is how a free value typed
    // into a box survives loading.
    TParamBoxState& s = box(b);
    s.ItemIndex = -1;
    s.Text = text;
    changed(b);
}

void TParameterBoxes::SelectItem(TParamBox b, int index)
{
    selectByIndex(b, index);
}

void TParameterBoxes::SetText(TParamBox b, const QString& text)
{
    TParamBoxState& s = box(b);
    s.Text = text;
    // Unlike selectByText, the text is kept exactly as given, even when it matches an item that
    // differs only in case.
    s.ItemIndex = indexOfText(b, text);
    changed(b);
}

void TParameterBoxes::fillFromCatalogue(TParamBox b, const QString& catalogueKey, bool emptyDisables)
{
    // "null" marks a missing key. The catalogue file is read again on every call.
    const QString value = IniFile(formatFile_).ReadString(Section(), catalogueKey, QStringLiteral("null"));
    TParamBoxState& s = box(b);
    s.Items.clear();
    s.ItemIndex = -1;
    s.Text.clear();
    // With emptyDisables, a key that is present but empty disables the box just as a missing one
    // does; without it, only a missing key disables the box.
    if (value != QLatin1String("null") && !(emptyDisables && value.isEmpty())) {
        s.Items = ParseChoiceList(value);
        s.Enabled = true;
    } else {
        s.Enabled = false;
    }
    s.DropDownCount = int(s.Items.size());
    changed(b);
}

void TParameterBoxes::setGroupEnabled(std::span<const TParamBox> group, bool enabled)
{
    for (TParamBox b : group) {
        box(b).Enabled = enabled;
        // Grey text is always the inverse of enabled, so re-enabling a group also clears its grey
        // state.
        box(b).GreyText = !enabled;
        changed(b);
    }
}

void TParameterBoxes::fillListsFromCatalogue()
{
    fillFromCatalogue(TParamBox::VideoSize, QStringLiteral("VideoSize"), false);
    fillFromCatalogue(TParamBox::VideoBitRate, QStringLiteral("VideoBitRate"), false);
    fillFromCatalogue(TParamBox::FrameRate, QStringLiteral("FrameRate"), false);
    fillFromCatalogue(TParamBox::VideoEncoder, QStringLiteral("VideoEncoder"), true);
    fillFromCatalogue(TParamBox::AudioBitRate, QStringLiteral("AudioBitRate"), true);
    fillFromCatalogue(TParamBox::SampleRate, QStringLiteral("SampleRate"), true);
    fillFromCatalogue(TParamBox::AudioEncoder, QStringLiteral("AudioEncoder"), true);
    fillFromCatalogue(TParamBox::Channel, QStringLiteral("Channel"), true);
    fillFromCatalogue(TParamBox::Volume, QStringLiteral("Volume"), true);
}

void TParameterBoxes::enableGroupsByEncoders()
{
    // An encoder list with no items turns off its whole group, including boxes just filled from
    // the catalogue.
    const bool hasVideo = !Box(TParamBox::VideoEncoder).Items.isEmpty();
    const bool hasAudio = !Box(TParamBox::AudioEncoder).Items.isEmpty();
    setGroupEnabled(kVideoGroup, hasVideo);
    setGroupEnabled(kAudioGroup, hasAudio);
}

void TParameterBoxes::LoadProfile()
{
    const IniFile settings(settingsFile_);
    const QString section = Section();

    fillListsFromCatalogue();

    // A missing paraZoom counts as "full". Only an explicit "null" or empty value disables the
    // zoom box, and in that case its items are left untouched.
    const QString zoom = settings.ReadString(section, QStringLiteral("paraZoom"), QStringLiteral("full"));
    if (zoom != QLatin1String("null") && !zoom.isEmpty()) {
        box(TParamBox::Zoom).Items = ZoomItems();
        selectByIndex(TParamBox::Zoom, ZoomIndexForValue(zoom));
    } else {
        box(TParamBox::Zoom).Enabled = false;
        changed(TParamBox::Zoom);
    }

    const struct {
        TParamBox box;
        const char* key;
        const char* fallback;
    } typed[] = {{TParamBox::VideoSize, "paraVideoSize", "320x240"},
                 {TParamBox::VideoBitRate, "paraVideoBitRate", "768"},
                 {TParamBox::SampleRate, "paraSampleRate", "44100"},
                 {TParamBox::AudioBitRate, "paraAudioBitRate", "96"}};
    for (const auto& t : typed) {
        // Typed boxes are restored by text, so a free value with no matching item comes back as
        // typed. The fallbacks apply when the settings lack the key.
        selectByText(t.box, settings.ReadString(section, QLatin1String(t.key), QLatin1String(t.fallback)));
        box(t.box).DropDownCount = int(Box(t.box).Items.size());
    }
    const struct {
        TParamBox box;
        const char* key;
    } indexed[] = {{TParamBox::FrameRate, "iFrameRate"},
                   {TParamBox::VideoEncoder, "iVideoEncoder"},
                   {TParamBox::Channel, "iChannel"},
                   {TParamBox::Volume, "iVolume"},
                   {TParamBox::AudioEncoder, "iAudioEncoder"}};
    for (const auto& t : indexed) {
        // Listed boxes are restored by their stored index, 0 when the key is missing. An index
        // beyond the list clears the box.
        selectByIndex(t.box, settings.ReadInteger(section, QLatin1String(t.key), 0));
        box(t.box).DropDownCount = int(Box(t.box).Items.size());
    }
    box(TParamBox::Zoom).DropDownCount = int(Box(TParamBox::Zoom).Items.size());

    // This runs last, so an empty encoder list disables its group whatever selections were just
    // made.
    enableGroupsByEncoders();
}

void TParameterBoxes::LoadProfileWithDefaults()
{
    LoadProfile();
    // Once the section exists in the settings file, the stored choices win. Otherwise the
    // catalogue defaults are selected and written, then loaded again so that the boxes show what
    // was stored.
    if (IniFile(settingsFile_).SectionExists(Section()))
        return;
    applyDefaults(1); // "Letter Box": a never-edited profile must not stretch the picture
    LoadProfile();
}

void TParameterBoxes::applyDefaults(int zoomIndex)
{
    // Only the four typed-value lists are refilled, which clears any typed text. The other lists
    // stay as LoadProfile filled them.
    fillFromCatalogue(TParamBox::VideoSize, QStringLiteral("VideoSize"), false);
    fillFromCatalogue(TParamBox::VideoBitRate, QStringLiteral("VideoBitRate"), false);
    fillFromCatalogue(TParamBox::AudioBitRate, QStringLiteral("AudioBitRate"), true);
    fillFromCatalogue(TParamBox::SampleRate, QStringLiteral("SampleRate"), true);
    selectCatalogueDefaults(zoomIndex);

    // Each handler writes its box to the settings file. VideoEncoderChange always writes
    // iVideoEncoder, so after this the section exists and the second LoadProfile reads these
    // values.
    VideoEncoderChange();
    VideoSizeExit();
    FrameRateChange();
    VideoBitRateChange();
    ZoomChange();
    AudioEncoderChange();
    AudioBitRateChange();
    SampleRateChange();
    ChannelChange();
    VolumeChange();
}

void TParameterBoxes::selectCatalogueDefaults(int zoomIndex)
{
    const IniFile catalogue(formatFile_);
    const QString section = Section();
    const struct {
        TParamBox box;
        const char* key;
    } defaults[] = {{TParamBox::VideoSize, "iVideoSize"},       {TParamBox::VideoBitRate, "iVideoBitRate"},
                    {TParamBox::FrameRate, "iFrameRate"},       {TParamBox::VideoEncoder, "iVideoEncoder"},
                    {TParamBox::AudioBitRate, "iAudioBitRate"}, {TParamBox::SampleRate, "iSampleRate"},
                    {TParamBox::Channel, "iChannel"},           {TParamBox::Volume, "iVolume"},
                    {TParamBox::AudioEncoder, "iAudioEncoder"}};
    for (const auto& d : defaults)
        selectByIndex(d.box, catalogue.ReadInteger(section, QLatin1String(d.key), 0));
    selectByIndex(TParamBox::Zoom, zoomIndex);
}

void TParameterBoxes::VideoEncoderChange()
{
    IniFile settings(settingsFile_);
    // The index is stored even when the encoder text maps to no value; paraVideoEncoder then keeps
    // its previous content.
    settings.WriteInteger(Section(), QStringLiteral("iVideoEncoder"), Box(TParamBox::VideoEncoder).ItemIndex);
    storeVideoEncoderValue(settings);
}

void TParameterBoxes::storeVideoEncoderValue(IniFile& settings)
{
    const QString section = Section();
    const TParamBoxState& s = Box(TParamBox::VideoEncoder);
    if (const auto value = VideoEncoderValue(s.Text))
        settings.WriteString(section, QStringLiteral("paraVideoEncoder"), *value);
    // The H.264 extras are copied only when the display text names an H.264 encoder. Other
    // encoders leave any extras copied earlier in place.
    if (!IsH264EncoderDisplay(s.Text))
        return;

    // The H.264 extras of the profile; a malformed number ends the copy with a
    // conversion error, and what was copied before it stays.
    const IniFile catalogue(formatFile_);
    const QString bitExact = catalogue.ReadString(section, QStringLiteral("paraBitExact"), QString());
    // The comparison ignores case, but the catalogue text is stored as written, e.g. "True".
    if (bitExact.toLower() == QLatin1String("true"))
        settings.WriteString(section, QStringLiteral("paraBitExact"), bitExact);
    for (const char* key : {"paraMaxBitrate", "paraBufferSize", "paraLevel", "paraQscale", "paraGop"}) {
        const QString v = catalogue.ReadString(section, QLatin1String(key), QString());
        // Zero, negative or empty values are not copied. paraCoder below differs in that it also
        // accepts 0.
        if (!v.isEmpty() && StrToInt(v) > 0)
            settings.WriteString(section, QLatin1String(key), v);
    }
    const QString coder = catalogue.ReadString(section, QStringLiteral("paraCoder"), QString());
    if (!coder.isEmpty() && StrToInt(coder) >= 0)
        settings.WriteString(section, QStringLiteral("paraCoder"), coder);
}

void TParameterBoxes::rejectTo2ndItem(TParamBox b)
{
    // Rejection falls back to the second item, not the first. A list of one item or none leaves
    // the rejected text in the box.
    if (Box(b).Items.size() > 1)
        selectByIndex(b, 1);
}

bool TParameterBoxes::CheckTypedNumber(TParamBox b)
{
    const TTypedNumberRule& rule = typedNumberRule(b);
    // A disabled box (a profile without that kind of stream) holds nothing to check.
    if (!Box(b).Enabled)
        return true;
    const QString text = Box(b).Text;
    // Example: "96.5" is accepted for AudioBitRate through IsFloat, but the same text fails for
    // VideoBitRate, whose rule has AllowDecimal false.
    const bool accepted =
        IsInteger(text) || text == QLatin1String("as source") || (rule.AllowDecimal && IsFloat(text));
    if (!accepted) {
        ShowMessage(QLatin1String(rule.Message));
        rejectTo2ndItem(b);
    }
    return accepted;
}

void TParameterBoxes::storeTypedNumber(TParamBox b)
{
    // A rejected value writes nothing. The box has already been reset to its second item, and that
    // item is not stored here.
    if (!Box(b).Enabled || !CheckTypedNumber(b))
        return;
    const TTypedNumberRule& rule = typedNumberRule(b);
    IniFile settings(settingsFile_);
    // Both keys are written; the index is -1 when the text matches no item.
    settings.WriteInteger(Section(), QLatin1String(rule.IndexKey), Box(b).ItemIndex);
    settings.WriteString(Section(), QLatin1String(rule.ValueKey), Box(b).Text);
}

void TParameterBoxes::VideoBitRateChange()
{
    storeTypedNumber(TParamBox::VideoBitRate);
}

void TParameterBoxes::SampleRateChange()
{
    storeTypedNumber(TParamBox::SampleRate);
}

void TParameterBoxes::AudioBitRateChange()
{
    storeTypedNumber(TParamBox::AudioBitRate);
}

void TParameterBoxes::FrameRateChange()
{
    IniFile settings(settingsFile_);
    const TParamBoxState& s = Box(TParamBox::FrameRate);
    settings.WriteInteger(Section(), QStringLiteral("iFrameRate"), s.ItemIndex);
    // The frame rate is stored with no check, unlike the typed-number boxes.
    settings.WriteString(Section(), QStringLiteral("paraFrameRate"), s.Text);
}

void TParameterBoxes::ZoomChange()
{
    IniFile settings(settingsFile_);
    storeZoomValue(settings);
}

void TParameterBoxes::storeZoomValue(IniFile& settings)
{
    // An index with no zoom value, such as -1, writes nothing and keeps the stored value.
    if (const auto value = ZoomValueForIndex(Box(TParamBox::Zoom).ItemIndex))
        settings.WriteString(Section(), QStringLiteral("paraZoom"), *value);
}

void TParameterBoxes::AudioEncoderChange()
{
    IniFile settings(settingsFile_);
    settings.WriteInteger(Section(), QStringLiteral("iAudioEncoder"), Box(TParamBox::AudioEncoder).ItemIndex);
    storeAudioEncoderValue(settings);
}

void TParameterBoxes::storeAudioEncoderValue(IniFile& settings)
{
    if (const auto value = AudioEncoderValue(Box(TParamBox::AudioEncoder).Text))
        settings.WriteString(Section(), QStringLiteral("paraAudioEncoder"), *value);
}

void TParameterBoxes::ChannelChange()
{
    IniFile settings(settingsFile_);
    settings.WriteInteger(Section(), QStringLiteral("iChannel"), Box(TParamBox::Channel).ItemIndex);
    storeChannelValue(settings);
}

void TParameterBoxes::storeChannelValue(IniFile& settings)
{
    if (const auto value = ChannelValue(Box(TParamBox::Channel).Text))
        settings.WriteString(Section(), QStringLiteral("paraChannel"), *value);
}

void TParameterBoxes::VolumeChange()
{
    IniFile settings(settingsFile_);
    settings.WriteInteger(Section(), QStringLiteral("iVolume"), Box(TParamBox::Volume).ItemIndex);
    storeVolumeValue(settings);
}

void TParameterBoxes::storeVolumeValue(IniFile& settings)
{
    const TParamBoxState& s = Box(TParamBox::Volume);
    // No item at all (a profile without a volume list) has no percentage to convert.
    if (s.ItemIndex < 0 && s.Text.isEmpty())
        return;
    if (const auto value = VolumeValue(s.Text))
        settings.WriteString(Section(), QStringLiteral("paraVolume"), *value);
}

void TParameterBoxes::VideoSizeSelect()
{
    IniFile settings(settingsFile_);
    const TParamBoxState& s = Box(TParamBox::VideoSize);
    // The selection is stored as it is, without CheckVideoSize; typed sizes are stored through
    // VideoSizeExit.
    settings.WriteInteger(Section(), QStringLiteral("iVideoSize"), s.ItemIndex);
    settings.WriteString(Section(), QStringLiteral("paraVideoSize"), s.Text);
}

bool TParameterBoxes::VideoSizeExit()
{
    // The stored index is that of the text as it was left, before any correction.
    const int index = indexOfText(TParamBox::VideoSize, Box(TParamBox::VideoSize).Text);
    switch (CheckVideoSize()) {
    // A disabled box or an "as source" size counts as accepted, but nothing is written.
    case TSizeCheck::NotChecked:
        return true;
    case TSizeCheck::Rejected:
        return false;
    case TSizeCheck::Accepted:
    case TSizeCheck::Corrected:
        break;
    }
    IniFile settings(settingsFile_);
    // Example: "321x240" is corrected to "320x240", but the index comes from the uncorrected text,
    // -1, and is written as 0.
    settings.WriteInteger(Section(), QStringLiteral("iVideoSize"), index < 0 ? 0 : index);
    settings.WriteString(Section(), QStringLiteral("paraVideoSize"), Box(TParamBox::VideoSize).Text);
    return true;
}

TSizeCheck TParameterBoxes::CheckVideoSize()
{
    if (!Box(TParamBox::VideoSize).Enabled)
        return TSizeCheck::NotChecked;
    const QString text = Box(TParamBox::VideoSize).Text;
    // "as source" is matched anywhere in the text and in any case.
    if (text.toLower().contains(QLatin1String("as source")))
        return TSizeCheck::NotChecked;

    auto reject = [this] {
        ShowMessage(QStringLiteral("Frame Size is not a valid value!"));
        rejectTo2ndItem(TParamBox::VideoSize);
        return TSizeCheck::Rejected;
    };
    // The last 'x' splits the text, so "12x34x56" tries "12x34" as the width; TryStrToInt fails on
    // it and the size is rejected.
    const qsizetype x = text.lastIndexOf(QLatin1Char('x'));
    if (x < 0)
        return reject();
    int width = 0, height = 0;
    if (!TryStrToInt(text.left(x), width) || !TryStrToInt(text.mid(x + 1), height))
        return reject();
    // A negative size can only be pasted in; no encoder takes it.
    if (width < 0 || height < 0)
        return reject();

    if (width % 2 == 0 && height % 2 == 0 && width != 0 && height != 0)
        return TSizeCheck::Accepted;
    // Odd sizes round down to even, and 0 becomes 2. "321x0" becomes "320x2", and "1x241" becomes
    // "2x240" because 1/2*2 is 0.
    const int w = width / 2 * 2 == 0 ? 2 : width / 2 * 2;
    const int h = height / 2 * 2 == 0 ? 2 : height / 2 * 2;
    const QString corrected = QStringLiteral("%1x%2").arg(w).arg(h);
    Dialogs().MessageBox(QStringLiteral("Frame Size must be a multiple of 2.\nThe correct value:") +
                             corrected,
                         QStringLiteral("Input Error!"), TMsgIcon::None, TMsgButtons::Ok);
    SetText(TParamBox::VideoSize, corrected);
    return TSizeCheck::Corrected;
}

bool TParameterBoxes::NumericKeyPress(TParamBox, QChar key)
{
    // Backspace passes so the user can delete. Any other non-digit, including '.', '-' and 'x', is
    // refused with a message and a beep.
    if (isAsciiDigit(key) || key == kBackspace)
        return true;
    ShowMessage(QStringLiteral("Please enter numerical."));
    Dialogs().Beep();
    return false;
}

bool TParameterBoxes::VideoSizeKeyPress(QChar key)
{
    const QString& text = Box(TParamBox::VideoSize).Text;
    // An empty box accepts any first key, so the text can start with a non-digit. After that only
    // digits, backspace and a single lowercase 'x' are allowed.
    if (text.isEmpty() || key == kBackspace || isAsciiDigit(key))
        return true;
    if (key == QLatin1Char('x') && !text.contains(QLatin1Char('x')))
        return true;
    Dialogs().Beep();
    return false;
}
