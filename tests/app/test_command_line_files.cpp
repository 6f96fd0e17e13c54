#include "app/CommandLineFiles.h"

#include <gtest/gtest.h>

TEST(CommandLineFiles, ArgumentsBecomeTheAddressesOfADrop)
{
    const QString cwd = QStringLiteral("/home/user/videos");
    struct Case
    {
        const char* argument;
        const char* localFile; // nullptr: a URL that names no local file
    } cases[] = {
        {"clip.mp4", "/home/user/videos/clip.mp4"},
        {"/media/card/DCIM/MVI_0001.MOV", "/media/card/DCIM/MVI_0001.MOV"},
        {"sub/../other/./x.mkv", "/home/user/videos/other/x.mkv"},
        {"../up.avi", "/home/user/up.avi"},
        // What a file manager passes for %U, percent-encoded.
        {"file:///tmp/with%20blank%20%23hash.mp4", "/tmp/with blank #hash.mp4"},
        {"FILE:///tmp/upper.mp4", "/tmp/upper.mp4"},
        // A colon, "#" and "?" are parts of a file name here, not of an address.
        {"take:2.mp4", "/home/user/videos/take:2.mp4"},
        {"/srv/a#b?c.mp4", "/srv/a#b?c.mp4"},
        {"-dash.mp3", "/home/user/videos/-dash.mp3"},
    };
    QStringList arguments;
    for (const Case& c : cases)
        arguments << QString::fromUtf8(c.argument);

    const QList<QUrl> urls = CommandLineFileUrls(arguments, cwd);
    ASSERT_EQ(std::size_t(urls.size()), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(urls[i].isLocalFile()) << cases[i].argument;
        EXPECT_EQ(urls[i].toLocalFile(), QString::fromUtf8(cases[i].localFile)) << cases[i].argument;
    }
}

TEST(CommandLineFiles, OrderIsKeptAndEmptyArgumentsNameNothing)
{
    const QList<QUrl> urls = CommandLineFileUrls(
        {QStringLiteral("b.mp4"), QString(), QStringLiteral("a.mp4"), QStringLiteral("b.mp4")},
        QStringLiteral("/w"));
    ASSERT_EQ(urls.size(), 3);
    EXPECT_EQ(urls[0].toLocalFile(), QStringLiteral("/w/b.mp4"));
    EXPECT_EQ(urls[1].toLocalFile(), QStringLiteral("/w/a.mp4"));
    // Repeats stay: the file list leaves out what it holds already.
    EXPECT_EQ(urls[2].toLocalFile(), QStringLiteral("/w/b.mp4"));
    EXPECT_TRUE(CommandLineFileUrls({}, QStringLiteral("/w")).isEmpty());
}
