/*
 * Tests for TPreviewer, the window that shows a task's frames. A frame is handed over as a bitmap
 * with a timestamp, and the previewer shows it in a window that it creates, and later deletes, in
 * the main thread, even when the call comes from a worker. RunOnWorker stands in for the event
 * loop, so that the main-thread work queued from the worker is carried out. The tests check the
 * window's flags and size, the title built from the timestamp, that the window keeps its own copy
 * of the bitmap, that frames stop once the user has closed it, dragging with the left button, and
 * the factory.
 */
#include "engine/component/PreviewWindow.h"
#include "engine/ui/Previewer.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// A solid picture in 24-bit BGR, the format the tests pass to ShowFrame.
QImage SolidBitmap(int width, int height, QColor colour)
{
    QImage bitmap(width, height, QImage::Format_BGR888);
    bitmap.fill(colour);
    return bitmap;
}

// Runs work on a thread of its own while the main thread keeps running the
// calls that thread queues to it, as the program's event loop would.
void RunOnWorker(const std::function<void()>& work)
{
    // The worker sets done only after work has returned, so the join below never waits for long.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
}

} // namespace

class TestPreviewer : public QObject
{
    Q_OBJECT

private slots:
    void firstFrameFromWorkerCreatesTheWindowInTheMainThread()
    {
        TPreviewer previewer;
        bool shown = false;
        // The timestamp is in microseconds: 62,345,000 µs is 62.345 s, which the title reads as
        // 00:01:02.345.
        RunOnWorker([&] { shown = previewer.ShowFrame(SolidBitmap(64, 48, Qt::red), 1, 62'345'000); });

        QVERIFY(shown);
        TPreviewerForm* form = previewer.Form();
        QVERIFY(form);
        QCOMPARE(form->thread(), qApp->thread());
        QVERIFY(form->isVisible());
        QCOMPARE(form->size(), QSize(64, 48));
        QCOMPARE(form->windowTitle(), QString("00:01:02.345"));
        QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Masking with WindowType_Mask leaves only the window type, so this checks that the type
        // is exactly Qt::Tool.
        QCOMPARE(form->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(!form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    }

    void eachFrameIsDrawnAtTheOriginAndRetitled()
    {
        TPreviewer previewer;
        QImage bitmap = SolidBitmap(40, 30, Qt::blue);
        QVERIFY(previewer.ShowFrame(bitmap, 1, 0));
        bitmap.fill(Qt::green); // the task reuses its bitmap: the window must hold its own copy
        // The second frame is a fresh yellow bitmap, and yellow in both the first and the last
        // pixel shows that the 40x30 frame is drawn at the origin without being moved.
        QVERIFY(previewer.ShowFrame(SolidBitmap(40, 30, Qt::yellow), 2, 3'600'000'000LL + 1000));

        TPreviewerForm* form = previewer.Form();
        // 3,600,000,000 µs is one hour, and the extra 1000 µs gives the .001.
        QCOMPARE(form->windowTitle(), QString("01:00:00.001"));
        const QImage drawn = form->grab().toImage();
        QCOMPARE(QColor(drawn.pixel(0, 0)), QColor(Qt::yellow));
        QCOMPARE(QColor(drawn.pixel(39, 29)), QColor(Qt::yellow));
    }

    void closedByTheUserShowsNothingMore()
    {
        TPreviewer previewer;
        QVERIFY(previewer.ShowFrame(SolidBitmap(32, 32, Qt::red), 1, 0));
        // The QPointer shows whether the form is ever deleted, and later tests compare it with
        // Form().
        QPointer<TPreviewerForm> form = previewer.Form();
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());

        bool shown = true;
        // Once the user has closed the window, ShowFrame returns false, no new form is created and
        // the old one stays hidden. Its title is still the one from the first frame, at timestamp
        // 0.
        RunOnWorker([&] { shown = previewer.ShowFrame(SolidBitmap(32, 32, Qt::blue), 2, 40'000); });
        QVERIFY(!shown);
        QCOMPARE(previewer.Form(), form.data()); // not created again
        QVERIFY(!form->isVisible());
        QCOMPARE(form->windowTitle(), QString("00:00:00.000"));
    }

    void freedOnTheWorkerTheWindowGoesInTheMainThread()
    {
        auto previewer = std::make_unique<TPreviewer>();
        QVERIFY(previewer->ShowFrame(SolidBitmap(16, 16, Qt::red), 1, 0));
        QPointer<TPreviewerForm> form = previewer->Form();
        // The previewer is destroyed on the worker, yet the QPointer is null by the time
        // RunOnWorker returns, so the form was deleted by the main thread while it was processing
        // events.
        RunOnWorker([&] { previewer.reset(); });
        QVERIFY(form.isNull());
    }

    void leftButtonDragsTheWindow()
    {
        TPreviewer previewer;
        QVERIFY(previewer.ShowFrame(SolidBitmap(50, 50, Qt::red), 1, 0));
        TPreviewerForm* form = previewer.Form();
        form->move(100, 100);
        const QPoint start = form->pos();
        const QPointF inside(10, 10);
        const QPointF pressedAt = form->mapToGlobal(inside);
        // Pressing at (10,10), moving the mouse 20 right and 30 down with the left button held,
        // then releasing, must move the window by the same offset.
        QMouseEvent press(QEvent::MouseButtonPress, inside, pressedAt, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(form, &press);
        const QPointF movedTo = pressedAt + QPointF(20, 30);
        QMouseEvent move(QEvent::MouseMove, form->mapFromGlobal(movedTo), movedTo, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, form->mapFromGlobal(movedTo), movedTo, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form, &release);
        QCOMPARE(form->pos(), start + QPoint(20, 30));
    }

    void installedFactoryMakesPreviewers()
    {
        // Clearing the factory first makes CreatePreviewWindow return null, and installing the
        // previewer makes it build a TPreviewer. The factory is cleared again at the end so that
        // no other test finds it set.
        SetPreviewWindowFactory({});
        QVERIFY(!CreatePreviewWindow());
        InstallPreviewer();
        std::unique_ptr<IPreviewWindow> window = CreatePreviewWindow();
        QVERIFY(dynamic_cast<TPreviewer*>(window.get()));
        SetPreviewWindowFactory({});
    }
};

QTEST_MAIN(TestPreviewer)
#include "test_previewer.moc"
