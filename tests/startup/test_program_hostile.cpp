// The program against scripts and files that once hung or crashed it: a title
// script that never returns (on the loader thread, and on the main thread),
// ended by a quit request from outside; a model a script loads that the
// importer must never see.
#include "StartupTestSupport.h"

#include <algorithm>
#include <cstdio>

using namespace startuptest;

namespace {

class HostileRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(TAVRIN_TEST_TMP) / ("hostile-" + TestName() + "-" + std::to_string(::getpid()));
        Fresh();
    }
    // A new copy of the runtime folder.
    void Fresh()
    {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        CopyRuntimeFolder(dir_);
    }
    void TearDown() override
    {
        if (!HasFailure()) fs::remove_all(dir_);
    }

    // Later definitions win: the title script with `lua` appended.
    void AppendToTitleScript(const std::string& lua)
    {
        const fs::path title = dir_ / "title.bin";
        WriteFile(title, ReadFile(title) + "\n" + lua + "\n");
    }

    fs::path dir_;
};

} // namespace

TEST_F(HostileRunTest, AnEndlessScriptDoesNotOutliveAQuitRequest)
{
    // "started" is written just before the loop, so the request comes while
    // the script runs: on the loader thread (Init) or the main thread (DrawTitle).
    const struct {
        const char* what;
        const char* lua;
    } cases[] = {
        {"Init on the loader thread", "local original = Init\n"
                                      "function Init() io.open('started', 'w'):close() while true do end end"},
        {"DrawTitle on the main thread", "function DrawTitle() io.open('started', 'w'):close() while true do end end"},
        {"a loop that catches every error",
         "function DrawTitle() io.open('started', 'w'):close() while true do pcall(function() for i = 1, 100 do end end) end end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        AppendToTitleScript(c.lua);
        const QuitRequest quit{"started", 300};
        const ProgramRun run = RunProgram(dir_, {"-lang=en"}, {}, &quit);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_GE(run.msFromQuitToExit, 0);
        EXPECT_LT(run.msFromQuitToExit, 5000);                            // a second when the machine is not loaded
        EXPECT_FALSE(Contains(run.output, "[messagebox]")) << run.output; // no error box for the interruption
        std::printf("%s: ended %d ms after the quit request\n", c.what, run.msFromQuitToExit);
    }
}

TEST_F(HostileRunTest, AModelTheImporterMustNotSeeFailsItsLoadFromAScript)
{
    // A material list that names a material it does not hold: this file ended
    // the game with a segmentation fault inside the importer.
    WriteFile(dir_ / "bad.x", "xof 0302txt 0032\nMesh{3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;MeshMaterialList{1;1;0;;}}\n");
    // The handle is written whole under its final name, and the run is asked to
    // quit once it is there: a frame count could end a slow run before the
    // loader thread reaches Init.
    AppendToTitleScript("local original = Init\n"
                        "function Init() local f = io.open('handle.tmp', 'w') f:write(MV1LoadModel('bad.x')) f:close() "
                        "os.rename('handle.tmp', 'handle.txt') original() end");
    const QuitRequest quit{"handle.txt", 100};
    const ProgramRun run = RunProgram(dir_, {"-lang=en"}, {}, &quit);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadFile(dir_ / "handle.txt"), "-1");
    const std::vector<std::string> trail = TrailMessages(dir_ / "data-home");
    EXPECT_EQ(
        std::count(trail.begin(), trail.end(), "kit: model refused: a face names a material the list does not hold"), 1)
        << run.output;
}
