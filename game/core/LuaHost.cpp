// The Lua host: states for script files, re-running a file, the protected call and quitting during a script.
#include "core/LuaHost.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Exlorn.h"
#include "win32/MessageBox.h"
#include "win32/System.h"

namespace {

// The failures whose box has been shown in this run, by what failed.
struct ShownFailures {
    std::mutex mutex;
    std::set<std::string> keys;
};

ShownFailures& GetShownFailures()
{
    static ShownFailures shown;
    return shown;
}

// The name of the global that LuaCall is calling on this thread, if any.
thread_local const char* tCallName = nullptr;

// Shows a script error: the text, an empty caption, an OK button, the first
// time `what` fails; a trail line every time.
int ShowScriptError(const std::string& what, const std::string& text)
{
    {
        CExlorn log;
        log.WriteLog("Lua: " + what + ": " + text);
    }
    ShownFailures& shown = GetShownFailures();
    {
        std::lock_guard lock(shown.mutex);
        if (!shown.keys.insert(what).second) return IDOK;
    }
    return MessageBoxA(nullptr, text.c_str(), "", MB_OK);
}

// Where the function below the top argCount values was defined ("" when it
// is no function), for a failure of a call that has no global's name.
std::string DefinedAt(lua_State* L, int argCount)
{
    if (argCount < 0 || lua_gettop(L) < argCount + 1 || !lua_isfunction(L, -(argCount + 1)) || !lua_checkstack(L, 1))
        return std::string();
    lua_Debug ar{};
    lua_pushvalue(L, -(argCount + 1));
    lua_getinfo(L, ">S", &ar);
    return std::string("function at ") + ar.short_src + ":" + std::to_string(ar.linedefined);
}

// What failed, for its trail line and its one box: the script file and the
// global's name (or where the function was defined).
std::string CalledFunction(const char* scriptFileName, const char* global, const std::string& definedAt)
{
    const std::string file = scriptFileName != nullptr ? scriptFileName : "(no script file)";
    if (global != nullptr) return file + " " + global;
    return file + " " + (definedAt.empty() ? std::string("a value that is no function") : definedAt);
}

// An error raised outside any protected call. Lua would end the process; the
// game's own error path (trail, box, orderly end) takes it instead.
int OnPanic(lua_State* L) { throw new CExlorn("Lua: unprotected error: " + LuaErrorText(L, -1)); }

// --- interrupting a running script ------------------------------------------------------------

using Clock = std::chrono::steady_clock;

constexpr int kHookInstructions = 1000;
constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kWatchInterval = std::chrono::milliseconds(50);
constexpr const char* kInterrupted = "interrupted";

struct RunningCall {
    unsigned long long id;
    lua_State* L;
    std::thread::id thread;
    Clock::time_point since;
};

struct Interrupts {
    std::mutex mutex;
    std::vector<RunningCall> running; // protected calls now running, any thread
    std::vector<lua_State*> hooked;   // states that carry the hook (all of them running)
    unsigned long long nextId = 1;
    std::atomic<bool> interrupted{false};
    std::atomic<bool (*)()> poll{nullptr};
    std::thread::id pollThread;
    Clock::time_point lastPoll;
    // The watch that hooks long calls on the poll thread.
    std::condition_variable wake;
    bool stop = false;
    std::thread watch;

    ~Interrupts()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (watch.joinable()) watch.join();
    }
};

Interrupts& GetInterrupts()
{
    static Interrupts i;
    return i;
}

void InterruptHook(lua_State* L, lua_Debug*)
{
    Interrupts& in = GetInterrupts();
    if (!in.interrupted.load()) {
        bool (*poll)() = in.poll.load();
        if (poll == nullptr || std::this_thread::get_id() != in.pollThread) return;
        const Clock::time_point now = Clock::now();
        if (now - in.lastPoll < kPollInterval) return;
        in.lastPoll = now;
        if (!poll()) return;
        RequestScriptInterrupt();
    }
    // From now on the hook runs at every instruction: a script that catches
    // the error with pcall meets it again at its next instruction, so it
    // leaves every level of the script (at a fixed count the error could
    // land inside the caught function every time).
    lua_sethook(L, InterruptHook, LUA_MASKCOUNT, 1);
    luaL_error(L, kInterrupted);
}

// Caller holds the mutex.
void Hook(Interrupts& in, lua_State* L)
{
    const bool known = std::find(in.hooked.begin(), in.hooked.end(), L) != in.hooked.end();
    if (known && !in.interrupted.load()) return;
    // Lua allows setting a hook from outside the thread that runs the state
    // (its own interpreter does it from a signal handler): the running code
    // sees it at its next instruction count. Once interrupted, every
    // instruction raises.
    lua_sethook(L, InterruptHook, LUA_MASKCOUNT, in.interrupted.load() ? 1 : kHookInstructions);
    if (!known) in.hooked.push_back(L);
}

void WatchLongCalls()
{
    Interrupts& in = GetInterrupts();
    std::unique_lock lock(in.mutex);
    while (!in.stop) {
        in.wake.wait_for(lock, kWatchInterval);
        const Clock::time_point now = Clock::now();
        for (const RunningCall& call : in.running)
            if (call.thread == in.pollThread && now - call.since >= std::chrono::milliseconds(kLongScriptCallMs))
                Hook(in, call.L);
    }
}

// lua_pcall with the call registered as running, so that a quit request can
// reach it. After an interrupt nothing runs: the function and its arguments
// give way to the error text.
int ProtectedCall(lua_State* L, int argCount, int resultCount)
{
    Interrupts& in = GetInterrupts();
    if (in.interrupted.load()) {
        lua_settop(L, -(argCount + 1) - 1);
        lua_pushstring(L, kInterrupted);
        return LUA_ERRRUN;
    }
    unsigned long long id;
    {
        std::lock_guard lock(in.mutex);
        id = in.nextId++;
        in.running.push_back({id, L, std::this_thread::get_id(), Clock::now()});
        if (in.interrupted.load()) Hook(in, L);
    }
    const int status = lua_pcall(L, argCount, resultCount, 0);
    std::lock_guard lock(in.mutex);
    std::erase_if(in.running, [id](const RunningCall& c) { return c.id == id; });
    const bool stillRunning =
        std::any_of(in.running.begin(), in.running.end(), [L](const RunningCall& c) { return c.L == L; });
    if (!stillRunning) {
        auto it = std::find(in.hooked.begin(), in.hooked.end(), L);
        if (it != in.hooked.end()) {
            lua_sethook(L, nullptr, 0, 0);
            in.hooked.erase(it);
        }
    }
    return status;
}

// Reads a script file into bytes, with the messages Lua's own loader gives.
bool ReadScriptFile(const char* name, std::string& bytes, std::string& error)
{
    bytes.clear();
    errno = 0;
    std::FILE* f = win32::OpenFile(name, "rb");
    if (f == nullptr) {
        int e = errno;
        error = std::string("cannot open ") + name;
        if (e != 0) error += std::string(": ") + std::strerror(e);
        return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    int e = std::ferror(f) ? errno : 0;
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    if (!ok) {
        error = std::string("cannot read ") + name;
        if (e != 0) error += std::string(": ") + std::strerror(e);
        return false;
    }
    // As Lua's file loader: a first line starting with '#' is skipped, its
    // line end kept so that line numbers stay right.
    if (!bytes.empty() && bytes[0] == '#') {
        size_t end = bytes.find('\n');
        bytes.erase(0, end == std::string::npos ? bytes.size() : end);
    }
    return true;
}

// Loads the file as a chunk named after it and runs it with all results kept.
// Leaves the error text on the stack on failure. Returns Lua's status.
int LoadAndRun(lua_State* L, const char* name)
{
    if (!lua_checkstack(L, 2)) return LUA_ERRMEM;
    std::string bytes;
    std::string error;
    if (!ReadScriptFile(name, bytes, error)) {
        lua_pushlstring(L, error.data(), error.size());
        return LUA_ERRFILE;
    }
    std::string chunkName = std::string("@") + name;
    int status = luaL_loadbuffer(L, bytes.data(), bytes.size(), chunkName.c_str());
    if (status != 0) return status;
    return ProtectedCall(L, 0, LUA_MULTRET);
}

int RunFile(lua_State* L, const char* name)
{
    if (name == nullptr) return 0;
    int top = lua_gettop(L);
    int status = LoadAndRun(L, name);
    if (status == 0 || ScriptsInterrupted()) return 0;
    std::string text = lua_gettop(L) > top ? LuaErrorText(L, -1) : std::string("not enough memory");
    return ShowScriptError(std::string("script file ") + name, text);
}

} // namespace

void ForgetShownScriptFailures()
{
    ShownFailures& shown = GetShownFailures();
    std::lock_guard lock(shown.mutex);
    shown.keys.clear();
}

std::string LuaErrorText(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER
                           ? lua_tolstring(L, index, &length)
                           : nullptr;
    if (text == nullptr) return "(error object is not a string)";
    return std::string(text, length);
}

namespace {

int (*gBindingsOpener)(lua_State*) = nullptr;

} // namespace

void SetBindingsOpener(int (*open)(lua_State* L)) { gBindingsOpener = open; }

int InitLuaState(lua_State*& state, const char* scriptFileName, int)
{
    state = luaL_newstate();
    if (state == nullptr) throw std::bad_alloc();
    lua_atpanic(state, OnPanic);
    luaL_openlibs(state);
    if (gBindingsOpener != nullptr) gBindingsOpener(state);
    return RunFile(state, scriptFileName);
}

int DoLuaFile(lua_State* L, const char* scriptFileName)
{
    if (L == nullptr) return 0;
    return RunFile(L, scriptFileName);
}

int CallLuaFcuntion(lua_State* L, int argCount, int resultCount, int, const char* scriptFileName)
{
    // The name a LuaCall gave is for this call only, not for calls the
    // function makes in turn.
    const char* global = tCallName;
    tCallName = nullptr;
    if (L == nullptr) return LUA_ERRRUN;
    // A call from a script (no global's name) is known by where its function
    // was defined, read before the call replaces it.
    const std::string definedAt = global == nullptr ? DefinedAt(L, argCount) : std::string();
    int status;
    if (argCount < 0 || resultCount < LUA_MULTRET || lua_gettop(L) < argCount + 1) {
        // Counts that do not match the stack would make Lua read or write
        // outside it: report them as a failed call.
        status = LUA_ERRRUN;
        if (!lua_checkstack(L, 1)) return status;
        lua_pushfstring(L, "CallLuaFcuntion: %d arguments and a function expected on a stack of %d values", argCount,
                        lua_gettop(L));
    } else if (resultCount > argCount && !lua_checkstack(L, resultCount - argCount)) {
        // The results would not fit below Lua's stack limit.
        lua_settop(L, -(argCount + 1) - 1);
        lua_pushfstring(L, "CallLuaFcuntion: no stack space for %d results", resultCount);
        status = LUA_ERRRUN;
    } else {
        status = ProtectedCall(L, argCount, resultCount);
        if (status == 0 || ScriptsInterrupted()) return status;
    }
    ShowScriptError(CalledFunction(scriptFileName, global, definedAt), LuaErrorText(L, -1));
    if (scriptFileName != nullptr) DoLuaFile(L, scriptFileName);
    return status;
}

void SetScriptQuitPoll(bool (*poll)())
{
    Interrupts& in = GetInterrupts();
    std::lock_guard lock(in.mutex);
    in.poll.store(poll);
    in.pollThread = std::this_thread::get_id();
    if (poll != nullptr && !in.watch.joinable()) in.watch = std::thread(WatchLongCalls);
}

void RequestScriptInterrupt()
{
    Interrupts& in = GetInterrupts();
    std::lock_guard lock(in.mutex);
    in.interrupted.store(true);
    for (const RunningCall& call : in.running) Hook(in, call.L);
}

bool ScriptsInterrupted() { return GetInterrupts().interrupted.load(); }

void ResetScriptInterrupt()
{
    Interrupts& in = GetInterrupts();
    std::lock_guard lock(in.mutex);
    in.interrupted.store(false);
}

int LuaNumberToInt(double value)
{
    if (std::isnan(value)) return 0;
    double t = std::trunc(value);
    if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

LuaCall::LuaCall(lua_State* L, const char* function, const char* scriptFileName)
    : L_(L), scriptFileName_(scriptFileName), function_(function), height_(L != nullptr ? lua_gettop(L) : 0),
      exceptionsAtStart_(std::uncaught_exceptions())
{
    if (L_ == nullptr || function == nullptr) return;
    if (!lua_checkstack(L_, 1)) {
        overflow_ = true;
        return;
    }
    lua_getglobal(L_, function);
    functionPushed_ = true;
}

LuaCall::~LuaCall()
{
    if (L_ == nullptr || std::uncaught_exceptions() > exceptionsAtStart_) return;
    lua_settop(L_, height_);
}

bool LuaCall::Reserve(int slots)
{
    if (L_ == nullptr || called_ || overflow_) return false;
    if (!lua_checkstack(L_, slots)) {
        overflow_ = true;
        return false;
    }
    return true;
}

int LuaCall::Call(int resultCount)
{
    if (called_) return status_;
    called_ = true;
    resultCount_ = resultCount < 0 ? 0 : resultCount;
    if (L_ == nullptr) {
        status_ = LUA_ERRRUN;
        errorText_ = "no Lua state";
        return status_;
    }
    if (!functionPushed_ || overflow_) {
        // Nothing was called: the arguments did not fit on the stack.
        lua_settop(L_, height_);
        status_ = LUA_ERRRUN;
        errorText_ = "stack overflow (too many arguments)";
        ShowScriptError(std::string(scriptFileName_ != nullptr ? scriptFileName_ : "(no script file)") + " " +
                            (function_ != nullptr ? function_ : "?"),
                        errorText_);
        return status_;
    }
    tCallName = function_;
    status_ = CallLuaFcuntion(L_, argCount_, resultCount_, 0, scriptFileName_);
    tCallName = nullptr;
    if (status_ != 0) {
        // The error text sits where the function was; the re-run may have
        // left more above it.
        errorText_ = lua_gettop(L_) > height_ ? LuaErrorText(L_, height_ + 1) : std::string();
        lua_settop(L_, height_);
    }
    return status_;
}

bool LuaCall::HasResult(int i) const
{
    return called_ && status_ == 0 && i >= 0 && i < resultCount_ && height_ + 1 + i <= lua_gettop(L_);
}

double LuaCall::Double(int i) const
{
    if (!HasResult(i)) return 0.0;
    return static_cast<double>(lua_tonumber(L_, height_ + 1 + i));
}

int LuaCall::Int(int i) const { return LuaNumberToInt(Double(i)); }

bool LuaCall::IsNumber(int i) const { return HasResult(i) && lua_isnumber(L_, height_ + 1 + i) != 0; }

std::string LuaCall::String(int i) const
{
    if (called_ && status_ != 0) return errorText_;
    if (!HasResult(i)) return std::string();
    size_t length = 0;
    const char* text = lua_tolstring(L_, height_ + 1 + i, &length);
    return text != nullptr ? std::string(text, length) : std::string();
}
