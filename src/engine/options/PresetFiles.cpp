// Applying presets: built-in rows, rows named after the current codec, and
// preset files.

#include "engine/options/LegacyOptions.h"
#include "engine/options/Presets.h"
#include "engine/component/TCustomFFmpeg.h"
#include "media/FFmpegException.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Preset files are a few lines; anything far larger is not one.
constexpr qint64 MaxPresetFileSize = 1024 * 1024;

// Trims the text and turns CR LF and lone CR into LF; an empty result means there are no lines.
QString NormalisedLines(const QString& text)
{
    QString normalised = text.trimmed();
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalised;
}

} // namespace

void TCustomFFmpeg::ApplyPreset(char kind, const QString& name)
{
    // An empty name applies nothing and raises no error.
    if (name.isEmpty())
        return;
    const TBuiltInPreset* row = nullptr;
    // Kind 'f' skips the built-in table and goes straight to a file.
    if (kind != 'f') {
        // The exact name is tried first, then the codec-prefixed name: with kind 'v',
        // VideoCodecName "libx264" and name "fast", the lookup is "libx264-fast".
        row = FindBuiltInPreset(name);
        // Any kind other than 'v' or 'a' uses the subtitle codec name.
        const QString& codecName = kind == 'v'   ? FOpts.VideoCodecName
                                   : kind == 'a' ? FOpts.AudioCodecName
                                                 : FOpts.SubtitleCodecName;
        if (!row && !codecName.isEmpty())
            row = FindBuiltInPreset(codecName + QLatin1Char('-') + name);
    }
    if (row) {
        // For libx264- rows the legacy defaults are applied first, so the row's own lines come
        // after them.
        if (QString::fromLatin1(row->Name).startsWith(QLatin1String("libx264-"), Qt::CaseInsensitive))
            ApplyLegacyX264Defaults();
        ApplyPresetText(QString::fromLatin1(row->Name), QString::fromLatin1(row->Text));
        return;
    }

    // A name that matched no row is taken as a file path; it must be a regular file that can be
    // opened for reading.
    const QFileInfo info(name);
    QFile file(name);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw FFmpegException(QStringLiteral("Preset \"%1\" not found").arg(name));
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > MaxPresetFileSize)
        throw FFmpegException(QStringLiteral("Preset \"%1\" is too large to be a preset file").arg(name));
    ApplyPresetText(name, QString::fromUtf8(file.readAll()));
}

void TCustomFFmpeg::ApplyPresetText(const QString& presetName, const QString& text)
{
    const QString lines = NormalisedLines(text);
    if (lines.isEmpty())
        return;
    // Each line is trimmed and blank lines are skipped; the key and the value are then trimmed
    // around the first '='.
    for (const QString& rawLine : lines.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? line : line.left(equals).trimmed();
        const QString value = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
        // Lines like "vcodec=", "=x" or "vcodec" throw and stop the preset, but the lines before
        // them have already been applied.
        if (equals < 0 || key.isEmpty() || value.isEmpty())
            throw FFmpegException(QStringLiteral("%1: Invalid syntax: \"%2\"").arg(presetName, line));
        // The three codec keys are matched case-insensitively and go through the codec setters;
        // any other key goes to SetGenericOption, and a false result throws.
        if (key.compare(QLatin1String("acodec"), Qt::CaseInsensitive) == 0)
            SetAudioCodec(value);
        else if (key.compare(QLatin1String("vcodec"), Qt::CaseInsensitive) == 0)
            SetVideoCodec(value);
        else if (key.compare(QLatin1String("scodec"), Qt::CaseInsensitive) == 0)
            SetSubtitleCodec(value);
        else if (!SetGenericOption(key, value))
            throw FFmpegException(
                QStringLiteral("%1: Invalid option or argument: \"%2\", parsed as \"%3\" = \"%4\"")
                    .arg(presetName, line, key, value));
    }
}

void TCustomFFmpeg::ApplyLegacyX264Defaults()
{
    // Only what nothing has set yet, so a setting given before the preset stays.
    const auto alreadySet = [this](const QString& name) {
        // A name counts as set if the generic store holds it or the video private options list it.
        for (const std::string& stored : FOpts.Options.OptionNames)
            if (QString::fromStdString(stored) == name)
                return true;
        for (const TPrivateCodecOption& option : FOpts.VideoPrivateOptions)
            if (option.Name == name)
                return true;
        return false;
    };
    for (const QString& line :
         QString::fromLatin1(LegacyX264Defaults).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        // The flags2 value is split just before each '+' or '-', keeping the sign: "+a-b" gives
        // "+a" and "-b".
        if (key == QLatin1String("flags2")) {
            // One flag word at a time: each became an option of its own.
            for (const QString& word :
                 value.split(QRegularExpression(QStringLiteral("(?=[+-])")), Qt::SkipEmptyParts)) {
                // The lambdas report nothing as set; the translation is used only to learn which
                // option the word maps to.
                const TLegacyTranslation translation = TranslateLegacyOption(
                    key, word, [](const QString&) { return QString(); },
                    [](const QString&, const QString&) { return false; });
                // Words that translate to no assignment are skipped, as are those whose first
                // target is already set.
                if (!translation.Assignments.empty() && !alreadySet(translation.Assignments.front().Name))
                    SetGenericOption(key, word);
            }
            continue;
        }
        const TLegacyTranslation translation = TranslateLegacyOption(
            key, value, [](const QString&) { return QString(); },
            [](const QString&, const QString&) { return false; });
        // For legacy keys the first assignment's name is what gets checked; other keys are checked
        // under their own name.
        const QString effectiveName = translation.IsLegacy && !translation.Assignments.empty()
                                          ? translation.Assignments.front().Name
                                          : key;
        // The result of SetGenericOption is not checked here, so a default it rejects raises no
        // error.
        if (!alreadySet(effectiveName))
            SetGenericOption(key, value);
    }
}
