/*
 * Sets an option by name. The name and value are first run through TranslateLegacyOption, which
 * turns an old option into zero or more assignments. Each assignment is then tried in order. First
 * comes the generic option store, through SetDefaultOption. Failing that, an encoder or muxer
 * whose private class has the option is looked up, the value is tried on a fresh context of it,
 * and the pair is kept in FOpts' audio, video or muxer private-option list. PrivateValue reads the
 * video list back for the translation, so old options that change only part of a new one build on
 * values stored by earlier calls. SetBitRate goes through SetGenericOption and then checks the
 * stored bit rate.
 */
#include "engine/options/LegacyOptions.h"
#include "engine/component/TCustomFFmpeg.h"
#include "media/FFLogger.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace {

// Whether the option store has a place for the option (the same search
// SetDefaultOption makes), so that an unknown name can be told from a bad value.
bool GenericOptionKnown(const TOptionStore& store, const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    // CodecOptions[0] is searched once with each media type's mask, so an option of any single
    // type counts as known.
    for (int type = 0; type < TOptionStore::MediaTypeCount; ++type)
        if (av_opt_find(store.CodecOptions[0].get(), name.constData(), nullptr,
                        TOptionStore::OptionMasks[type], 0))
            return true;
    // FormatOptions and ScaleOptions are optional; a null store is simply skipped.
    if (store.FormatOptions && av_opt_find(store.FormatOptions.get(), name.constData(), nullptr, 0, 0))
        return true;
    if (store.ScaleOptions && av_opt_find(store.ScaleOptions.get(), name.constData(), nullptr, 0, 0))
        return true;
    // name is non-empty here, so name[0] is valid; with the prefix stripped, "ab" is looked up as
    // "b" in the audio codec options.
    const char kind = name[0];
    if ((kind == 'a' || kind == 'v' || kind == 's') && name.size() > 1) {
        const int type = kind == 'a'   ? AVMEDIA_TYPE_AUDIO
                         : kind == 'v' ? AVMEDIA_TYPE_VIDEO
                                       : AVMEDIA_TYPE_SUBTITLE;
        return av_opt_find(store.CodecOptions[type].get(), name.constData() + 1, nullptr, 0, 0) != nullptr;
    }
    return false;
}

bool GenericFlagKnown(const TOptionStore& store, const QString& option, const QString& flag)
{
    // The named option must carry a unit, and the flag is searched as a constant of that unit: for
    // "flags" and "loop", "loop" is looked up inside the unit of "flags".
    const AVOption* owner =
        av_opt_find(store.CodecOptions[0].get(), option.toUtf8().constData(), nullptr, 0, 0);
    if (!owner || !owner->unit)
        return false;
    return av_opt_find(store.CodecOptions[0].get(), flag.toUtf8().constData(), owner->unit, 0, 0) != nullptr;
}

bool ClassHasOption(const AVClass* const* privClass, const char* name)
{
    // AV_OPT_SEARCH_FAKE_OBJ lets av_opt_find2 search the class itself without an allocated
    // object; a codec or muxer without a private class yields false.
    return *privClass && av_opt_find2(const_cast<const AVClass**>(privClass), name, nullptr, 0,
                                      AV_OPT_SEARCH_FAKE_OBJ, nullptr);
}

// The encoder whose private options include name: the H.264 encoder first,
// since the translated presets are written for it, then every other encoder.
const AVCodec* EncoderWithPrivateOption(const char* name)
{
    if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
        x264 && ClassHasOption(&x264->priv_class, name))
        return x264;
    void* iterator = nullptr;
    // Otherwise the first encoder in iteration order that has the option wins, so an option shared
    // by several encoders is checked against that one only.
    while (const AVCodec* codec = av_codec_iterate(&iterator))
        if (av_codec_is_encoder(codec) && ClassHasOption(&codec->priv_class, name))
            return codec;
    return nullptr;
}

const AVOutputFormat* MuxerWithPrivateOption(const char* name)
{
    void* iterator = nullptr;
    while (const AVOutputFormat* format = av_muxer_iterate(&iterator))
        if (ClassHasOption(&format->priv_class, name))
            return format;
    return nullptr;
}

// Tries the value on a fresh private-option object of the encoder.
bool EncoderAccepts(const AVCodec* codec, const char* name, const char* value)
{
    // The context exists only to test the value; only whether av_opt_set accepts it on priv_data
    // matters.
    CodecContextPtr context(avcodec_alloc_context3(codec));
    return context && context->priv_data && av_opt_set(context->priv_data, name, value, 0) >= 0;
}

bool MuxerAccepts(const AVOutputFormat* format, const char* name, const char* value)
{
    AVFormatContext* raw = nullptr;
    // No format name or file name is passed, only the muxer itself; a failed allocation counts as
    // a rejected value.
    if (avformat_alloc_output_context2(&raw, format, nullptr, nullptr) < 0 || !raw)
        return false;
    FormatContextPtr context(raw);
    return context->priv_data && av_opt_set(context->priv_data, name, value, 0) >= 0;
}

// Sets (or, with an empty value, removes) one entry of a private option list.
void StorePrivateOption(std::vector<TPrivateCodecOption>& list, const QString& name, const QString& value)
{
    // Removing before adding keeps each name at most once in the list; an empty value leaves the
    // name removed.
    std::erase_if(list, [&](const TPrivateCodecOption& option) { return option.Name == name; });
    if (!value.isEmpty())
        list.push_back({name, value});
}

// Returns an empty string when the name is unset, which is what TCurrentPrivateValue expects.
QString PrivateValue(const std::vector<TPrivateCodecOption>& list, const QString& name)
{
    for (const TPrivateCodecOption& option : list)
        if (option.Name == name)
            return option.Value;
    return QString();
}

} // namespace

bool TCustomFFmpeg::SetGenericOption(const QString& name, const QString& value)
{
    // Current values come from the video private list only, since the translated options are H.264
    // encoder settings; flag words are checked against the generic codec store.
    const TLegacyTranslation translation = TranslateLegacyOption(
        name.trimmed(), value.trimmed(),
        [this](const QString& option) { return PrivateValue(FOpts.VideoPrivateOptions, option); },
        [this](const QString& option, const QString& flag) {
            return GenericFlagKnown(FOpts.Options, option, flag);
        });
    // Untranslatable parts are only warned about; they do not make the call fail.
    for (const QString& part : translation.NoEquivalent)
        DefaultLogger()->Log(
            this, llWarning,
            QStringLiteral("Option %1 has no equivalent in the installed libraries; ignored").arg(part));

    // A plain option with an empty value is rejected at once, while a legacy one goes on, because
    // its translation may still produce values.
    if (!translation.IsLegacy && value.trimmed().isEmpty())
        return false;
    const std::vector<TOptionAssignment> assignments =
        translation.IsLegacy ? translation.Assignments
                             : std::vector<TOptionAssignment>{{name.trimmed(), value.trimmed()}};
    // ok gathers the result: every assignment is tried even after one fails, and the call returns
    // false if any of them failed.
    bool ok = true;
    for (const TOptionAssignment& assignment : assignments) {
        const QByteArray nameBytes = assignment.Name.toUtf8();
        const QByteArray valueBytes = assignment.Value.toUtf8();
        if (GenericOptionKnown(FOpts.Options, nameBytes)) {
            // SetDefaultOption is called before "&& ok", so it runs even when an earlier
            // assignment already failed.
            ok = SetDefaultOption(FOpts.Options, assignment.Name, assignment.Value) && ok;
            continue;
        }
        if (nameBytes.isEmpty()) {
            ok = false;
            continue;
        }
        // Options that are private to encoders or muxers now: kept for the
        // encoder or muxer opened later, after the value was tried on one
        // that knows them.
        if (const AVCodec* encoder = EncoderWithPrivateOption(nameBytes.constData())) {
            // An empty value is not tested; StorePrivateOption then removes the option from the
            // list.
            if (!valueBytes.isEmpty() &&
                !EncoderAccepts(encoder, nameBytes.constData(), valueBytes.constData())) {
                DefaultLogger()->Log(this, llError,
                                     QStringLiteral("Invalid value \"%1\" for option \"%2\"")
                                         .arg(assignment.Value, assignment.Name));
                ok = false;
                continue;
            }
            // Audio encoders' options go to the audio list; every other encoder type, subtitle
            // ones included, goes to the video list.
            StorePrivateOption(encoder->type == AVMEDIA_TYPE_AUDIO ? FOpts.AudioPrivateOptions
                                                                   : FOpts.VideoPrivateOptions,
                               assignment.Name, assignment.Value);
            continue;
        }
        if (const AVOutputFormat* muxer = MuxerWithPrivateOption(nameBytes.constData())) {
            if (!valueBytes.isEmpty() &&
                !MuxerAccepts(muxer, nameBytes.constData(), valueBytes.constData())) {
                DefaultLogger()->Log(this, llError,
                                     QStringLiteral("Invalid value \"%1\" for option \"%2\"")
                                         .arg(assignment.Value, assignment.Name));
                ok = false;
                continue;
            }
            StorePrivateOption(FOpts.MuxerPrivateOptions, assignment.Name, assignment.Value);
            continue;
        }
        // A name that no store, encoder or muxer knows fails without a log entry.
        ok = false;
    }
    return ok;
}

void TCustomFFmpeg::SetBitRate(const QString& name, const QString& value)
{
    // The check below runs only when the option was accepted.
    if (!SetGenericOption(name, value))
        return;
    // "ab" reads back the audio codec options; any other name ("b", "vb") reads the video ones. In
    // both the stored option is "b", so "128" meant as kbit/s warns, while "128000" does not.
    const int type = name == QLatin1String("ab") ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO;
    int64_t bitRate = 0;
    if (av_opt_get_int(FOpts.Options.CodecOptions[type].get(), "b", 0, &bitRate) >= 0 && bitRate < 1000)
        DefaultLogger()->Log(
            this, llWarning,
            QStringLiteral("WARNING: The bitrate parameter is set too low. It takes bits/s as "
                           "argument, not kbits/s"));
}
