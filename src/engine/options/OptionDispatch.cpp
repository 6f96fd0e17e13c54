/*
 * Dispatches options given by name, as on a command line. SetOption builds, on first call, a
 * static table of entries, each listing the aliases that share one handler, and turns it into a
 * hash from name to handler. Handlers either log that the option is ignored, parse the value and
 * write a field of the FOpts option state, or call a TCustomFFmpeg setter such as the format,
 * codec, tag, bit-rate or bit-stream-filter ones. A name not in the table goes to
 * SetGenericOption. AddStream adds a stream of a given kind to the most recently added output, so
 * an output must exist before "newvideo", "newaudio" or "newsubtitle".
 */
#include "engine/options/OptionValues.h"
#include "engine/component/TCustomFFmpeg.h"
#include "media/FFLogger.h"
#include "media/FFmpegException.h"
#include "platform/NumberText.h"

#include <QCoreApplication>
#include <QHash>
#include <QTime>

#include <vector>

namespace {

using TOptionHandler = void (*)(TCustomFFmpeg& task, TOptionState& o, const QString& name,
                                const QString& value);

// One row of the dispatch table: every name listed in Names runs the same Handler.
struct TOptionEntry
{
    // Plain C strings, converted to QLatin1String only when the hash is built.
    std::vector<const char*> Names;
    TOptionHandler Handler;
};

// Logs at info level that the option is accepted but has no effect; used for informational
// commands and options such as "i" and "y".
void LogDoNothing(TCustomFFmpeg& task, const QString& name)
{
    DefaultLogger()->Log(&task, llInfo, QStringLiteral("Do nothing: option - ") + name);
}

} // namespace

// Each handler gets this object, FOpts as the state to write, the option name and its raw value,
// and exceptions thrown by handlers or value parsers reach the caller. Aliases can matter to the
// handler: "b" and "vb" go to SetBitRate, which reads video settings back, "ab" reads audio, and
// the preset names pick their kind by their first letter.
void TCustomFFmpeg::SetOption(const QString& name, const QString& value)
{
    // The dispatch table, in the order the names are compared; the first
    // entry that names an option handles it.
    // clang-format off
    static const std::vector<TOptionEntry> entries = {
        {{"L", "h", "version", "formats", "codecs", "bsfs", "protocols", "filters"},
         [](TCustomFFmpeg& t, TOptionState&, const QString& n, const QString&) { LogDoNothing(t, n); }},
        {{"loglevel"}, [](TCustomFFmpeg&, TOptionState&, const QString&, const QString& v) { DefaultLogger()->SetLogLevelName(v); }},
        {{"f"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetFormat(v); }},
        {{"i", "y"}, [](TCustomFFmpeg& t, TOptionState&, const QString& n, const QString&) { LogDoNothing(t, n); }},
        {{"map"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.AddStreamMap(v); }},
        {{"map_meta_data"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.AddMetadataMap(v); }},
        {{"t"}, [](TCustomFFmpeg& t, TOptionState&, const QString& n, const QString& v) { t.SetRecordingTime(TimeValue(n, v, true)); }},
        {{"fs"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.LimitFileSize = Int64Value(v); }},
        {{"ss"}, [](TCustomFFmpeg&, TOptionState& o, const QString& n, const QString& v) { o.StartTime = TimeValue(n, v, true); }},
        {{"itsoffset"}, [](TCustomFFmpeg&, TOptionState& o, const QString& n, const QString& v) { o.InputTsOffset = TimeValue(n, v, true); }},
        {{"itsscale"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetInputTsScale(v); }},
        {{"timestamp"}, [](TCustomFFmpeg& t, TOptionState&, const QString& n, const QString& v) {
             // The parsed time is divided by one million and rounded to whole seconds since 1970,
             // so 1500000 gives 2.
             t.SetRecordTimestamp(qRound64(static_cast<double>(TimeValue(n, v, false)) / 1000000.0)); }},
        {{"metadata"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) {
             // Only the first "=" splits: "title=a=b" stores key "title" with value "a=b", and
             // "=x" is accepted with an empty key.
             const qsizetype equals = v.indexOf(QLatin1Char('='));
             // A value without "=" is rejected rather than stored with an empty value.
             if (equals < 0)
                 throw FFmpegException("Missing =");
             t.AddMetadata(v.left(equals), v.mid(equals + 1)); }},
        {{"dframes"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.MaxFrames[flData] = IntegerValue(v); }},
        {{"benchmark"}, [](TCustomFFmpeg& t, TOptionState&, const QString& n, const QString&) { LogDoNothing(t, n); }},
        {{"timelimit"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString&) {
             // Only warns; the value is not parsed or stored.
             DefaultLogger()->Log(&t, llWarning, QStringLiteral("Warning: -timelimit not implemented on Windows")); }},
        {{"dump"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.DoPktDump = FlagValue(v); }},
        {{"hex"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.DoHexDump = FlagValue(v); }},
        {{"re"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.RateEmu = FlagValue(v); }},
        {{"loop_input"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.LoopInput = FlagValue(v); }},
        {{"loop_output"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.LoopOutput = IntegerValue(v); }},
        {{"v"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetVerbose(IntegerValue(v)); }},
        {{"target"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetTargetOption(v); }},
        {{"threads"}, [](TCustomFFmpeg&, TOptionState&, const QString& n, const QString&) {
             // Codecs use one thread per core; there is nothing to choose.
             throw FFmpegException(QStringLiteral("TODO: option - ") + n); }},
        {{"vsync"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.VideoSyncMethod = IntegerValue(v); }},
        {{"async"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.AudioSyncMethod = IntegerValue(v); }},
        {{"adrift_threshold"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.AudioDriftThreshold = FloatValue(v); }},
        {{"vglobal"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.VideoGlobalHeader = IntegerValue(v); }},
        {{"copyts"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString&) { o.CopyTs = true; }},
        {{"shortest"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.OptShortest = FlagValue(v); }},
        {{"dts_delta_threshold"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.DtsDeltaThreshold = FloatValue(v); }},
        {{"programid"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.ProgramId = IntegerValue(v); }},
        {{"xerror"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString&) { o.ExitOnError = true; }},
        {{"copyinkf"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.CopyInitialNonKeyframes = IntegerValue(v); }},
        {{"b", "vb"}, [](TCustomFFmpeg& t, TOptionState&, const QString& n, const QString& v) { t.SetBitRate(n, v); }},
        {{"vframes"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.MaxFrames[flVideo] = IntegerValue(v); }},
        {{"r"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetFrameRate(v); }},
        {{"s"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetFrameSize(v); }},
        {{"aspect"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetAspectRatio(v); }},
        {{"pix_fmt"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetPixelFormat(v); }},
        {{"croptop"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetCropTop(IntegerValue(v)); }},
        {{"cropbottom"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetCropBottom(IntegerValue(v)); }},
        {{"cropleft"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetCropLeft(IntegerValue(v)); }},
        {{"cropright"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetCropRight(IntegerValue(v)); }},
        {{"padtop", "padbottom", "padleft", "padright", "padcolor"},
         [](TCustomFFmpeg&, TOptionState&, const QString&, const QString&) { throw FFmpegException("Please use vfilters=pad"); }},
        {{"intra"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.IntraOnly = FlagValue(v); }},
        {{"vn"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.VideoDisable = FlagValue(v); }},
        {{"vdt"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.VideoDiscard = IntegerValue(v); }},
        {{"qscale"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) {
             // The value is parsed first, so an unparsable value fails inside FloatValue before
             // the range check.
             const float q = FloatValue(v);
             // The condition is negated so that a NaN, for which both comparisons are false, is
             // rejected too; the accepted range is above 0 up to 255 inclusive.
             if (!(q > 0.0f && q <= 255.0f))
                 throw FFmpegException("qscale must be > 0.0 and <= 255");
             // VideoQScale is written only after the range check, so a rejected value keeps the
             // earlier one.
             o.VideoQScale = q; }},
        {{"rc_override"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.RcOverride = v; }},
        {{"vcodec"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetVideoCodec(v); }},
        {{"me_threshold"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.MeThreshold = IntegerValue(v); }},
        {{"sameq"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.SameQuant = FlagValue(v); }},
        {{"pass"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) {
             int pass = 0;
             // A value that does not parse as an integer and any number other than 1 or 2 both
             // raise the same exception.
             if (!TryStrToInt(v, pass) || (pass != 1 && pass != 2))
                 throw FFmpegException("pass number can be only 1 or 2");
             o.DoPass = pass; }},
        {{"passlogfile"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.PassLogFileName = v; }},
        {{"deinterlace"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.DoDeinterlace = FlagValue(v); }},
        {{"psnr"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.DoPsnr = FlagValue(v); }},
        {{"vstats"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString&) {
             // The value is ignored; the file goes in the application directory and is named by
             // the current time, so 14:05:09 gives "vstats_140509.log".
             o.VstatsFileName = QStringLiteral("%1vstats_%2.log")
                                    .arg(QCoreApplication::applicationDirPath() + QLatin1Char('/'),
                                         QTime::currentTime().toString(QStringLiteral("hhmmss"))); }},
        {{"vstats_file"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.VstatsFileName = v; }},
        {{"vhook"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.AddVideoHook(v); }},
        {{"vfilters", "vf"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetVideoFilters(v); }},
        {{"intra_matrix"}, [](TCustomFFmpeg& t, TOptionState& o, const QString&, const QString& v) { t.SetQuantMatrix(o.IntraMatrix, v); }},
        {{"inter_matrix"}, [](TCustomFFmpeg& t, TOptionState& o, const QString&, const QString& v) { t.SetQuantMatrix(o.InterMatrix, v); }},
        {{"top"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.TopFieldFirst = IntegerValue(v); }},
        {{"dc"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.IntraDcPrecision = IntegerValue(v); }},
        {{"vtag"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetVideoTag(v); }},
        {{"newvideo"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString&) { t.AddStream('v'); }},
        {{"vlang"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.VideoLanguage = v; }},
        {{"qphist"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.QpHist = FlagValue(v); }},
        {{"force_fps"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.ForceFps = FlagValue(v); }},
        {{"streamid"}, [](TCustomFFmpeg& t, TOptionState&, const QString& n, const QString& v) { t.SetStreamId(n, v); }},
        {{"ab"}, [](TCustomFFmpeg& t, TOptionState&, const QString& n, const QString& v) { t.SetBitRate(n, v); }},
        {{"aframes"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.MaxFrames[flAudio] = IntegerValue(v); }},
        {{"aq"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.AudioQScale = FloatValue(v); }},
        {{"ar"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetAudioSampleRate(IntegerValue(v)); }},
        {{"ac"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetAudioChannels(IntegerValue(v)); }},
        {{"an"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.AudioDisable = FlagValue(v); }},
        {{"acodec"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetAudioCodec(v); }},
        {{"atag"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetAudioTag(v); }},
        {{"vol"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.AudioVolume = IntegerValue(v); }},
        {{"newaudio"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString&) { t.AddStream('a'); }},
        {{"alang"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.AudioLanguage = v; }},
        {{"sample_fmt"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetSampleFormat(v); }},
        {{"sn"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.SubtitleDisable = FlagValue(v); }},
        {{"scodec"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetSubtitleCodec(v); }},
        {{"newsubtitle"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString&) { t.AddStream('s'); }},
        {{"slang"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.SubtitleLanguage = v; }},
        {{"stag"}, [](TCustomFFmpeg& t, TOptionState&, const QString&, const QString& v) { t.SetSubtitleTag(v); }},
        {{"vc"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.VideoChannel = IntegerValue(v); }},
        {{"tvstd"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.VideoStandard = v; }},
        {{"isync"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.InputSync = FlagValue(v); }},
        {{"muxdelay"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.MuxMaxDelay = FloatValue(v); }},
        {{"muxpreload"}, [](TCustomFFmpeg&, TOptionState& o, const QString&, const QString& v) { o.MuxPreload = FloatValue(v); }},
        {{"absf"}, [](TCustomFFmpeg& t, TOptionState& o, const QString&, const QString& v) { t.AddBitStreamFilter(o.AudioBsfs, v); }},
        {{"vbsf"}, [](TCustomFFmpeg& t, TOptionState& o, const QString&, const QString& v) { t.AddBitStreamFilter(o.VideoBsfs, v); }},
        {{"sbsf"}, [](TCustomFFmpeg& t, TOptionState& o, const QString&, const QString& v) { t.AddBitStreamFilter(o.SubtitleBsfs, v); }},
        {{"apre", "vpre", "spre", "fpre"}, [](TCustomFFmpeg& t, TOptionState&, const QString& n, const QString& v) {
             // The first letter picks the preset kind passed to ApplyPreset: 'a', 'v', 's' or 'f'.
             t.ApplyPreset(n.at(0).toLatin1(), v); }},
    };
    // clang-format on
    static const QHash<QString, TOptionHandler> handlers = [] {
        // Built once, on first call. A name that appears in more than one entry keeps the handler
        // of its first entry, matching the table's order.
        QHash<QString, TOptionHandler> byName;
        for (const TOptionEntry& entry : entries)
            for (const char* entryName : entry.Names)
                if (!byName.contains(QLatin1String(entryName)))
                    byName.insert(QLatin1String(entryName), entry.Handler);
        return byName;
    }();

    // Lookup is exact and case-sensitive. The bool returned by SetGenericOption is dropped here,
    // so an unknown name is ignored silently.
    if (const auto handler = handlers.constFind(name); handler != handlers.constEnd())
        (*handler)(*this, FOpts, name, value);
    else
        SetGenericOption(name, value);
}

// 'v' creates a video stream, 'a' an audio stream, and any other character a subtitle stream.
void TCustomFFmpeg::AddStream(char kind)
{
    // Stream options need an output to attach to, so a "new..." option before any output throws.
    if (Files.OutputCount() == 0)
        throw FFmpegException("At least one output file must be specified");
    // Always the output added last, so a new stream belongs to the most recent output.
    AVFormatContext* output = Files.Output(Files.OutputCount() - 1);
    if (kind == 'v')
        CreateVideoStream(output);
    else if (kind == 'a')
        CreateAudioStream(output);
    else
        CreateSubtitleStream(output);
}
