// Plays one file in a window with the preview player and prints how the
// pictures were timed, on one line:
//
//   dropped=<pictures dropped> av_median_ms=<…> av_p95_ms=<…> av_max_ms=<…>
//   cpu_s=<CPU seconds> played_s=<…> peak_kib=<…>
//
// The A/V figures are taken over every picture shown: the absolute difference
// between its time and the master clock at the moment it was shown (median,
// 95th percentile, largest). It takes any file, so it is also the way to try
// the player on real files:
//
//   bench_player FILE [--seconds N] [--size WxH] [--hook-effects]
//
// --hook-effects turns the hook on and runs the whole effect chain (text,
// picture, colour, exposure) on every picture, as the watermark editor does.

#include "effects/ApplyFrameEffects.h"
#include "media/FFmpegLoader.h"
#include "player/TCustomPlayer.h"
#include "player/ui/TPlayerDisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct TBenchOptions
{
    QString File;
    double Seconds = 0; // 0: until the end
    int Width = 640, Height = 360;
    bool HookEffects = false;
};

int Usage()
{
    std::fprintf(stderr, "usage: bench_player FILE [--seconds N] [--size WxH] [--hook-effects]\n");
    return 2;
}

bool ParseOptions(const QStringList& arguments, TBenchOptions& options)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == "--seconds" && i + 1 < arguments.size()) {
            bool ok = false;
            options.Seconds = arguments[++i].toDouble(&ok);
            if (!ok || options.Seconds <= 0)
                return false;
        } else if (argument == "--size" && i + 1 < arguments.size()) {
            const QStringList size = arguments[++i].split('x');
            if (size.size() != 2)
                return false;
            options.Width = size[0].toInt();
            options.Height = size[1].toInt();
            if (options.Width <= 0 || options.Height <= 0)
                return false;
        } else if (argument == "--hook-effects") {
            options.HookEffects = true;
        } else if (options.File.isEmpty() && !argument.startsWith("--")) {
            options.File = argument;
        } else {
            return false;
        }
    }
    return !options.File.isEmpty();
}

// The chain the watermark editor runs on its preview: text, a picture,
// colour and exposure, all switched on.
TFrameEffectParams AllEffects(const QString& pictureFile)
{
    TFrameEffectParams params;
    params.WaterMarkText = QStringLiteral("Clarvix preview");
    params.TextFont.Name = QStringLiteral("DejaVu Sans");
    params.TextFont.Size = 24;
    params.TextFont.Color = Qt::yellow;
    params.TextX = 40;
    params.TextY = 40;
    params.WaterMarkImage = pictureFile;
    params.ImageX = 80;
    params.ImageY = 120;
    params.Brightness = 280;
    params.Contrast = 20;
    params.Saturation = 200;
    params.Exposure = 30;
    params.ProcessText = true;
    return params;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Percentile(std::vector<double> sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    const size_t index = std::min(sorted.size() - 1, size_t(std::ceil(fraction * double(sorted.size()))) - 1);
    return sorted[index];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    TBenchOptions options;
    if (!ParseOptions(application.arguments(), options))
        return Usage();
    if (!FFLoader().LoadSet(PlayerLibraries)) {
        std::fprintf(stderr, "bench_player: %s\n", qPrintable(FFLoader().LastError()));
        return 1;
    }
    InstallPlayerDisplay();

    QWidget panel;
    panel.setWindowTitle(QStringLiteral("bench_player"));
    panel.resize(options.Width, options.Height);
    panel.show();

    TFFPlayer player;
    QTemporaryDir pictureFolder;
    TFrameEffectParams effects;
    if (options.HookEffects) {
        const QString pictureFile = pictureFolder.filePath(QStringLiteral("mark.bmp"));
        QImage mark(96, 64, QImage::Format_RGB888);
        mark.fill(QColor(30, 144, 255));
        mark.save(pictureFile, "BMP");
        effects = AllEffects(pictureFile);
        player.SetHook(true);
        player.OnHook = [&effects](QObject*, QImage* bitmap, qint64) { ApplyFrameEffects(*bitmap, effects); };
    }
    player.Statistics().RecordTiming(true);
    bool ended = false;
    player.OnState = [&](QObject*, TPlayState state) {
        if (state == psEnd || state == psStop)
            ended = true;
    };

    const double cpuBefore = CpuSeconds();
    QElapsedTimer played;
    played.start();
    if (!player.Open(options.File, &panel)) {
        std::fprintf(stderr, "bench_player: %s\n", qPrintable(player.LastErrMsg()));
        return 1;
    }
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (ended || (options.Seconds > 0 && played.elapsed() >= options.Seconds * 1000))
            application.quit();
    });
    watch.start();
    application.exec();
    const double playedSeconds = played.elapsed() / 1000.0;
    player.Stop(true);
    const double cpu = CpuSeconds() - cpuBefore;

    std::vector<double> offsets;
    for (double timing : player.Statistics().Timings())
        offsets.push_back(std::fabs(timing) * 1000.0);
    std::sort(offsets.begin(), offsets.end());
    std::printf("dropped=%lld av_median_ms=%.1f av_p95_ms=%.1f av_max_ms=%.1f cpu_s=%.2f played_s=%.2f "
                "peak_kib=%ld\n",
                static_cast<long long>(player.Statistics().Dropped()), Percentile(offsets, 0.5),
                Percentile(offsets, 0.95), offsets.empty() ? 0.0 : offsets.back(), cpu, playedSeconds,
                PeakKib());
    return 0;
}
