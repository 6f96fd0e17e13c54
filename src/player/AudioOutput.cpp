/*
 * Plays the audio stream through an SDL audio device that asks for signed 16-bit samples at the
 * stream's rate, with one or two channels. Open starts the subsystem and the device and records
 * the device's channels and rate; Start unpauses the device. SDL then calls Fill on its own
 * thread. Fill drains blocks that DecodeBlock decodes and ConvertFrame resamples into FBlock,
 * mixes them at the player's volume, and plays silence when nothing is ready. The block position
 * and audio clock live in the fields of the TPlayback it was given.
 */
#include "player/AudioOutput.h"

#include "player/Playback.h"
#include "player/TCustomPlayer.h"

extern "C" {
#include <libavutil/time.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr int DeviceSamples = 1024;
constexpr int SilenceBytes = 1024;

// SDL's subsystems are counted, not locked: players start and stop sound one at a time.
std::mutex& SoundSystemLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

TAudioOutput::TAudioOutput(TPlayback& playback) : P(playback), FFrame(av_frame_alloc()) {}

TAudioOutput::~TAudioOutput()
{
    Close();
    av_channel_layout_uninit(&FConverterLayout);
}

bool TAudioOutput::Open(QString& failure)
{
    const AVCodecContext* decoder = P.FAudioDecoder.get();
    if (!FFrame) {
        failure = QStringLiteral("Out of memory");
        return false;
    }
    if (decoder->sample_rate <= 0) {
        failure = QStringLiteral("the stream has no sample rate");
        return false;
    }
    // The lock is held for the whole start, so the subsystem count and the device change together
    // with respect to another player's Close.
    std::lock_guard<std::mutex> guard(SoundSystemLock());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure = QString::fromUtf8(SDL_GetError());
        return false;
    }
    FSubsystemStarted = true;
    SDL_AudioSpec wanted{};
    wanted.freq = decoder->sample_rate;
    wanted.format = AUDIO_S16SYS;
    // At most two channels: what cannot go to stereo as it is is mixed down.
    wanted.channels = decoder->ch_layout.nb_channels == 1 ? 1 : 2;
    wanted.samples = DeviceSamples;
    wanted.callback = Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    FDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (FDevice == 0) {
        failure = QString::fromUtf8(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        FSubsystemStarted = false;
        return false;
    }
    // The wanted values are recorded, not the obtained ones. With no changes allowed, SDL converts
    // to these itself if the hardware differs.
    P.FAudioChannels = wanted.channels;
    P.FAudioRate = wanted.freq;
    return true;
}

void TAudioOutput::Start()
{
    if (FDevice != 0)
        SDL_PauseAudioDevice(FDevice, 0);
}

void TAudioOutput::Close()
{
    std::lock_guard<std::mutex> guard(SoundSystemLock());
    if (FDevice != 0) {
        SDL_CloseAudioDevice(FDevice);
        FDevice = 0;
    }
    if (FSubsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        FSubsystemStarted = false;
    }
}

void SDLCALL TAudioOutput::Callback(void* userdata, Uint8* stream, int length)
{
    static_cast<TAudioOutput*>(userdata)->Fill(stream, length);
}

void TAudioOutput::Fill(Uint8* stream, int length)
{
    P.FLastCallbackUs = av_gettime_relative();
    P.FLastCallbackBytes = length;
    while (length > 0) {
        // A new block is decoded only when the current one is used up. A negative size means
        // nothing could be decoded without waiting, and 1024 bytes of silence are played instead.
        if (P.FAudioBufferIndex.load() >= P.FAudioBufferSize.load()) {
            int size = DecodeBlock();
            const bool silent = size < 0;
            if (silent) {
                if (!FBlock.Reserve(SilenceBytes))
                    break;
                std::memset(FBlock.Data(), 0, SilenceBytes);
                size = SilenceBytes;
            } else if (P.FShowAudio.load() == 1) {
                P.FWaveform.Append(reinterpret_cast<const int16_t*>(FBlock.Data()), size / 2);
            }
            P.FAudioBufferSilent = silent;
            P.FAudioBufferSize = size;
            P.FAudioBufferIndex = 0;
        }
        if (P.FAudioQueue.Aborted())
            break;
        const int index = P.FAudioBufferIndex.load();
        // For example, when 4096 bytes are asked and a 3000-byte block sits at index 2000, 1000
        // bytes are mixed. The index then reaches 3000 and the next pass decodes a new block.
        const int chunk = std::min(length, P.FAudioBufferSize.load() - index);
        // The target is cleared first because SDL_MixAudioFormat adds into it. When muted, the
        // chunk stays silent but the index still advances.
        std::memset(stream, 0, size_t(chunk));
        if (!P.FPlayer.Mute())
            SDL_MixAudioFormat(stream, FBlock.Data() + index, AUDIO_S16SYS, Uint32(chunk),
                               std::clamp(P.FPlayer.AudioVolume(), 0, MaxAudioVolume));
        stream += chunk;
        length -= chunk;
        P.FAudioBufferIndex = index + chunk;
    }
    // What the device still wants when the playback goes is silence.
    if (length > 0)
        std::memset(stream, 0, size_t(length));
}

int TAudioOutput::DecodeBlock()
{
    AVCodecContext* decoder = P.FAudioDecoder.get();
    for (;;) {
        const int received = avcodec_receive_frame(decoder, FFrame.get());
        if (received >= 0) {
            const int bytes = ConvertFrame(*FFrame);
            av_frame_unref(FFrame.get());
            if (bytes <= 0)
                continue;
            // The clock advances by the block's play time. For example, 4096 bytes at 2 channels
            // and 44100 Hz is 4096 / (2 × 2 × 44100), about 0.0232 s.
            const double seconds = double(bytes) / (2.0 * P.FAudioChannels * P.FAudioRate);
            P.FAudioClockValue = P.FAudioClockValue.load() + seconds;
            return bytes;
        }
        // EAGAIN (the decoder wants a packet) and EOF are expected. Any other result is reported,
        // and the loop still goes on to take a packet.
        if (received != AVERROR(EAGAIN) && received != AVERROR_EOF)
            P.FPlayer.Fail(QStringLiteral("avcodec_decode_audio2() failed"), false, llInfo);

        // The callback never waits for a packet.
        if (P.FPaused.load() || P.FAudioQueue.Aborted())
            return -1;
        TQueuedPacket taken;
        // The packet is asked for without waiting, so an empty queue gives silence for this block.
        if (P.FAudioQueue.Get(taken, false) != TQueueResult::Got)
            return -1;
        if (taken.Flush) {
            avcodec_flush_buffers(decoder);
            continue;
        }
        if (avcodec_send_packet(decoder, taken.Packet.get()) < 0) {
            P.FPlayer.Fail(QStringLiteral("avcodec_decode_audio2() failed"), false, llInfo);
            continue;
        }
        // A packet's timestamp resets the clock to its start in seconds. Frames decoded from it
        // then add their play time in the branch above.
        if (taken.Packet->pts != AV_NOPTS_VALUE)
            P.FAudioClockValue = double(taken.Packet->pts) * av_q2d(P.FAudioStream->time_base);
    }
}

// The frame as signed 16-bit samples of the device's channels and rate in
// FBlock; its size in bytes, or -1 after reporting why it cannot be.
int TAudioOutput::ConvertFrame(const AVFrame& frame)
{
    // The resampler is rebuilt only when the frame's format, rate or channel layout differs from
    // the last one seen.
    const bool changed = frame.format != FConverterFormat || frame.sample_rate != FConverterRate ||
                         av_channel_layout_compare(&frame.ch_layout, &FConverterLayout) != 0;
    if (!changed && !FConverter)
        return -1; // reported when this shape came first
    if (changed) {
        FConverter.reset();
        av_channel_layout_uninit(&FConverterLayout);
        FConverterFormat = frame.format;
        FConverterRate = frame.sample_rate;
        AVChannelLayout output{};
        av_channel_layout_default(&output, P.FAudioChannels);
        SwrContext* converter = nullptr;
        const bool made = av_channel_layout_copy(&FConverterLayout, &frame.ch_layout) >= 0 &&
                          frame.ch_layout.nb_channels > 0 && frame.sample_rate > 0 &&
                          swr_alloc_set_opts2(&converter, &output, AV_SAMPLE_FMT_S16, P.FAudioRate,
                                              &FConverterLayout, AVSampleFormat(frame.format), frame.sample_rate,
                                              0, nullptr) >= 0 &&
                          swr_init(converter) >= 0;
        av_channel_layout_uninit(&output);
        if (!made) {
            swr_free(&converter);
            const char* from = av_get_sample_fmt_name(AVSampleFormat(frame.format));
            P.FPlayer.Fail(QString::asprintf("Cannot convert %s sample format to %s sample format",
                                             from ? from : "none", av_get_sample_fmt_name(AV_SAMPLE_FMT_S16)),
                           false);
            return -1;
        }
        FConverter.reset(converter);
    }
    // swr_get_out_samples gives an upper bound that includes samples the resampler holds back.
    // FBlock is therefore sized as capacity × 2 bytes × the device's channels.
    const int capacity = swr_get_out_samples(FConverter.get(), frame.nb_samples);
    if (capacity <= 0 || !FBlock.Reserve(size_t(capacity) * 2 * size_t(P.FAudioChannels)))
        return -1;
    uint8_t* target = FBlock.Data();
    const int converted = swr_convert(FConverter.get(), &target, capacity,
                                      const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (converted < 0) {
        P.FPlayer.Fail(QStringLiteral("av_audio_convert() failed"), false);
        return -1;
    }
    // swr_convert returns sample frames per channel, so the byte count is that times two bytes per
    // sample times the channel count.
    return converted * 2 * P.FAudioChannels;
}
