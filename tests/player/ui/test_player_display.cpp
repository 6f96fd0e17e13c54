// The player's picture widget inside an owner's panel, and in a window of its
// own when no panel is given.

#include "media/FFmpegLoader.h"
#include "media/MainThread.h"
#include "player/TCustomPlayer.h"
#include "player/ui/TPlayerDisplay.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace {

// Returns the first TPlayerDisplay found among the panel's children, or nullptr when there is
// none; the tests rely on that nullptr to see that Stop took the display out of the panel.
TPlayerDisplay* DisplayIn(QWidget* panel)
{
    return panel->findChild<TPlayerDisplay*>();
}

// Scans the top-level widgets for a TPlayerDisplay and returns the first, or nullptr when the
// player has no window of its own.
TPlayerDisplay* OwnWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* display = dynamic_cast<TPlayerDisplay*>(widget))
            return display;
    return nullptr;
}

// Polls done until it holds or the time runs out, pumping Qt events and ProcessPendingMessages
// every 5 ms in between; the last done() is checked once more, so a condition met right at the
// deadline still counts.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents();
        ProcessPendingMessages();
        QTest::qWait(5);
    }
    return done();
}

} // namespace

class TestPlayerDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before any test slot; a failed library load stops the run with the loader's
        // own error text.
        QVERIFY2(FFLoader().LoadSet(PlayerLibraries), qPrintable(FFLoader().LastError()));
        InstallPlayerDisplay();
    }

    // The picture is painted centred in the panel at the panel's size, and it
    // stays painted while paused.
    void paintsThePictureInsideThePanelAndWhilePaused()
    {
        QWidget panel;
        panel.resize(400, 200);
        panel.show();
        TFFPlayer player;
        QVERIFY(player.Open(TestMediaPath(TTestMedia::VideoAudioMp4), &panel, true));
        TPlayerDisplay* display = DisplayIn(&panel);
        QVERIFY(display);
        // The display exists at once but gets its first picture and the panel's size only later,
        // so both are waited for.
        QVERIFY(WaitUntil([&] { return !display->ShownPicture().isNull(); }));
        QVERIFY(WaitUntil([&] { return display->size() == QSize(400, 200); }));
        // 4:3 in 400x200: 266x200, centred.
        QCOMPARE(display->ShownTarget(), QRect(67, 0, 266, 200));
        const QImage grabbed = display->grab().toImage();
        // The centre of the target is not black only if a picture was actually painted there.
        QVERIFY(grabbed.pixelColor(200, 100) != QColor(Qt::black));
        player.Stop(true);
        // Stop(true) must remove the display from the panel, so no child is left.
        QVERIFY(!DisplayIn(&panel));
    }

    // A click gives the panel the keyboard focus and reaches the panel; a
    // close is ignored.
    void aClickFocusesThePanelAndACloseIsIgnored()
    {
        // Counts the presses that reach the panel, to show that a click on the display is passed
        // on to it.
        class TClickCounter : public QWidget
        {
        public:
            int Presses = 0;

        protected:
            void mousePressEvent(QMouseEvent*) override { ++Presses; }
        };
        QWidget window;
        auto* panel = new TClickCounter;
        panel->setParent(&window);
        panel->setFocusPolicy(Qt::ClickFocus);
        panel->resize(320, 240);
        auto* other = new QLineEdit(&window);
        other->move(0, 250);
        window.resize(320, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Focus is put elsewhere first, so hasFocus afterwards proves that the click moved it to
        // the panel.
        other->setFocus();
        TFFPlayer player;
        QVERIFY(player.Open(TestMediaPath(TTestMedia::VideoAudioMp4), panel, true));
        TPlayerDisplay* display = DisplayIn(panel);
        QVERIFY(display);
        QVERIFY(WaitUntil([&] { return display->isVisible() && display->width() > 0; }));
        // The click lands on the display at (10, 10), not on the panel itself.
        QTest::mouseClick(display, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(panel->hasFocus());
        QCOMPARE(panel->Presses, 1);
        QCloseEvent close;
        QCoreApplication::sendEvent(display, &close);
        // The event was left unaccepted, so the display ignored the close and stays shown.
        QVERIFY(!close.isAccepted());
        QVERIFY(display->isVisible());
        player.Stop(true);
    }

    // No panel: a window of its own captioned "FFPlayer", at the picture's size.
    void withoutAPanelThePictureGetsAWindowOfItsOwn()
    {
        TFFPlayer player;
        QVERIFY(player.Open(TestMediaPath(TTestMedia::VideoAudioMp4), nullptr, true));
        // OwnWindow stays nullptr until the player creates its window, so it is checked before
        // isVisible.
        QVERIFY(WaitUntil([] { return OwnWindow() && OwnWindow()->isVisible(); }));
        TPlayerDisplay* window = OwnWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("FFPlayer"));
        QVERIFY(WaitUntil([&] { return window->size() == QSize(320, 240); }));
        player.Stop(true);
        // After Stop no top-level display may remain.
        QVERIFY(!OwnWindow());
    }
};

// Creates the application object and runs every private slot in order; the moc include supplies
// the code for Q_OBJECT in this source file.
QTEST_MAIN(TestPlayerDisplay)
#include "test_player_display.moc"
