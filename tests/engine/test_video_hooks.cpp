// Video hook libraries ("vhook"): loading, entry points, configuration,
// per-frame calls and release. The libraries are compiled for the test with
// the system's C compiler.

#include "OptionTesting.h"

#include "support/TemporaryFolder.h"

#include <QFile>
#include <QProcess>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Counters the test reads back through the library's own symbols.
const char* const CountingHook = R"(
#include <stdint.h>
#include <string.h>
int configure_argc = 0;
char configure_last[256];
int process_calls = 0;
int64_t last_pts = -1;
int release_calls = 0;
static int context_value = 42;
int Configure(void** context, int argc, char* argv[]) {
    configure_argc = argc;
    strncpy(configure_last, argv[argc - 1], sizeof configure_last - 1);
    *context = &context_value;
    return argc > 1 && strcmp(argv[1], "fail") == 0;
}
void Process(void* context, void* picture, int pixFmt, int width, int height, int64_t pts) {
    if (context == &context_value) { ++process_calls; last_pts = pts; }
}
void Release(void* context) { if (context == &context_value) ++release_calls; }
)";
// Each of these libraries has only one of the two entry points, so that the test can check each
// refusal on its own.
const char* const ProcessOnly = "#include <stdint.h>\n"
                                "void Process(void* c, void* p, int f, int w, int h, int64_t t) {}\n";
const char* const ConfigureOnly = "int Configure(void** c, int n, char* v[]) { return 0; }\n";

// Each test gets a fresh task from NewTask and a temporary folder that holds the C sources and the
// compiled libraries.
class VideoHooks : public ::testing::Test
{
protected:
    void SetUp() override { Task = NewTask(); }

    // Compiles C source into a shared library in the test's folder.
    QString Library(const QString& name, const char* source)
    {
        const QString sourcePath = Folder.FilePath(name + ".c");
        const QString libraryPath = Folder.FilePath(name + ".so");
        QFile file(sourcePath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(source);
        file.close();
        QProcess compiler;
        // Returns an empty path when cc cannot be run, fails or takes longer than 60 seconds, and
        // the tests then skip rather than fail.
        compiler.start("cc", {"-shared", "-fPIC", "-o", libraryPath, sourcePath});
        if (!compiler.waitForFinished(60000) || compiler.exitCode() != 0)
            return QString();
        return libraryPath;
    }
    QString Failure(const QString& value)
    {
        // Returns the message that SetOption throws for the "vhook" option; the tests read an
        // empty message as the option being accepted.
        return ThrownMessage([&] { Task->SetOption("vhook", value); });
    }

    TTemporaryFolder Folder;
    std::unique_ptr<TFFmpeg> Task;
};

TEST(VideoHookArguments, SplitAtBarsOrBlanks)
{
    EXPECT_EQ(SplitVideoHookArguments("lib.so -a 1"), (QStringList{"lib.so", "-a", "1"}));
    // With bars in the value, only the bars split it, so blanks stay inside a piece ("my lib.so",
    // "-a 1") and the empty piece between "||" is dropped. Without bars, blanks split it, and a
    // value of blanks alone gives no pieces.
    EXPECT_EQ(SplitVideoHookArguments("my lib.so|-a 1||x"), (QStringList{"my lib.so", "-a 1", "x"}));
    EXPECT_TRUE(SplitVideoHookArguments("  ").isEmpty());
    QStringList many;
    for (int n = 0; n < 300; ++n)
        many << "a";
    // 300 words are cut down to 254 pieces.
    EXPECT_EQ(SplitVideoHookArguments(many.join(' ')).size(), 254);
}

TEST_F(VideoHooks, AConfiguredHookSeesFramesAndIsReleased)
{
    const QString library = Library("counting", CountingHook);
    if (library.isEmpty())
        GTEST_SKIP() << "no C compiler";
    // The value splits into three arguments, the library path, "-t" and "hello world", so
    // Configure sees argc 3 and copies "hello world" as the last one. Configure succeeds because
    // argv[1] is not "fail".
    Task->SetOption("vhook", library + "|-t|hello world");
    EXPECT_TRUE(Task->Opts().UsingVhook);
    EXPECT_EQ(Task->VideoHooks.Count(), 1);

    // With RTLD_NOLOAD a handle comes back only when the library is already loaded, so a non-null
    // handle shows that the task has loaded it. The handle also counts as a reference, which is
    // why dlclose follows at the end.
    void* handle = dlopen(library.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    const auto counter = [&](const char* name) { return *static_cast<int*>(dlsym(handle, name)); };
    EXPECT_EQ(counter("configure_argc"), 3);
    EXPECT_STREQ(static_cast<const char*>(dlsym(handle, "configure_last")), "hello world");

    TVideoHookPicture picture{};
    // Process counts only when it is passed the context that Configure set, so a count of 2 shows
    // that the context reached both calls, and last_pts holds the later timestamp.
    Task->VideoHooks.ProcessFrame(picture, 0, 16, 16, 4000);
    Task->VideoHooks.ProcessFrame(picture, 0, 16, 16, 8000);
    EXPECT_EQ(counter("process_calls"), 2);
    EXPECT_EQ(*static_cast<int64_t*>(dlsym(handle, "last_pts")), 8000);

    // Closing the task's files releases its hooks; the library stays loaded for others.
    Task->CloseFiles();
    EXPECT_EQ(counter("release_calls"), 1);
    EXPECT_TRUE(Task->VideoHooks.IsEmpty());

    TLogCapture log;
    // The blank splits the value, so argv[1] is "fail", Configure returns nonzero and the option
    // is refused; the thrown message quotes the whole value.
    EXPECT_EQ(Failure(library + " fail"), "Failed to add video hook function: " + library + " fail");
    EXPECT_TRUE(log.Contains(llError, "Failed to Configure " + library));
    // What the failed Configure made is released at once: the task never will.
    EXPECT_EQ(counter("release_calls"), 2);
    EXPECT_TRUE(Task->VideoHooks.IsEmpty());
    dlclose(handle);
}

// Refusals for a library path that does not exist, an empty value, and libraries that lack an
// entry point.
TEST_F(VideoHooks, MissingLibrariesAndEntryPointsAreRefused)
{
    {
        TLogCapture log;
        EXPECT_EQ(Failure("/no/such/hook.so"), "Failed to add video hook function: /no/such/hook.so");
        EXPECT_TRUE(log.Mentions(llError, "/no/such/hook.so"));
    }
    EXPECT_EQ(Failure(""), "Failed to add video hook function: ");
    // A refused value leaves UsingVhook off.
    EXPECT_FALSE(Task->Opts().UsingVhook);

    const QString configureOnly = Library("configure_only", ConfigureOnly);
    const QString processOnly = Library("process_only", ProcessOnly);
    if (configureOnly.isEmpty() || processOnly.isEmpty())
        GTEST_SKIP() << "no C compiler";
    TLogCapture log;
    // A library without Process is refused even when no arguments are given, while a library
    // without Configure is refused only once it is passed an argument.
    EXPECT_FALSE(Failure(configureOnly).isEmpty());
    EXPECT_TRUE(log.Contains(llError, "Failed to find Process entrypoint in " + configureOnly));
    EXPECT_FALSE(Failure(processOnly + " arg").isEmpty());
    EXPECT_TRUE(log.Contains(llError, "Failed to find Configure entrypoint in " + processOnly));
    // Without arguments a hook needs no Configure.
    EXPECT_TRUE(Failure(processOnly).isEmpty());
    EXPECT_TRUE(Task->Opts().UsingVhook);
}

} // namespace
