// The entry point: start-up in its fixed order, the main loop, the shutdown,
// and the handlers that end a failure's trail.
#include "app/Startup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <utility>

#include <lua.hpp>

#include "DxLib.h"
#include "Exlorn.h"
#include "Pellimar.h"
#include "app/Loader.h"
#include "app/MainLoop.h"
#include "core/BaseState.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "core/Managers.h"
#include "core/SavePaths.h"
#include "core/Sound.h"
#include "core/TextData.h"
#include "core/TextFunctions.h"
#include "core/Trace.h"
#include "stagedsave/StagedSave.h"
#include "win32/MessageBox.h"
#include "win32/Resource.h"
#include "win32/Sjis.h"
#include "win32/System.h"
#include "win32/Thread.h"

namespace {

// Takes the game from process start to exit code: settings and folders, the kit, the script
// states, the data libraries, fonts, the loader thread, the main loop, then the teardown in
// ShutDown. RunProgram holds that order, and the steps hand their results on through globals such
// as gLanguage, gDataFolder and the module and font handles, so a step moved ahead of the one that
// fills its global reads an unset value. A command line with "-measure=" branches off after the
// library checks and writes a text report instead of starting the game. RunEntryGuard encloses the
// whole run and turns exceptions into an exit code.
constexpr LCID kJapaneseLocale = 1041;
constexpr int kConfigSkippedValues = 12;
constexpr int kLowVideoMemory = 12800000;

// Windows finds a font by the face name stored inside it, not by its file name, so each face here
// has to match the content of the font file it is paired with in RegisterFontFiles.
const char* const kMainFace = "azuki_font";
const char* const kSubFace = "YOzFontM97";
const char* const kMainFontFile = "alead.data";
const char* const kSubFontFile = "reading.data";
constexpr int kMainFontSize = 25;
constexpr int kSubFontSize = 20;
constexpr int kFontThickness = 4;

// RunEntryGuard shows this text as it stands when memory runs out before RunProgram has filled
// gOutOfMemoryText.
const char* const kOutOfMemoryJa = "メモリ領域が確保できませんでした。ゲームを終了します"_sj;

// One start-up text in both languages.
struct Message {
    const char* english;
    const char* japanese;
    // The language is looked up at each call, so these constants can be built before gLanguage is
    // decided and still come out in the right language.
    const char* Text() const { return gLanguage == 1 ? english : japanese; }
};

const Message kSaveFolderFailed{"ERROR: Could not create the save folder. The game will run but cannot save.",
                                "ERROR!! セーブデータの作成に失敗しました。このまま続けてもセーブできません"_sj};
const Message kKitFailed{"Failed to initialize DirectX.", "DirectXの初期化に失敗しました"_sj};
const Message kHalfColour{
    "Your display is set to Half Color (16-bit). True Color is recommended. Continue anyway?",
    "モニタ色数がHalf Color(16ビット)になっています。True Colorを推奨します。このまま続けますか？"_sj};
const Message kHalfColourNote{"Some text colors may be hard to read.", "一部文字色が見づらくなる可能性があります"_sj};
const Message kFontsMissing{"The bundled fonts were not found. Continue anyway?",
                            "フォントが見つかりません。このままゲームを続けますか"_sj};
const Message kFontSubstitute{"A substitute font will be used. Some text may be misaligned.",
                              "代用フォントを使用します。一部表記がずれる可能性があります"_sj};
const Message kLoaderNotStarted{"Could not start the resource loading thread.",
                                "資源ロードスレッドを開始できませんでした。"_sj};

// Holds the address of the module global, not its value: the same address is the key under which
// LoadRecorded stored the load error in gLibraryErrors.
struct VersionCheck {
    HMODULE* module;
    const char* file;
    int textId;
    const char* expected;
    Message mismatch; // also for a library that is missing or not whole: its text is then empty
};

// Why each library that start-up loads did not load (the last error of its
// LoadLibraryA), by its handle.
std::map<const HMODULE*, DWORD> gLibraryErrors;

HMODULE LoadRecorded(HMODULE* handle, const char* file)
{
    *handle = LoadLibraryA(file);
    // C++17 evaluates the right side of an assignment first, so GetLastError is read before the
    // map insertion can allocate and disturb the value. A later successful load erases the entry
    // again.
    if (*handle == nullptr) gLibraryErrors[handle] = GetLastError();
    else gLibraryErrors.erase(handle);
    return *handle;
}

bool IsMissingError(DWORD error)
{
    return error == ERROR_MOD_NOT_FOUND || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The box has no owner window, so it can be shown before the kit has made one. The caller waits
// until the player closes it.
void ShowBox(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK); }

// A plain, case-sensitive substring search: a switch is found anywhere in the text, even inside a
// longer word.
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The data folder of the utility library; the game's own files live below
// the working directory whatever it says.
void SetDataFolder()
{
    char buffer[CPellimar::kFolderBufferSize] = {};
    CPellimar pellimar;
    pellimar.GetDataFolder(buffer);
    gDataFolder = buffer;
    gDataFolder = ".\\";
}

void MakeSaveFolder()
{
    // The save folder is tried only when the data folder is there. A failure is told to the player
    // and start-up goes on.
    const bool made =
        MakeSureDirectoryPathExists(gDataFolder.c_str()) && MakeSureDirectoryPathExists(SaveFolder().c_str());
    if (!made) ShowBox(kSaveFolderFailed.Text(), "TAVRIN MORVADE");
}

// The main thread's check from inside a script call that runs long: the
// window's messages are read as the main loop reads them.
bool QuitRequestedDuringScript() { return ProcessMessage() != 0; }

// Has to run before DxLib_Init: the window mode, the Direct3D version and the log switch are
// choices the kit reads while it initializes.
void SetUpKit(const std::string& commandLine)
{
    kit::SetDiagnosticHandler(TrailKitDiagnostic);
    SetMouseDispFlag(FALSE);
    SetGraphMode(640, 480, 32, gFps);
    ChangeWindowMode(TRUE);
    SetWindowSizeChangeEnableFlag(TRUE, TRUE);
    SetMainWindowText("TAVRIN MORVADE");
    SetMultiThreadFlag(TRUE);
    // Without "-d3d11" the kit is held to Direct3D 9; with it, the kit's own choice of version
    // stands.
    if (!Contains(commandLine, "-d3d11")) SetUseDirect3DVersion(DX_DIRECT3D_9);
    SetOutApplicationLogValidFlag(Contains(commandLine, "-dxlog") ? TRUE : FALSE);
    // The _sj texts reach the kit as Shift-JIS bytes, so its char strings must be read in that
    // encoding or Japanese text would come out garbled.
    SetUseCharCodeFormat(DX_CHARCODEFORMAT_SHIFTJIS);
}

// False when the player answered No to the 16-bit question.
bool CheckColourDepth()
{
    if (GetColorBitDepth() != 16) return true;
    // Only an explicit No stops the game; a box that fails to open returns 0 and counts as going
    // on.
    if (MessageBoxA(nullptr, kHalfColour.Text(), "WARNING SELDRAN MORVADE", MB_YESNO | MB_ICONWARNING) == IDNO) {
        return false;
    }
    ShowBox(kHalfColourNote.Text(), "WARNING SELDRAN MORVADE");
    return true;
}

void CheckVideoMemory()
{
    int all = 0;
    int free = 0;
    GetVideoMemorySize(&all, &free);
    // The total decides, not the free part, and the limit itself is enough: 12799999 sets the
    // flag, 12800000 leaves it alone.
    if (all < kLowVideoMemory) gLowVram = 1;
}

void LoadLogo()
{
    // Resource loads are pointed at data3.dll for this one picture and then put back, so later
    // loads do not look there by accident. gData3Module is known to be loaded here because
    // CheckDataLibraryVersions has already passed.
    SetResourceModule(gData3Module);
    gLogoGraph = LoadGraphToResource(gLanguage == 1 ? 55183 : 55182);
    SetResourceModule(nullptr);
}

// A font file that is missing or holds no font registers nothing: its face
// then falls back to another, which the trail says.
void RegisterFontFiles()
{
    for (const auto& [file, face] : {std::pair{kMainFontFile, kMainFace}, std::pair{kSubFontFile, kSubFace}}) {
        // The call returns the number of fonts added, so 0 means failure. FR_PRIVATE keeps the
        // fonts to this process, and ShutDown must pass the same flag to remove them. The loop
        // goes on after a failure, so both files are tried.
        if (AddFontResourceExA(file, FR_PRIVATE, nullptr) > 0) continue;
        CExlorn log;
        log.WriteLog(std::string("WinMain: the font file ") + file + " is missing or holds no font; the face " + face +
                     " is not registered");
    }
}

// A handle of 0 or below (the kit answers -1) is no font.
bool FontMissing(int handle) { return handle <= 0; }

// False when the fonts are missing and the player answered No.
bool MakeFonts()
{
    RegisterFontFiles();
    const int asDefault = ChangeFont(kMainFace);
    gMainFont = CreateFontToHandle(kMainFace, kMainFontSize, kFontThickness);
    gSubFont = CreateFontToHandle(kSubFace, kSubFontSize, kFontThickness);
    // One bad result of the three is enough to ask the player, and Yes replaces both fonts, not
    // just the one that failed.
    if (asDefault == -1 || FontMissing(gMainFont) || FontMissing(gSubFont)) {
        if (MessageBoxA(nullptr, kFontsMissing.Text(), "Load Error!", MB_YESNO | MB_ICONWARNING) == IDNO) {
            return false;
        }
        ShowBox(kFontSubstitute.Text(), "Load Error!");
        const char* mainFace = gLanguage == 1 ? "Segoe UI" : "ＭＳ Ｐゴシック"_sj;
        const char* subFace = gLanguage == 1 ? "Arial" : "ＭＳ 明朝"_sj;
        ChangeFont(mainFace);
        // A handle that was made must be deleted before its variable is overwritten, or the font
        // could no longer be released.
        if (gMainFont > 0) DeleteFontToHandle(gMainFont);
        if (gSubFont > 0) DeleteFontToHandle(gSubFont);
        gMainFont = CreateFontToHandle(mainFace, kMainFontSize, kFontThickness);
        gSubFont = CreateFontToHandle(subFace, kSubFontSize, kFontThickness);
    }
    ChangeFont(kSubFace);
    return true;
}

// Takes the pointer by reference so that the caller's own variable becomes null. A null pointer is
// fine, since delete ignores it.
template <class T>
void DeleteAndClear(T*& object)
{
    delete object;
    object = nullptr;
}

// Everything after the main loop; returns the exit code.
int ShutDown()
{
    // The current scene is not deleted, but the threads it started end here:
    // nothing may run beside the teardown.
    if (gScene != nullptr) gScene->JoinWorkers();
    // Failure comes from two sources: the flag raised so far, and a nonzero result from joining a
    // loader thread that is still there.
    int exitCode = gLoaderFailed ? 1 : 0;
    if (gLoaderThread != nullptr) {
        // The loop ended while the loader runs (the player asked to quit):
        // a script it runs must not keep the process waiting.
        RequestScriptInterrupt();
        // The join must come before everything below, because the loader could otherwise still be
        // using the managers, script states and libraries while they are freed.
        if (JoinLoaderThread() != 0) exitCode = 1;
    }

    SetMultiThreadFlag(FALSE);
    // The callback is taken away before the graphics go, so that a device restore in the middle of
    // the teardown calls nothing.
    SetGraphicsDeviceRestoreCallbackFunction(nullptr, nullptr);
    if (gLogoGraph != -1) {
        DeleteGraph(gLogoGraph);
        gLogoGraph = -1;
    }

    // The managers go while the libraries are still loaded and the kit still runs, so their
    // destructors find both in place.
    DeleteAndClear(gBgm);
    DeleteAndClear(gSounds);
    DeleteAndClear(gImgManager);
    DeleteTextManagers();

    // An empty string means success. A failure is only logged and does not change the exit code.
    const std::string reportFailure = WriteMissingLoc();
    if (!reportFailure.empty()) {
        CExlorn log;
        log.WriteLog("WriteMissingLoc: " + reportFailure);
    }
    ReleaseAnimTiles();

    // lua_close runs the finalizers of objects still alive in the state, so it comes before the
    // libraries are freed and the kit ends. It must not be given null.
    if (gLuaGeneric != nullptr) lua_close(gLuaGeneric);
    gLuaGeneric = nullptr;
    if (gLuaAttack != nullptr) lua_close(gLuaAttack);
    gLuaAttack = nullptr;

    // Removal needs the same file name and flag as the registration. A font that was never
    // registered just makes the call fail, which is ignored.
    RemoveFontResourceExA(kMainFontFile, FR_PRIVATE, nullptr);
    RemoveFontResourceExA(kSubFontFile, FR_PRIVATE, nullptr);

    if (gData1Module != nullptr) FreeLibrary(gData1Module);
    gData1Module = nullptr;
    if (gSoundModule != nullptr) FreeLibrary(gSoundModule);
    gSoundModule = nullptr;
    if (gData2Module != nullptr) FreeLibrary(gData2Module);
    gData2Module = nullptr;

    // Ends the kit last, after everything that holds its handles has been released.
    DxLib_End();
    return exitCode;
}

// The exit code is -1 when the kit does not start, 0 when a check fails or the player declines to
// go on, and otherwise what the report or ShutDown returns.
int RunProgram()
{
    const std::string commandLine = GetCommandLineA() != nullptr ? GetCommandLineA() : "";

    // A first guess from the locale alone, in force until DecideLanguage runs; that call needs
    // gDataFolder, which SetDataFolder fills in between.
    gLanguage = GetUserDefaultLCID() == kJapaneseLocale ? 0 : 1;
    SeedRandomSource(std::getenv("TAVRIN_SEED"), std::time(nullptr));
    SetDataFolder();
    gLanguage = DecideLanguage(GetUserDefaultLCID(), gDataFolder, commandLine);
    // Comes after the language is settled, because its error message is chosen by gLanguage.
    MakeSaveFolder();
    // A save that a crash interrupted is made whole before the title looks
    // for the suspend slot.
    RecoverStagedSaves(SaveFolder());

    SetUpKit(commandLine);
    if (DxLib_Init() == -1) {
        ShowBox(kKitFailed.Text(), "ERROR");
        return -1;
    }
    // Both script calls come before InitLuaState, so the states start with no interrupt pending
    // and with the quit poll in place.
    ResetScriptInterrupt();
    SetScriptQuitPoll(QuitRequestedDuringScript);
    // By default a change between window and full screen makes the kit drop its loaded graphics;
    // FALSE keeps them.
    SetChangeScreenModeGraphicsSystemResetFlag(FALSE);
    SetDrawMode(DX_DRAWMODE_NEAREST);
    SetDrawScreen(DX_SCREEN_BACK);
    // Keeps the game running while its window is not the active one.
    SetAlwaysRunFlag(TRUE);

    InitLuaState(gLuaGeneric, gGenericScriptName);
    InitLuaState(gLuaAttack, gAttackScriptName);

    LoadDataLibraries();
    // Japanese keeps the values these two globals already have; only English moves them.
    if (gLanguage == 1) {
        gTextListBase = 12100;
        gTextImgBase = 26000;
    }
    InitLocalization(gLanguage, gData2Module);
    // Translated ahead of need, so that the out-of-memory handler can show it without allocating.
    // It has to follow InitLocalization.
    gOutOfMemoryText = Translate(kOutOfMemoryJa);

    if (!CheckDataLibraryVersions()) return 0;
    ChooseSoundLibrary();
    if (!CheckColourDepth()) return 0;
    CheckVideoMemory();

    // The report needs the kit for its font and the checked libraries, but no logo, loader or main
    // loop. As ShutDown is not reached on this path, the kit is ended here.
    std::string reportName;
    if (FindMeasureFileName(commandLine, reportName)) {
        const int result = WriteTextMetricsReport(reportName.c_str());
        DxLib_End();
        return result;
    }

    LoadLogo();
    if (!MakeFonts()) return 0;

    // Without a loader thread the failure flag is set and the main loop is still entered: it ends
    // on that flag, and ShutDown then cleans up as usual and returns 1.
    if (!StartLoaderThread()) {
        ShowBox(kLoaderNotStarted.Text(), "ERROR");
        gLoaderFailed = true;
    }

    gFpsTime = GetNowCount();
    RunMainLoop();
    return ShutDown();
}

// One scenario file of the report; false when it is missing.
bool MeasureScenarioFile(std::FILE* report, const std::string& folder, const std::string& name)
{
    std::string content;
    if (!win32::ReadWholeFile(folder + name, content)) return false;
    int lineNumber = 0;
    std::size_t start = 0;
    // The <= lets a text ending in a newline yield one last empty line, and an empty file one
    // pass. For "ab\ncd" the first pass takes 0 to 2 and sets start to 3; the second finds no
    // newline, takes the rest and stops.
    while (start <= content.size()) {
        std::size_t end = content.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = content.size();
        std::string line = content.substr(start, end - start);
        ++lineNumber;
        while (!line.empty() && line.back() == '\r') line.pop_back();
        // Empty lines and those beginning with * or ; are not measured but have already been
        // counted, so the reported number is the line's true place in the file.
        if (!line.empty() && line[0] != '*' && line[0] != ';') {
            int widest = 0;
            const int rows = GetWrappedTextSize(520, 25, line, gMainFont, &widest);
            std::fprintf(report, "%s,%d,%d,%d\n", name.c_str(), lineNumber, rows, widest);
        }
        if (last) break;
        start = end + 1;
    }
    return true;
}

// A whole decimal number from 0 to 4294967295, nothing else.
bool ParseSeed(const std::string& text, unsigned& seed)
{
    // 4294967295 has ten digits, so a longer text is refused before it could overflow the sum.
    // 4294967296 also has ten and is caught by the range test below. On false, seed is left
    // unchanged.
    if (text.empty() || text.size() > 10) return false;
    unsigned long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFull) return false;
    seed = static_cast<unsigned>(value);
    return true;
}

} // namespace

unsigned SeedRandomSource(const char* setting, std::time_t now)
{
    unsigned seed = static_cast<unsigned>(now);
    // An empty setting counts as none and falls back to the time without a log line.
    if (setting != nullptr && setting[0] != '\0' && !ParseSeed(setting, seed)) {
        seed = static_cast<unsigned>(now);
        CExlorn log;
        log.WriteLog(std::string("TAVRIN_SEED is not a number from 0 to 4294967295 and is ignored: ") + setting);
    }
    SeedGameRand(seed);
    // Setting TAVRIN_SEED to the traced number seeds a later run the same way.
    trace::Line("seed " + std::to_string(seed));
    return seed;
}

// Each later source overrides the one before. On a Japanese system (0), a thirteenth value of 1
// gives English, and "-lang=ja" turns it back to 0.
int DecideLanguage(LCID locale, const std::string& dataFolder, const std::string& commandLine)
{
    int language = locale == kJapaneseLocale ? 0 : 1;
    std::string config;
    if (win32::ReadWholeFile(dataFolder + "config.txt", config)) {
        std::istringstream in(config);
        int value = 0;
        int read = 0;
        while (read < kConfigSkippedValues && (in >> value)) ++read;
        // Reading stops at the first thing that is not a number, so a short or broken file, like a
        // value such as 2, leaves the locale's choice standing.
        if (read == kConfigSkippedValues && (in >> value) && (value == 0 || value == 1)) language = value;
    }
    if (Contains(commandLine, "-lang=en")) language = 1;
    else if (Contains(commandLine, "-lang=ja")) language = 0;
    return language;
}

// The switch must come last: "-measure=a.csv -dxlog" gives the name "a.csv -dxlog". On false,
// fileName is not touched.
bool FindMeasureFileName(const std::string& commandLine, std::string& fileName)
{
    static const std::string kSwitch = "-measure=";
    const std::size_t at = commandLine.find(kSwitch);
    if (at == std::string::npos) return false;
    fileName = commandLine.substr(at + kSwitch.size());
    return true;
}

// Reports nothing itself: CheckDataLibraryVersions turns the recorded errors into messages for
// data1, data2 and data3, while the sound library is left to ChooseSoundLibrary.
void LoadDataLibraries()
{
    LoadRecorded(&gData1Module, "data1.dll");
    LoadRecorded(&gSoundModule, "data1_2.dll");
    LoadRecorded(&gData3Module, "data3.dll");
    LoadRecorded(&gData2Module, "data2.dll");
}

bool CheckDataLibraryVersions()
{
    // The version texts must match exactly: "1.27" does not pass where "1.27t" is expected, so a
    // library and its entry here have to change together.
    const VersionCheck checks[] = {
        {&gData1Module,
         "data1.dll",
         999998,
         "1.1",
         {"DATA1.DLL version mismatch.", "DATA1.DLLのバージョンが違います"_sj}},
        {&gData2Module,
         "data2.dll",
         99998,
         "1.27t",
         {"DATA2.DLL version mismatch.", "DATA2.DLLのバージョンが違います。"_sj}},
        {&gData3Module,
         "data3.dll",
         1286608618,
         "1.27",
         {"DATA3.DLL version mismatch.", "DATA3.DLLのバージョンが違います。"_sj}},
    };
    for (const VersionCheck& check : checks) {
        // A library that is missing or not whole has no version text: the
        // player gets the mismatch message, and the trail says which it was.
        std::string why;
        // The tests run from the coarsest to the finest: the text is read only from a library that
        // loaded and is whole, since the resource of a truncated file may not be there.
        if (*check.module == nullptr) {
            const auto recorded = gLibraryErrors.find(check.module);
            // A null handle with no recorded error, as when no load was tried, counts as missing.
            const DWORD error = recorded != gLibraryErrors.end() ? recorded->second : ERROR_MOD_NOT_FOUND;
            if (IsMissingError(error)) why = "is missing";
            else if (error == ERROR_BAD_EXE_FORMAT) why = "is damaged: empty, or no resource library";
            else why = "cannot be read (error " + std::to_string(error) + ")";
        } else if (!win32::IsLibraryWhole(*check.module)) {
            why = "is damaged: the file is cut short";
        } else if (GetTextDataFromResource(*check.module, check.textId, 0) != check.expected) {
            why = "is of another version";
        }
        if (!why.empty()) {
            CExlorn log;
            log.WriteLog(std::string("WinMain: ") + check.file + " " + why);
            ShowBox(check.mismatch.Text(), "ERROR SELDRAN MORVADE");
            return false;
        }
    }
    return true;
}

void ChooseSoundLibrary()
{
    // Releases the library taken by LoadDataLibraries first, as its handle is about to be
    // overwritten. Unlike the other libraries, a sound library that does not load leaves the game
    // running, only without its sounds.
    if (gSoundModule != nullptr) FreeLibrary(gSoundModule);
    gSoundModule = LoadLibraryA("data1_3.dll");
    if (gSoundModule == nullptr) gSoundModule = LoadLibraryA("data1_2.dll");
    if (gSoundModule == nullptr) {
        CExlorn log;
        log.WriteLog("WinMain: neither data1_3.dll nor data1_2.dll loads; the sounds and music they hold are not "
                     "played");
    }
}

namespace {

// A failure of "-measure=", told on the standard error and in the trail.
void TellMeasureFailure(const std::string& what)
{
    std::fprintf(stderr, "tavringame: -measure=: %s\n", what.c_str());
    CExlorn log;
    log.WriteLog("WinMain: -measure=: " + what);
}

} // namespace

int WriteTextMetricsReport(const char* fileName)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        TellMeasureFailure("no report file name follows the switch");
        return kReportNotWritten;
    }
    // Cleared so that a value left by an earlier call is not reported as the reason for this one.
    errno = 0;
    std::FILE* report = win32::OpenFile(fileName, "wb");
    if (report == nullptr) {
        TellMeasureFailure(std::string("the report ") + fileName + " cannot be created: " + std::strerror(errno));
        return kReportNotWritten;
    }

    // MakeFonts is not run on this path, so the main font is made here, without asking the player
    // anything.
    RegisterFontFiles();
    gMainFont = CreateFontToHandle(kMainFace, kMainFontSize, kFontThickness);

    std::fputs("file,line,rows,max_px\n", report);
    const std::string folder = gLanguage == 1 ? "resource\\scenario\\en\\" : "resource\\scenario\\";
    std::string missing;
    // A missing file does not stop the report; its name is added to a comma-separated list that is
    // told at the end.
    auto measure = [&](const std::string& name) {
        if (!MeasureScenarioFile(report, folder, name)) missing += (missing.empty() ? "" : ", ") + name;
    };
    for (int i = 0; i <= 24; ++i) measure("text" + std::to_string(i) + ".txt");
    measure("text29.txt");
    measure("text34.txt");
    measure("shienkaiwa.txt");

    // The error mark must be read before fclose, which ends the stream. The result of fclose
    // counts too, because buffered rows are written out there and a full disk may show only then.
    const bool failedBefore = std::ferror(report) != 0;
    errno = 0;
    const bool closed = std::fclose(report) == 0;
    if (failedBefore || !closed) {
        // When the error came from an earlier write and closing succeeded, errno is still 0 from
        // the reset above; EIO stands in so that the message does not read as success.
        TellMeasureFailure(std::string("the report ") + fileName +
                           " could not be written: " + std::strerror(errno != 0 ? errno : EIO));
        return kReportNotWritten;
    }
    // The rows of the files that were found are already in the finished report; the result 1 only
    // says that it is incomplete.
    if (!missing.empty()) {
        TellMeasureFailure("scenario texts missing in " + folder + ": " + missing);
        return 1;
    }
    return 0;
}

int RunEntryGuard(const std::function<int()>& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        // Both choices are texts that already exist, so nothing is allocated here while memory is
        // short.
        ShowBox(gOutOfMemoryText.empty() ? kOutOfMemoryJa : gOutOfMemoryText.c_str(), "ERROR");
        return 0;
    } catch (CExlorn* e) {
        // Errors are thrown as pointers, so the handler owns the object and deletes it once it is
        // logged. A null pointer can also land in this handler, hence the test.
        if (e != nullptr) {
            e->WriteLog("WinMain");
            delete e;
        }
        const std::string text = Translate("エラーが発生しました"_sj);
        ShowBox(text.c_str(), "ERROR");
        return 0;
    } catch (...) {
        CExlorn log;
        log.WriteLog("Error Occured in WinMain");
        return 0;
    }
}

int WinMain() { return RunEntryGuard(RunProgram); }
