/*
 * Helpers for the run tests: a wait that keeps processing events until a condition holds, and a
 * codec lookup in ffprobe's JSON facts.
 */
#include "RunTesting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

bool ProcessEventsUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is checked before each 10 ms round of events and 1 ms sleep, and the wait
    // gives up once more than limitMs has passed.
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QString StreamCodec(const QJsonObject& facts, const QString& type)
{
    // The first stream whose codec_type matches wins, and an empty string comes back when none
    // does.
    for (const QJsonValue& stream : facts["streams"].toArray())
        if (stream["codec_type"].toString() == type)
            return stream["codec_name"].toString();
    return {};
}
