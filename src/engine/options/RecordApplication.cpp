// Turning the option records into option calls, in the order that decides
// what overrides what: codec defaults, then presets, then the extra options,
// then the typed fields; additional streams once the output is open.

#include "engine/component/TCustomFFmpeg.h"

namespace {

// Decimal text for the typed numeric fields, which are passed to the generic options as strings.
QString NumberText(int value)
{
    return QString::number(value);
}

} // namespace

// Applies the extra-options text line by line through SetOption, in line order, so a later line
// for the same key is applied after an earlier one. The new-stream, preset and filter keys are
// skipped here; AddRecordStreams handles the new-stream keys once the output is open. Codec keys
// pass only when allowCodecKeys is set, as it is for inputs. Outputs pass false, since their
// codecs are set from the defaults list just before.
void TCustomFFmpeg::ApplyExtOptions(const QString& text, bool allowCodecKeys)
{
    static const QStringList skipped = {"newvideo", "newaudio", "newsubtitle", "apre",
                                        "vpre",     "spre",     "vfilters",    "vf"};
    static const QStringList codecKeys = {"acodec", "vcodec", "scodec", "s"};
    for (const auto& [key, value] : ReadOptionLines(text)) {
        if (skipped.contains(key))
            continue;
        if (codecKeys.contains(key) && !allowCodecKeys)
            continue;
        SetOption(key, value);
    }
}

// The record is stored under the index this input will get, which is the current input count. A
// file name in the record is kept, and the argument only fills an empty one. The extra options run
// before the typed format, start time and program id, so where both touch one setting the typed
// field is applied last.
void TCustomFFmpeg::ApplyInputOptions(TInputOptions& options, const QString& fileName)
{
    if (options.FileName.isEmpty())
        options.FileName = fileName;
    StoreInputOptions(Files.InputCount(), options);
    ApplyExtOptions(options.ExtOptions, true);
    SetFormat(options.FileFormat);
    SetStartTime(options.StartTime);
    SetProgramID(options.ProgramID);
}

bool TCustomFFmpeg::ApplyOutputOptions(TOutputOptions& options, const QString& fileName,
                                       const THookCallback& hook)
{
    // 1. the record's own copy
    if (options.FileName.isEmpty())
        options.FileName = fileName;
    // Stored under the next output index, after the name fill-in, so the stored copy carries the
    // file name.
    StoreOutputOptions(Files.OutputCount(), options);

    // 2. the defaults list
    const TOutputDefaults defaults(options);

    // 3. target preset
    static const char* const targetTypes[] = {"vcd", "svcd", "dvd"};
    // TargetType 1 to 3 selects vcd, svcd or dvd at index TargetType - 1; any other value applies
    // no target. TargetNorm 1 is pal, 2 is ntsc, and anything else is auto. The fallback norm for
    // auto is pal only for 1 and ntsc otherwise. For example, TargetType 3 with TargetNorm 0 calls
    // ApplyTarget("dvd", "auto", ...). The target goes first, so the codecs, presets and typed
    // fields below are applied after it.
    if (options.TargetType >= 1 && options.TargetType <= 3)
        ApplyTarget(QLatin1String(targetTypes[options.TargetType - 1]),
                    options.TargetNorm == 1   ? QStringLiteral("pal")
                    : options.TargetNorm == 2 ? QStringLiteral("ntsc")
                                              : QStringLiteral("auto"),
                    options.TargetDefaultNorm == 1 ? QStringLiteral("pal") : QStringLiteral("ntsc"));

    // 4. codecs, 5. presets, 6. extra options
    SetAudioCodec(defaults.Value(QStringLiteral("def_acodec")));
    SetVideoCodec(defaults.Value(QStringLiteral("def_vcodec")));
    SetSubtitleCodec(defaults.Value(QStringLiteral("def_scodec")));
    ApplyPreset('a', defaults.Value(QStringLiteral("def_apre")));
    ApplyPreset('v', defaults.Value(QStringLiteral("def_vpre")));
    ApplyPreset('s', defaults.Value(QStringLiteral("def_spre")));
    ApplyExtOptions(options.ExtOptions, false);

    // 7. the typed fields, in this order
    SetFormat(options.FileFormat);
    // Only positive values are applied; zero leaves whatever the target or the extra options set.
    if (options.PacketSize > 0)
        SetGenericOption(QStringLiteral("packetsize"), NumberText(options.PacketSize));
    if (options.MuxRate > 0)
        SetGenericOption(QStringLiteral("muxrate"), NumberText(options.MuxRate));
    SetMuxDelay(options.MuxDelay);
    SetMuxPreload(options.MuxPreload);
    // The disable flags are only ever set here, never cleared, so a false field keeps a disable
    // set by an earlier step.
    if (options.DisableAudio)
        FOpts.AudioDisable = true;
    SetAudioVolume(options.AudioVolume);
    SetAudioChannels(options.AudioChannels);
    SetAudioSampleRate(options.AudioSampleRate);
    if (options.AudioBitrate > 0)
        SetGenericOption(QStringLiteral("ab"), NumberText(options.AudioBitrate));
    if (options.AudioBitrateTolerance > 0)
        SetGenericOption(QStringLiteral("abt"), NumberText(options.AudioBitrateTolerance));
    // Assigned unconditionally, so an empty field in the record leaves the audio language empty.
    FOpts.AudioLanguage = options.AudioLanguage;
    SetAudioSync(options.AudioSync);
    SetAudioTag(options.AudioTag);
    if (options.DisableVideo)
        FOpts.VideoDisable = true;
    SetFrameRate(options.FrameRate);
    SetAspectRatio(options.AspectRatio);
    // The crops come before step 8 because each accepted band is subtracted from the current frame
    // size, which still holds the input's size here.
    SetCropTop(options.CropTop);
    SetCropBottom(options.CropBottom);
    SetCropLeft(options.CropLeft);
    SetCropRight(options.CropRight);
    // Applied in table order, each only when positive. For example, GopSize 0 after a dvd target
    // keeps that target's "g" of 15 or 18.
    const std::pair<const char*, int> videoRates[] = {
        {"g", options.GopSize},
        {"vb", options.VideoBitrate},
        {"maxrate", options.VideoMaxRate},
        {"minrate", options.VideoMinRate},
        {"bt", options.VideoBitrateTolerance},
        {"bufsize", options.VideoBufSize},
    };
    for (const auto& [name, value] : videoRates)
        if (value > 0)
            SetGenericOption(QLatin1String(name), NumberText(value));
    SetVideoSync(options.VideoSync);
    SetVideoTag(options.VideoTag);
    FOpts.VideoLanguage = options.VideoLanguage;
    if (options.DisableSubtitle)
        FOpts.SubtitleDisable = true;
    FOpts.SubtitleLanguage = options.SubtitleLanguage;
    FOpts.InputSync = options.InputSync;
    if (options.CopyTimestamps)
        FOpts.CopyTs = true;
    SetStartTime(options.StartTime);
    SetRecordingTime(options.RecordingTime);

    const TStreamInfo& info = options.Info;
    // A timestamp of 0 or more is used as the creation time, and a negative one means none. Year
    // and track count only when positive. The text tags count only when non-empty and are added in
    // table order.
    if (info.Timestamp >= 0)
        SetRecordTimestamp(CreationTimeFromTimestamp(info.Timestamp));
    if (info.Year > 0)
        AddMetadata(QStringLiteral("year"), NumberText(info.Year));
    if (info.Track > 0)
        AddMetadata(QStringLiteral("track"), NumberText(info.Track));
    const std::pair<const char*, const QString*> texts[] = {
        {"title", &info.Title},     {"author", &info.Author}, {"copyright", &info.Copyright},
        {"comment", &info.Comment}, {"album", &info.Album},   {"genre", &info.Genre},
    };
    for (const auto& [key, value] : texts)
        if (!value->isEmpty())
            AddMetadata(QLatin1String(key), *value);

    // 8. size and filters after the crops (which work on the input's size)
    SetFrameSize(defaults.Value(QStringLiteral("def_s")));
    // SetFrameSize and SetVideoFilters ignore an empty default, so an earlier size or filter chain
    // stays in place.
    SetVideoFilters(defaults.Value(QStringLiteral("def_vf")));

    // 9. the frame hook
    if (options.CustomHook)
        HookCallback = hook;

    // 10.
    return options.JoinInputs;
}

// For each newaudio, newvideo or newsubtitle line of the extra text, in line order, this first
// sets that stream kind's codec and preset from the defaults list. Video also gets its size and
// filters. Only then is the new-stream key itself set. All other keys were applied by
// ApplyExtOptions and are skipped.
void TCustomFFmpeg::AddRecordStreams(const TOutputOptions& options)
{
    TOutputDefaults defaults(options);
    // Sets the option of that key to what the defaults list's Take returns for it.
    const auto take = [&](const char* key) {
        SetOption(QLatin1String(key), defaults.Take(QLatin1String(key)));
    };
    for (const auto& [key, value] : ReadOptionLines(options.ExtOptions)) {
        if (key == QLatin1String("newaudio")) {
            take("acodec");
            take("apre");
        } else if (key == QLatin1String("newvideo")) {
            take("vcodec");
            take("vpre");
            take("s");
            take("vf");
        } else if (key == QLatin1String("newsubtitle")) {
            take("scodec");
            take("spre");
        } else {
            continue;
        }
        // Reached only for the three new-stream keys, and always after the settings taken for that
        // stream.
        SetOption(key, value);
    }
}
