// The option records of one task, compared whole: every field of both records
// is checked, so a value set where none belongs fails as well as a missing one.
#include "jobs/MapProfileOptions.h"

#include "app/GlobalObject.h"
#include "app/IniFile.h"
#include "engine/setup/CodecLookup.h"
#include "engine/options/OptionRecords.h"
#include "jobs/MapProfileOptionsCodecs.h"
#include "jobs/TlvFilesRecord.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"
#include "probe/AVProbe.h"
#include "support/RobustnessCorpus.h"
#include "support/TemporaryFolder.h"
#include "support/TestMedia.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <sstream>

namespace {

using TFields = std::vector<std::pair<std::string, std::string>>;

// Quotes the text so an empty string prints as "" and stays distinguishable from other fields in a
// failure message.
std::string Text(const QString& v)
{
    return '"' + v.toStdString() + '"';
}
std::string Text(bool v)
{
    return v ? "true" : "false";
}
// The NoTimestamp sentinel is printed by name, so an unset time reads as such in a failure message
// instead of as a raw number.
std::string Text(qint64 v)
{
    return v == NoTimestamp ? std::string("NoTimestamp") : std::to_string(v);
}
std::string Text(int v)
{
    return std::to_string(v);
}
// Uses default stream formatting with six significant digits, so two doubles that agree to six
// digits print alike and compare equal.
std::string Text(double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

// Stringizing the member expression gives the printed name, so Info.Title is reported as
// "Info.Title". The member's type picks the Text overload.
#define FIELD(record, name) fields.emplace_back(#name, Text(record.name))

// Lists each field in a fixed order. Differences pairs two such lists by position, so both
// overloads must list fields in the same order on every call.
TFields FieldsOf(const TInputOptions& r)
{
    TFields fields;
    FIELD(r, FileName);
    FIELD(r, FileFormat);
    FIELD(r, StartTime);
    FIELD(r, ProgramID);
    FIELD(r, ExtOptions);
    return fields;
}

// A field left out of this list is never compared. Any field added to TOutputOptions has to be
// added here as well, or the whole-record check silently ignores it.
TFields FieldsOf(const TOutputOptions& r)
{
    TFields fields;
    FIELD(r, FileName);
    FIELD(r, FileFormat);
    FIELD(r, PacketSize);
    FIELD(r, MuxRate);
    // These two are converted to double explicitly so that the double overload is chosen whatever
    // type they are stored as.
    fields.emplace_back("MuxDelay", Text(double(r.MuxDelay)));
    fields.emplace_back("MuxPreload", Text(double(r.MuxPreload)));
    FIELD(r, AudioCodec);
    FIELD(r, AudioPreset);
    FIELD(r, DisableAudio);
    FIELD(r, AudioVolume);
    FIELD(r, AudioChannels);
    FIELD(r, AudioSampleRate);
    FIELD(r, AudioBitrate);
    FIELD(r, AudioBitrateTolerance);
    FIELD(r, AudioLanguage);
    FIELD(r, AudioSync);
    FIELD(r, AudioTag);
    FIELD(r, VideoCodec);
    FIELD(r, VideoPreset);
    FIELD(r, DisableVideo);
    FIELD(r, FrameRate);
    FIELD(r, FrameSize);
    FIELD(r, AspectRatio);
    FIELD(r, CropTop);
    FIELD(r, CropBottom);
    FIELD(r, CropLeft);
    FIELD(r, CropRight);
    FIELD(r, GopSize);
    FIELD(r, VideoBitrate);
    FIELD(r, VideoMaxRate);
    FIELD(r, VideoMinRate);
    FIELD(r, VideoBitrateTolerance);
    FIELD(r, VideoBufSize);
    FIELD(r, VideoSync);
    FIELD(r, VideoTag);
    FIELD(r, VideoFilters);
    FIELD(r, VideoLanguage);
    FIELD(r, SubtitleCodec);
    FIELD(r, SubtitlePreset);
    FIELD(r, DisableSubtitle);
    FIELD(r, SubtitleLanguage);
    FIELD(r, InputSync);
    FIELD(r, CopyTimestamps);
    FIELD(r, StartTime);
    FIELD(r, RecordingTime);
    // The nested Info members are read one by one, so a difference in a single tag is reported
    // under its dotted name.
    FIELD(r, Info.Timestamp);
    FIELD(r, Info.Year);
    FIELD(r, Info.Track);
    FIELD(r, Info.Title);
    FIELD(r, Info.Author);
    FIELD(r, Info.Copyright);
    FIELD(r, Info.Comment);
    FIELD(r, Info.Album);
    FIELD(r, Info.Genre);
    FIELD(r, TargetType);
    FIELD(r, TargetNorm);
    FIELD(r, TargetDefaultNorm);
    FIELD(r, CustomHook);
    FIELD(r, JoinInputs);
    FIELD(r, ExtOptions);
    return fields;
}

#undef FIELD

// Lists every field that differs, by name.
template <typename Record> std::string Differences(const Record& actual, const Record& expected)
{
    // Both lists come from the same FieldsOf overload, so they have equal length and index i names
    // the same field in each.
    const TFields a = FieldsOf(actual);
    const TFields e = FieldsOf(expected);
    std::string text;
    // Appends one line per mismatch, naming the field, the actual value and the expected one. An
    // empty result means every field matched.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].second != e[i].second)
            text += "\n  " + a[i].first + ": " + a[i].second + ", expected " + e[i].second;
    return text;
}

template <typename Record>
void ExpectSameRecord(const Record& actual, const Record& expected, const std::string& what)
{
    // The message starts with the label passed in, so a failure shows whether the input or the
    // output record differs, followed by each differing field.
    const std::string differences = Differences(actual, expected);
    EXPECT_TRUE(differences.empty()) << what << differences;
}

using TKeys = std::vector<std::pair<QString, QString>>;

// Code goes to the mapping, and Section ends in the same number. The cases write their profile to
// this section and pass Code.
const int Code = 101;
// Both INI files use this one section name, in the catalogue and in the settings.
const QString Section = "formatInfo101";
const QString SourceName = "/clips/holiday.avi";
const QString Destination = "/out/holiday_(new).mp4";

// A profile whose every value is given, so each case changes only what it is about.
TKeys IpodH264(TKeys changes = {})
{
    // Keys in a map are unique, so a change replaces its default instead of adding a second entry.
    // The returned list comes out in key order.
    std::map<QString, QString> keys = {
        {"paraVideoEncoder", "libx264"}, {"paraVideoSize", "320x240"},    {"paraVideoBitRate", "768"},
        {"paraFrameRate", "29.97"},      {"paraAudioEncoder", "libfaac"}, {"paraChannel", "2"},
        {"paraSampleRate", "44100"},     {"paraAudioBitRate", "128"},     {"paraVolume", "256"},
    };
    // A change with a key not in the defaults is added. A change with an empty value still writes
    // the key with that empty value.
    for (const auto& [key, value] : changes)
        keys[key] = value;
    return TKeys(keys.begin(), keys.end());
}

// What every case of IpodH264 maps to for a 640x480 source in letterbox.
void IpodH264Output(TOutputOptions& o)
{
    // Fields not set here keep the defaults of a freshly built record, which the whole-record
    // comparison also checks.
    o.FileFormat = "ipod";
    o.VideoCodec = "libx264";
    o.VideoPreset = "libx264-ipod";
    // The profile's 768 is in kbit/s. Multiplied by 1000 it becomes 768000.
    o.VideoBitrate = 768000;
    o.FrameRate = "29.97";
    o.FrameSize = "320x240";
    // The aspect ratio is written as the frame size with a colon. A 640x480 source fills 320x240
    // exactly, so no bands are needed.
    o.AspectRatio = "320:240";
    o.CropTop = o.CropBottom = o.CropLeft = o.CropRight = 0;
    // The pad offsets are zero because the scaled 640x480 picture already has the frame's 4:3
    // shape.
    o.VideoFilters = "pad=320:240:0:0";
    o.AudioCodec = "libfaac";
    o.AudioChannels = 2;
    o.AudioSampleRate = 44100;
    o.AudioBitrate = 128000;
}

// One table row: the catalogue format and settings keys to write, the source facts, the change to
// the file row, the expected records and the dialog answers.
struct TMappingCase
{
    const char* Name;
    QString Format; // catalogue "Format"; empty: no key
    TKeys Settings;
    TSourceVideo Source;
    // Runs on a row whose FileName is already set, before the mapping is called.
    std::function<void(TlvFilesRecord&)> Row;
    std::function<void(TOutputOptions&, TInputOptions&)> Expect; // changes from the records as handed in
    std::vector<TMsgResult> Answers = {};                        // one per question expected
};

// Read by the cases as video stream count, width, height and bit rate. For example, "as source"
// copies the 1000000 here.
const TSourceVideo Vga{1, 640, 480, 1000000};
const TSourceVideo Ntsc{1, 720, 480, 2000000};
const TSourceVideo Hd720{1, 1280, 720, 3000000};
const TSourceVideo Qcif{1, 176, 144, 100000};
// A stream count of zero with -1 for the rest describes a source with no video stream.
const TSourceVideo NoVideo{0, -1, -1, -1};

// The mode pointer is captured as given. Every call site passes a string literal, which outlives
// the lambda.
auto Zoom(const char* mode)
{
    return [mode](TlvFilesRecord& row) { row.Zoom = mode; };
}

// The arguments come in the order top, left, bottom, right, which differs from the order the
// record fields are listed in.
auto ZoomAndCrop(const char* mode, int top, int left, int bottom, int right)
{
    return [=](TlvFilesRecord& row) {
        row.Zoom = mode;
        row.CropTop = top;
        row.CropLeft = left;
        row.CropBottom = bottom;
        row.CropRight = right;
    };
}

// Letterbox is the row change used by most cases.
const auto Lbox = Zoom("lbox");

std::vector<TMappingCase> MappingCases()
{
    // Common outcome of the audio-only path: video and subtitles are switched off, and the input
    // record gets the ext option vn=1.
    const auto audioOnlyBase = [](TOutputOptions& o, TInputOptions& i) {
        o.DisableVideo = true;
        o.DisableSubtitle = true;
        i.ExtOptions = "vn=1";
    };
    // Answers to the frame size question, consumed in the order the questions appear.
    const TMsgResult Yes = TMsgResult::Yes, No = TMsgResult::No;
    return {
        // Audio-only path.
        {"audio-only profile with no settings at all: the defaults, volume unchanged",
         "ipod",
         {},
         Vga,
         Lbox,
         [&](TOutputOptions& o, TInputOptions& i) {
             audioOnlyBase(o, i);
             // With no audio settings at all, these are the defaults the audio-only path fills in.
             o.AudioCodec = "libfaac";
             o.AudioChannels = 2;
             o.AudioSampleRate = 44100;
             o.AudioBitrate = 128000;
         }},
        {"audio-only with its own values; fractional kbit/s",
         "mp3",
         {{"paraAudioEncoder", "libmp3lame"},
          {"paraChannel", "1"},
          {"paraSampleRate", "22050"},
          {"paraAudioBitRate", "96.5"},
          {"paraVolume", "512"}},
         Vga,
         Lbox,
         [&](TOutputOptions& o, TInputOptions& i) {
             audioOnlyBase(o, i);
             o.AudioCodec = "libmp3lame";
             o.AudioChannels = 1;
             o.AudioSampleRate = 22050;
             // A fractional kbit/s value is scaled by 1000, so 96.5 becomes 96500.
             o.AudioBitrate = 96500;
             o.AudioVolume = 512;
         }},
        {"audio-only: as source, zero and junk leave the engine's defaults",
         "mp3",
         {{"paraVideoEncoder", "   "},
          {"paraAudioEncoder", "ac3"},
          {"paraChannel", "as source"},
          {"paraSampleRate", "0"},
          {"paraAudioBitRate", "as source"}},
         Vga,
         Lbox,
         [&](TOutputOptions& o, TInputOptions& i) {
             audioOnlyBase(o, i);
             // "As source", zero and unparsable values leave the channel, rate and bit rate fields
             // at the record defaults. Only the codec is set.
             o.AudioCodec = "ac3";
         }},
        {"audio-only: negative channels, junk rate, zero bit rate",
         "mp3",
         {{"paraChannel", "-2"}, {"paraSampleRate", "fast"}, {"paraAudioBitRate", "0"}},
         Vga,
         Lbox,
         [&](TOutputOptions& o, TInputOptions& i) {
             audioOnlyBase(o, i);
             // With no encoder key, the audio codec falls back to libfaac. The negative, junk and
             // zero values all leave their fields unset.
             o.AudioCodec = "libfaac";
         }},

        // Video path: codecs, presets, containers, rates.
        {"iPod H.264 profile, 640x480 source in letterbox", "ipod", IpodH264(), Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) { IpodH264Output(o); }},
        {"video bit rate as source copies the source's", "ipod",
         IpodH264({{"paraVideoBitRate", "as source"}}), Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // "as source" copies the Vga source's 1000000 bit/s.
             o.VideoBitrate = 1000000;
         }},
        {"video bit rate 0 sets none", "ipod", IpodH264({{"paraVideoBitRate", "0"}}), Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // Zero means no bit rate at all, which shows as -1 rather than the source's value.
             o.VideoBitrate = -1;
         }},
        {"video bit rate that is not integer text copies the source's", "ipod",
         IpodH264({{"paraVideoBitRate", "768.5"}}), Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // "768.5" is not integer text, so the source's bit rate is used instead of a
             // truncated 768.
             o.VideoBitrate = 1000000;
         }},
        {"absurd video bit rate is held at the largest value", "ipod",
         IpodH264({{"paraVideoBitRate", "2000000000"}}), Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // 2000000000 kbit/s times 1000 exceeds int, so the value is clamped to the int
             // maximum rather than wrapped.
             o.VideoBitrate = std::numeric_limits<int>::max();
         }},
        {"frame rate as source sets none", "ipod", IpodH264({{"paraFrameRate", "as source"}}),
         Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // Both "as source" and "0" leave the frame rate as an empty string, so no rate is
             // set.
             o.FrameRate = "";
         }},
        {"frame rate 0 sets none", "ipod", IpodH264({{"paraFrameRate", "0"}}), Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FrameRate = "";
         }},
        {"integer frame rate is passed as written", "ipod", IpodH264({{"paraFrameRate", "25"}}), Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FrameRate = "25";
         }},
        {"H.264 preset follows the keyword; mp4 is no forced container", "mp4",
         IpodH264({{"paraVideoEncoder", "libx264"}}), Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // With "mp4" the container field is left empty while the preset follows the keyword,
             // giving libx264-mp4.
             o.FileFormat = "";
             o.VideoPreset = "libx264-mp4";
         }},
        {"PSP keyword: its preset and container as written", "PSP", IpodH264(), Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // The container keeps the catalogue's capitals, "PSP", while the preset name is in
             // lower case.
             o.FileFormat = "PSP";
             o.VideoPreset = "libx264-psp";
         }},
        {"a container name stored as encoder leaves the container's encoder", "flv",
         IpodH264({{"paraVideoEncoder", "flv"}}), Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FileFormat = "flv";
             // An encoder value that names a container sets neither codec nor preset.
             o.VideoCodec = "";
             o.VideoPreset = "";
         }},
        {"encoder names compare with their case", "avi", IpodH264({{"paraVideoEncoder", "MPEG4"}}), Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FileFormat = "avi";
             // "MPEG4" in capitals is not recognised, so codec and preset are left empty.
             o.VideoCodec = "";
             o.VideoPreset = "";
         }},
        {"MPEG-2 brings the DVD target whatever the container", "avi",
         IpodH264({{"paraVideoEncoder", "mpeg2video"}}), Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FileFormat = "avi";
             o.VideoCodec = "mpeg2video";
             o.VideoPreset = "";
             // The MPEG-2 encoder sets the same TargetType that the DVD keywords do, here with an
             // avi container.
             o.TargetType = 3;
         }},

        // Target keywords: their aspect ratio survives only a zoom mode that sets none.
        {"NTSC DVD at its full size is 16:9", "ntsc-dvd",
         IpodH264({{"paraVideoEncoder", "mpeg2video"}, {"paraVideoSize", "720x480"}}), Ntsc, Zoom("none"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FileFormat = "";
             o.VideoCodec = "mpeg2video";
             o.VideoPreset = "";
             o.TargetType = 3;
             o.TargetNorm = 2;
             // With Zoom "none", frame size and filter are left empty. A size equal to the NTSC
             // DVD frame, 720x480, gives 16:9 and TargetNorm 2.
             o.AspectRatio = "16:9";
             o.FrameSize = "";
             o.VideoFilters = "";
         }},
        {"PAL DVD below its full size is 4:3", "PAL-DVD",
         IpodH264({{"paraVideoEncoder", "mpeg2video"}, {"paraVideoSize", "352x576"}}), Ntsc, Zoom("none"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FileFormat = "";
             o.VideoCodec = "mpeg2video";
             o.VideoPreset = "";
             o.TargetType = 3;
             // The keyword's case is ignored here, and 352x576 is below the full PAL DVD size, so
             // the ratio is 4:3 with TargetNorm 1.
             o.TargetNorm = 1;
             o.AspectRatio = "4:3";
             o.FrameSize = "";
             o.VideoFilters = "";
         }},
        {"PAL VCD: vcd target, PAL; the zoom mode replaces the aspect ratio", "pal-vcd",
         IpodH264({{"paraVideoEncoder", "mpeg1video"}, {"paraVideoSize", "352x288"}}), Ntsc, Zoom("full"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FileFormat = "";
             o.VideoCodec = "mpeg1video";
             o.VideoPreset = "";
             o.TargetType = 1;
             o.TargetNorm = 1;
             // Zoom "full" sets the frame size and its own aspect ratio, 352:288, replacing the
             // keyword's ratio.
             o.FrameSize = "352x288";
             o.AspectRatio = "352:288";
             o.VideoFilters = "";
         }},
        {"NTSC SVCD", "ntsc-svcd",
         IpodH264({{"paraVideoEncoder", "mpeg2video"}, {"paraVideoSize", "480x480"}}), Ntsc, Zoom("none"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FileFormat = "";
             o.VideoCodec = "mpeg2video";
             o.VideoPreset = "";
             o.TargetType = 3; // the encoder's DVD target comes after the keyword's
             o.TargetNorm = 2;
             o.AspectRatio = "4:3";
             o.FrameSize = "";
             o.VideoFilters = "";
         }},

        // Frame size and its question.
        {"size with x first: asked, Yes gives 320x240",
         "ipod",
         IpodH264({{"paraVideoSize", "x240"}}),
         Hd720,
         Zoom("full"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // "x240" is not accepted as a size. Answering Yes gives the default 320x240, and Zoom
             // "full" adds no filter.
             o.VideoFilters = "";
         },
         {Yes}},
        {"size with x last: asked, No keeps the source size",
         "ipod",
         IpodH264({{"paraVideoSize", "640x"}}),
         Hd720,
         Zoom("full"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // Answering No keeps the 1280x720 source size, with the matching aspect ratio.
             o.FrameSize = "1280x720";
             o.AspectRatio = "1280:720";
             o.VideoFilters = "";
         },
         {No}},
        {"no size setting: asked",
         "ipod",
         [] {
             TKeys keys = IpodH264();
             // Removes the key entirely instead of writing it empty, so the setting is absent from
             // the section.
             std::erase_if(keys, [](const auto& k) { return k.first == "paraVideoSize"; });
             return keys;
         }(),
         Hd720,
         Zoom("full"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.VideoFilters = "";
         },
         {Yes}},
        {"capital X is no separator: asked",
         "ipod",
         IpodH264({{"paraVideoSize", "320X240"}}),
         Hd720,
         Zoom("full"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // Only a lower-case x separates width and height, so "320X240" triggers the question.
             o.VideoFilters = "";
         },
         {Yes}},
        {"size as source: not asked", "ipod", IpodH264({{"paraVideoSize", "as source"}}), Hd720, Zoom("full"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // "as source" takes the source size directly and asks nothing.
             o.FrameSize = "1280x720";
             o.AspectRatio = "1280:720";
             o.VideoFilters = "";
         }},
        {"letters before the x: source width, typed height, not asked", "ipod",
         IpodH264({{"paraVideoSize", "wide x240"}}), Hd720, Zoom("full"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // Text before the x that is not a number falls back to the source width, 1280, while
             // 240 is still taken as the height.
             o.FrameSize = "1280x240";
             o.AspectRatio = "1280:240";
             o.VideoFilters = "";
         }},
        {"H.263 with 320x240 becomes 352x288", "3gp",
         IpodH264({{"paraVideoEncoder", "h263"}, {"paraVideoSize", "320x240"}}), Hd720, Zoom("full"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FileFormat = "3gp";
             o.VideoCodec = "h263";
             o.VideoPreset = "";
             // For H.263, 320x240 is replaced by 352x288.
             o.FrameSize = "352x288";
             o.AspectRatio = "352:288";
             o.VideoFilters = "";
         }},
        {"H.263 with 176x144 stays", "3gp",
         IpodH264({{"paraVideoEncoder", "h263"}, {"paraVideoSize", "176x144"}}), Hd720, Zoom("full"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FileFormat = "3gp";
             o.VideoCodec = "h263";
             o.VideoPreset = "";
             o.FrameSize = "176x144";
             o.AspectRatio = "176:144";
             o.VideoFilters = "";
         }},
        {"H.263 wider than 352 becomes 704x576", "3gp",
         IpodH264({{"paraVideoEncoder", "h263"}, {"paraVideoSize", "400x300"}}), Hd720, Zoom("full"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FileFormat = "3gp";
             o.VideoCodec = "h263";
             o.VideoPreset = "";
             // A width of 400 is more than 352, so H.263 uses 704x576.
             o.FrameSize = "704x576";
             o.AspectRatio = "704:576";
             o.VideoFilters = "";
         }},
        {"H.263 and the 320x240 answer: no H.263 sizing",
         "3gp",
         IpodH264({{"paraVideoEncoder", "h263"}, {"paraVideoSize", "null"}}),
         Hd720,
         Zoom("full"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FileFormat = "3gp";
             o.VideoCodec = "h263";
             o.VideoPreset = "";
             // The size comes from the answer, so it stays 320x240 and is not replaced by an H.263
             // size such as 352x288.
             o.VideoFilters = "";
         },
         {Yes}},

        // Letterbox.
        {"letterbox 720x480 into 320x240", "ipod", IpodH264(), Ntsc, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // Scaling 720x480 to width 320 gives height 213.3, made even as 212. The bands are
             // (240-212)/2 = 14 rows.
             o.FrameSize = "320x212";
             o.AspectRatio = "320:212";
             o.VideoFilters = "pad=320:240:0:14";
         }},
        {"letterbox 1280x720 into 320x240", "ipod", IpodH264(), Hd720, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // 1280x720 scaled to width 320 gives height 180. The bands are (240-180)/2 = 30 rows.
             o.FrameSize = "320x180";
             o.AspectRatio = "320:180";
             o.VideoFilters = "pad=320:240:0:30";
         }},
        {"letterbox of a narrower source pads left and right", "ipod", IpodH264(), Qcif, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // 176x144 is narrower than 4:3, so the height 240 is kept. Width 176*240/144 = 293.3
             // is made even as 292, and the side bands are (320-292)/2 = 14.
             o.FrameSize = "292x240";
             o.AspectRatio = "292:240";
             o.VideoFilters = "pad=320:240:14:0";
         }},
        {"letterbox with a row crop: cropped, scaled and padded by the filter, fitted by the cropped picture",
         "ipod", IpodH264(), Hd720, ZoomAndCrop("lbox", 60, 0, 60, 0),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FrameSize = "";
             o.AspectRatio = "320:152";
             // Cropping 60 rows from top and bottom leaves 1280x600 at y 60. After scaling, the
             // bands are (240-152)/2 = 44. FrameSize and the crop fields stay empty because the
             // filter does all of it.
             o.VideoFilters = "crop=1280:600:0:60,scale=320:152,pad=320:240:0:44";
         }},

        // Full screen.
        {"full screen with a row crop: the engine crops", "ipod", IpodH264(), Hd720,
         ZoomAndCrop("full", 8, 20, 10, 40),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // In full screen the row's crop values go straight into the record's crop fields, and
             // no filter is set.
             o.CropTop = 8;
             o.CropLeft = 20;
             o.CropBottom = 10;
             o.CropRight = 40;
             o.VideoFilters = "";
         }},

        // Pan and scan.
        {"pan and scan of 1280x720 crops the sides to 4:3", "ipod", IpodH264(), Hd720, Zoom("pan"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // 720 rows at 4:3 need a width of 960. Cropping (1280-960)/2 = 160 from each side
             // removes the excess.
             o.CropLeft = o.CropRight = 160;
             o.VideoFilters = "";
         }},
        {"pan and scan of 720x480 crops the sides", "ipod", IpodH264(), Ntsc, Zoom("pan"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // 480 rows at 4:3 need a width of 640, so (720-640)/2 = 40 is cropped from each side.
             o.CropLeft = o.CropRight = 40;
             o.VideoFilters = "";
         }},
        {"pan and scan of a narrower source crops top and bottom", "ipod", IpodH264(), Qcif, Zoom("pan"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // 176 columns at 4:3 need 132 rows, so (144-132)/2 = 6 is cropped from top and
             // bottom.
             o.CropTop = o.CropBottom = 6;
             o.VideoFilters = "";
         }},
        {"pan and scan adds the row's crop of the long axis and drops the other axis", "ipod", IpodH264(),
         Hd720, ZoomAndCrop("pan", 10, 20, 10, 20),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // Row-cropped 1240x700 keeps 933.33 of its width: 153 per side, + 20, made even.
             o.CropLeft = o.CropRight = 172;
             o.VideoFilters = "";
         }},
        {"pan and scan of an exactly 4:3 source crops nothing", "ipod", IpodH264(), Vga, Zoom("pan"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // 640x480 is already 4:3, so every crop stays zero.
             o.VideoFilters = "";
         }},

        // Center.
        {"center: a smaller picture at its own size in the middle", "ipod", IpodH264(), Qcif, Zoom("center"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FrameSize = "176x144";
             // Unscaled 176x144 in a 320x240 frame sits at offsets (320-176)/2 = 72 and
             // (240-144)/2 = 48, with black padding. The aspect ratio stays at the profile's.
             o.VideoFilters = "pad=320:240:72:48:black";
         }},
        {"center: a larger picture scaled down to fit, proportions kept", "ipod", IpodH264(), Hd720,
         Zoom("center"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FrameSize = "320x180";
             // 1280x720 is scaled down to 320x180, and (240-180)/2 = 30 rows of black are added
             // above.
             o.VideoFilters = "pad=320:240:0:30:black";
         }},
        {"center with a row crop: the engine crops, the cropped picture is centred", "ipod", IpodH264(),
         Hd720, ZoomAndCrop("center", 0, 480, 0, 480),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.CropLeft = o.CropRight = 480;
             o.FrameSize = "106x240"; // 320x720 scaled by 1/3
             o.VideoFilters = "pad=320:240:106:0:black";
         }},
        {"unknown zoom mode: no size, aspect, crop or filter", "ipod", IpodH264(), Hd720, Zoom("Full"),
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // Zoom modes compare with their case, so "Full" matches none of them and leaves size,
             // aspect, crop and filter unset.
             o.FrameSize = "";
             o.AspectRatio = "";
             o.VideoFilters = "";
         }},

        // Source without video.
        {"source without video and a video profile: video off, codec and preset kept, no container", "ipod",
         IpodH264({{"paraVideoSize", "null"}}), NoVideo, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             // No container, frame size or rates are set. Codec and preset still come from the
             // profile, and the "null" size asks nothing.
             o.VideoCodec = "libx264";
             o.VideoPreset = "libx264-ipod";
             o.DisableVideo = true;
             o.AudioCodec = "libfaac";
             o.AudioChannels = 2;
             o.AudioSampleRate = 44100;
             o.AudioBitrate = 128000;
         }},

        // Audio of the video path.
        {"video path: no audio encoder disables the audio; volume and channel rules", "ipod",
         IpodH264({{"paraAudioEncoder", ""},
                   {"paraChannel", "0"},
                   {"paraSampleRate", "as source"},
                   {"paraAudioBitRate", "as source"},
                   {"paraVolume", "128"}}),
         Vga, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             // On the video path an empty audio encoder disables audio. Channels 0 are passed as
             // 0, while "as source" rates become -1.
             o.AudioCodec = "";
             o.DisableAudio = true;
             o.AudioChannels = 0;
             o.AudioSampleRate = -1;
             o.AudioBitrate = -1;
             o.AudioVolume = 128;
         }},
        {"video path: the old AMR name, channels as source, no volume key", "3gp",
         [] {
             TKeys keys = IpodH264({{"paraVideoEncoder", "h263"},
                                    {"paraVideoSize", "176x144"},
                                    {"paraAudioEncoder", "libamr_nb"},
                                    {"paraChannel", "as source"},
                                    {"paraSampleRate", "8000"},
                                    {"paraAudioBitRate", "12.2"}});
             std::erase_if(keys, [](const auto& k) { return k.first == "paraVolume"; });
             return keys;
         }(),
         Qcif, Lbox,
         [](TOutputOptions& o, TInputOptions&) {
             IpodH264Output(o);
             o.FileFormat = "3gp";
             o.VideoCodec = "h263";
             o.VideoPreset = "";
             o.FrameSize = "176x144";
             o.AspectRatio = "176:144";
             o.VideoFilters = "pad=176:144:0:0";
             // The encoder name libamr_nb is mapped to libopencore_amrnb. Channels "as source"
             // become -1, and 12.2 kbit/s becomes 12200.
             o.AudioCodec = "libopencore_amrnb";
             o.AudioChannels = -1;
             o.AudioSampleRate = 8000;
             o.AudioBitrate = 12200;
         }},
    };
}

// Writes a catalogue and a settings section for one profile.
class MappingFixture : public ::testing::Test
{
protected:
    // Members are built in declaration order. Temp exists before both INI files are opened in it,
    // and Recorder exists before Scope takes it.
    MappingFixture()
        : Catalogue(Temp.FilePath("quenvoipodformat.ini")), Settings(Temp.FilePath("quenvoipodclarvix.ini")),
          Scope(Recorder)
    {
    }

    void WriteProfile(const QString& format, const TKeys& keys)
    {
        // Erasing both sections first keeps keys written by an earlier case from carrying over
        // into the next one.
        Catalogue.EraseSection(Section);
        Settings.EraseSection(Section);
        // Every profile gets FileExt "mp4". The Format key is written only when the case gives
        // one, so an empty Format means the key is missing.
        Catalogue.WriteString(Section, "FileExt", "mp4");
        if (!format.isEmpty())
            Catalogue.WriteString(Section, "Format", format);
        // Every profile stores parazoom "lbox". The cases change the zoom through the row instead.
        Settings.WriteString(Section, "parazoom", "lbox");
        for (const auto& [key, value] : keys)
            Settings.WriteString(Section, key, value);
    }

    // The records as the caller hands them in: only the file name set. Expected records start from
    // the same state.
    static TInputOptions InputAsHandedIn()
    {
        TInputOptions input;
        input.FileName = SourceName;
        return input;
    }

    static TOutputOptions OutputAsHandedIn()
    {
        TOutputOptions output;
        output.FileName = Destination;
        return output;
    }

    TTemporaryFolder Temp;
    IniFile Catalogue;
    IniFile Settings;
    TRecordingDialogs Recorder;
    // Held for the fixture's lifetime, so every dialog the mapping opens goes to Recorder.
    TScopedDialogs Scope;
};

// The exact text of the frame size question. Every recorded box in the table test must carry it.
const QString SizeQuestion = "Error output Video Size.Use the default size 320x240?";

} // namespace

TEST_F(MappingFixture, EveryCaseFillsBothRecordsCompletely)
{
    for (const TMappingCase& c : MappingCases()) {
        SCOPED_TRACE(c.Name);
        WriteProfile(c.Format, c.Settings);
        TlvFilesRecord row;
        row.FileName = SourceName;
        c.Row(row);
        // A fresh recorder per case, so boxes and leftover answers from the previous case are not
        // counted.
        Recorder = TRecordingDialogs();
        Recorder.Answers.assign(c.Answers.begin(), c.Answers.end());

        TInputOptions input = InputAsHandedIn();
        TOutputOptions output = OutputAsHandedIn();
        // Reads the section named by Code from both files, together with the row and the source
        // facts, and fills both records in place.
        MapProfileOptions(Catalogue, Settings, row, Code, output, c.Source, input);

        TInputOptions expectedInput = InputAsHandedIn();
        TOutputOptions expectedOutput = OutputAsHandedIn();
        // The expected records are the handed-in ones plus the case's changes. Any field the
        // mapping sets beyond those shows up as a difference.
        c.Expect(expectedOutput, expectedInput);
        ExpectSameRecord(input, expectedInput, "input record:");
        ExpectSameRecord(output, expectedOutput, "output record:");

        // Stops the loop if the question count differs, because the box checks below assume one
        // box per answer.
        ASSERT_EQ(Recorder.Boxes.size(), c.Answers.size());
        for (const TRecordingDialogs::Shown& box : Recorder.Boxes) {
            EXPECT_EQ(box.Text, SizeQuestion);
            EXPECT_EQ(box.Caption, "Warning");
            EXPECT_EQ(box.Icon, TMsgIcon::Question);
            EXPECT_EQ(box.Buttons, TMsgButtons::YesNo);
        }
    }
}

TEST_F(MappingFixture, SizeQuestionIsAskedForEveryFileWhileTheSettingStaysInvalid)
{
    // "320" has no x, so the size question is asked on each mapping.
    WriteProfile("ipod", IpodH264({{"paraVideoSize", "320"}}));
    TlvFilesRecord row;
    Recorder.Answers = {TMsgResult::Yes, TMsgResult::No};
    TInputOptions input;
    TOutputOptions first, second;
    // With one Yes and one No queued, the first call gets the 320x240 default letterboxed to
    // 320x180, and the second keeps 1280x720.
    MapProfileOptions(Catalogue, Settings, row, Code, first, Hd720, input);
    MapProfileOptions(Catalogue, Settings, row, Code, second, Hd720, input);
    EXPECT_EQ(Recorder.Boxes.size(), 2u);
    EXPECT_EQ(first.FrameSize, "320x180");
    EXPECT_EQ(second.FrameSize, "1280x720");
    // The answer applies to that one file only. The setting still reads "320", so the next file is
    // asked again.
    EXPECT_EQ(Settings.ReadString(Section, "paraVideoSize", ""), "320") << "the answer is not stored";
}

TEST_F(MappingFixture, VolumeThatIsNotIntegerTextIsAConversionErrorOnBothPaths)
{
    // The first case has only a volume key, which takes the audio-only path. The second is the
    // full video profile.
    const std::pair<TKeys, std::string> cases[] = {{{{"paraVolume", "100%"}}, "100%"},
                                                   {IpodH264({{"paraVolume", "loud"}}), "loud"}};
    for (const auto& [keys, volume] : cases) {
        WriteProfile("ipod", keys);
        TInputOptions input;
        TOutputOptions output;
        try {
            MapProfileOptions(Catalogue, Settings, TlvFilesRecord(), Code, output, Vga, input);
            ADD_FAILURE() << "no conversion error";
        } catch (const EConvertError& e) {
            // The exception text quotes the raw volume text.
            EXPECT_EQ(std::string(e.what()), "'" + volume + "' is not a valid integer value");
        }
    }
}

TEST_F(MappingFixture, MissingSectionsGiveTheDefaults)
{
    TInputOptions input = InputAsHandedIn();
    TOutputOptions output = OutputAsHandedIn();
    // Nothing was written for code 4242, so both files lack its section and the audio-only
    // defaults result.
    MapProfileOptions(Catalogue, Settings, TlvFilesRecord(), 4242, output, Vga, input);
    TInputOptions expectedInput = InputAsHandedIn();
    TOutputOptions expectedOutput = OutputAsHandedIn();
    expectedInput.ExtOptions = "vn=1";
    expectedOutput.AudioCodec = "libfaac";
    expectedOutput.AudioChannels = 2;
    expectedOutput.AudioSampleRate = 44100;
    expectedOutput.AudioBitrate = 128000;
    expectedOutput.DisableVideo = true;
    expectedOutput.DisableSubtitle = true;
    ExpectSameRecord(input, expectedInput, "input record:");
    ExpectSameRecord(output, expectedOutput, "output record:");
}

TEST(MapProfileOptionsEncoders, EveryVideoEncoderTheMappingNamesExistsInTheLibrary)
{
    // The library of this build has no encoder for these; the engine reports
    // "Unknown encoder" when a profile asks for one.
    const QStringList knownMissing = {"msmpeg4v1", "libopencore_amrnb"};
    // Each name goes through MappedEncoderName before the lookup, so an old name such as libamr_nb
    // is checked under its mapped name.
    QStringList names = PlainVideoEncoders();
    names << "mpeg2video"
          << "libx264"
          << "libfaac"
          << "libopencore_amrnb";
    QStringList missing;
    // avcodec_find_encoder_by_name returns null for an encoder this libavcodec build lacks. Such
    // names are collected and then checked against the known list.
    for (const QString& name : names)
        if (!avcodec_find_encoder_by_name(MappedEncoderName(name).toUtf8().constData()))
            missing << name;
    for (const QString& name : missing)
        EXPECT_TRUE(knownMissing.contains(name)) << "no encoder for " << name.toStdString();
}

// The five-argument mapping reads the context's INI files and a real probe.
class MappingWithProbe : public MappingFixture
{
protected:
    // Loads the libraries once for the suite. If loading fails, the error message is printed with
    // the failure.
    static void SetUpTestSuite()
    {
        TAVProbe loader;
        ASSERT_TRUE(loader.LoadLibraries(QString())) << loader.LastErrMsg().toStdString();
    }

    // Previous is initialised from GlobalObject before the body replaces it. The context is
    // pointed at the fixture's two INI files.
    MappingWithProbe() : Previous(GlobalObject)
    {
        Context.SetFormatFile(Catalogue.FileName());
        Context.SetSettingsFile(Settings.FileName());
        GlobalObject = &Context;
    }
    // Restores the previous global so later tests do not see a context whose files are gone.
    ~MappingWithProbe() override { GlobalObject = Previous; }

    TGlobalObject Context;
    TGlobalObject* Previous;
    TAVProbe Probe;
};

TEST_F(MappingWithProbe, SourceFactsComeFromTheFirstVideoStream)
{
    for (TTestMedia id : {TTestMedia::VideoAudioMp4, TTestMedia::Clip2997Fps, TTestMedia::VideoOnly,
                          TTestMedia::OddSize, TTestMedia::AudioMp3, TTestMedia::AudioWav}) {
        const TTestMediaFacts& facts = TestMediaFacts(id);
        SCOPED_TRACE(facts.Name.toStdString());
        ASSERT_TRUE(Probe.Open(TestMediaPath(id)));
        // Stream count, width, height and bit rate are read from the opened probe.
        const TSourceVideo source = ReadSourceVideo(Probe);
        EXPECT_EQ(source.VideoStreamCount, facts.VideoStreamCount);
        EXPECT_EQ(source.Width, facts.Width);
        EXPECT_EQ(source.Height, facts.Height);
        if (facts.VideoStreamCount > 0)
            EXPECT_GE(source.BitRate, 0); // some containers do not know it
        else
            EXPECT_EQ(source.BitRate, -1);
    }
    // A program that declares a video stream and never sends a picture in it.
    ASSERT_TRUE(Probe.Open(CorpusFile("timed_id3").Path));
    // The probe counts the declared stream, while ReadSourceVideo reports no video because no
    // picture arrives in it.
    ASSERT_EQ(Probe.VideoStreamCount(), 1);
    EXPECT_EQ(ReadSourceVideo(Probe).VideoStreamCount, 0);
    Probe.Close();
    // On a closed probe the stream count is -1 rather than 0.
    const TSourceVideo nothing = ReadSourceVideo(Probe);
    EXPECT_EQ(nothing.VideoStreamCount, -1) << "an unopened probe reports no video";
    EXPECT_EQ(nothing.Width, -1);
}

TEST_F(MappingWithProbe, TrimmedRowOfAGeneratedClipGivesTheWholeTaskRecords)
{
    // Bit rate "as source" makes the expected value depend on what the probe reports for this
    // clip.
    WriteProfile("ipod", IpodH264({{"paraVideoBitRate", "as source"}}));
    const QString source = TestMediaPath(TTestMedia::Clip2997Fps); // 320x180
    ASSERT_TRUE(Probe.Open(source));
    TVideoStreamInfo video;
    // The bit rate read here is the source value the mapping should copy.
    Probe.GetVideoStreamInfo(-1, video);

    TlvFilesRecord row;
    row.FileName = source;
    row.StartTime = 10000000;
    row.TrimDuration = 20000000;
    TInputOptions input;
    TOutputOptions output;
    // A stale value put in the input record must not survive the mapping, since the expected input
    // has no ext options.
    input.ExtOptions = "left over";
    MapTaskOptions(row, Code, Destination, Probe, input, output);

    TInputOptions expectedInput;
    expectedInput.FileName = source;
    expectedInput.StartTime = 10000000;
    TOutputOptions expectedOutput = OutputAsHandedIn();
    IpodH264Output(expectedOutput);
    // The probe's own video bit rate replaces the profile's 768000.
    expectedOutput.VideoBitrate = video.BitRate;
    expectedOutput.FrameSize = "320x180";
    expectedOutput.AspectRatio = "320:180";
    expectedOutput.VideoFilters = "pad=320:240:0:30";
    // The row's start time goes to the input record, and its trim duration becomes the output's
    // recording time.
    expectedOutput.RecordingTime = 20000000;
    expectedOutput.CustomHook = true;
    expectedOutput.ExtOptions = "map_meta_data=0:0"; // the source's tags kept
    ExpectSameRecord(input, expectedInput, "input record:");
    ExpectSameRecord(output, expectedOutput, "output record:");
}

TEST_F(MappingWithProbe, UntrimmedRowKeepsTheUnsetTimes)
{
    WriteProfile("ipod", IpodH264());
    ASSERT_TRUE(Probe.Open(TestMediaPath(TTestMedia::VideoAudioMp4))); // 320x240
    TlvFilesRecord row;
    row.FileName = TestMediaPath(TTestMedia::VideoAudioMp4);
    // A start of -1 and a duration of 0 leave both times at the values of a fresh record.
    row.StartTime = -1;
    row.TrimDuration = 0;
    TInputOptions input;
    TOutputOptions output;
    MapTaskOptions(row, Code, Destination, Probe, input, output);

    TInputOptions expectedInput;
    expectedInput.FileName = row.FileName;
    TOutputOptions expectedOutput = OutputAsHandedIn();
    IpodH264Output(expectedOutput); // the source has the frame's size: no bands
    expectedOutput.CustomHook = true;
    expectedOutput.ExtOptions = "map_meta_data=0:0"; // the source's tags kept
    ExpectSameRecord(input, expectedInput, "input record:");
    ExpectSameRecord(output, expectedOutput, "output record:");
}

TEST_F(MappingWithProbe, AudioFileWithAVideoProfileAndAnUnopenedProbe)
{
    // "x" alone would cause the size question on a video source. Here there is no video, so
    // nothing is asked.
    WriteProfile("ipod", IpodH264({{"paraVideoSize", "x"}}));
    // The same records are expected for an audio file and for a closed probe. The input record is
    // not given vn=1 on this path.
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "audio-only file" : "probe without a file");
        if (open)
            ASSERT_TRUE(Probe.Open(TestMediaPath(TTestMedia::AudioMp3)));
        else
            Probe.Close();
        TInputOptions input = InputAsHandedIn();
        TOutputOptions output = OutputAsHandedIn();
        MapProfileOptions(TlvFilesRecord(), Code, output, Probe, input);

        TOutputOptions expected = OutputAsHandedIn();
        expected.VideoCodec = "libx264";
        expected.VideoPreset = "libx264-ipod";
        expected.DisableVideo = true;
        expected.AudioCodec = "libfaac";
        expected.AudioChannels = 2;
        expected.AudioSampleRate = 44100;
        expected.AudioBitrate = 128000;
        ExpectSameRecord(input, InputAsHandedIn(), "input record:");
        ExpectSameRecord(output, expected, "output record:");
        // Recorder is not reset between the two passes, so this checks that neither pass showed a
        // box.
        EXPECT_TRUE(Recorder.Boxes.empty()) << "no frame size is needed without video";
    }
}

TEST_F(MappingWithProbe, FiveArgumentMappingNeedsTheApplicationContext)
{
    // The fixture destructor still restores Previous after this test.
    GlobalObject = nullptr;
    TInputOptions input;
    TOutputOptions output;
    EXPECT_THROW(MapProfileOptions(TlvFilesRecord(), Code, output, Probe, input), std::logic_error);
}
