/*
 * Turns microsecond counts into the texts of time labels and maps a seek bar's position onto a
 * duration. The three functions are independent and keep no state.
 */
#include "player/PlayTime.h"

#include <cmath>

QString FormatPlayTime(qint64 microseconds)
{
    const qint64 seconds = microseconds / 1000000;
    const qint64 hours = seconds / 60 / 60;
    const qint64 minutes = (seconds / 60) % 60;
    // The remainder within the second, in milliseconds: 3,723,456,789 µs gives 3723 s, so 1 h, 2
    // min, 3 s and 456789 × 1000 / 1000000 = 456 ms, shown as "01:02:03.456".
    const qint64 milliseconds = microseconds % 1000000 * 1000 / 1000000;
    return QString::asprintf("%.2lld:%.2lld:%.2lld.%.3lld", static_cast<long long>(hours),
                             static_cast<long long>(minutes), static_cast<long long>(seconds % 60),
                             static_cast<long long>(milliseconds));
}

QString FormatPlayLength(qint64 microseconds)
{
    // Rounds to the nearest second, so 1,499,999 µs shows as "0:00:01". Zero and negative lengths
    // both give 0:00:00.
    const qint64 seconds = microseconds > 0 ? std::llround(double(microseconds) / 1000000.0) : 0;
    return QString::asprintf("%lld:%.2lld:%.2lld", static_cast<long long>(seconds / 3600),
                             static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}

qint64 SeekBarTime(int position, int maximum, qint64 duration)
{
    if (maximum <= 0)
        return 0;
    // Position 50 of 200 over 10,000,000 µs gives 2,500,000.
    return static_cast<qint64>(double(position) / double(maximum) * double(duration));
}
