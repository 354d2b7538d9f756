// The Lua host: making a state for a script file, running a script file again,
// and the one protected call through which every script function is invoked.
//
// Script files are Lua 5.1 chunks (source or precompiled) in the working
// directory, named by plain CP932 file names ("generic.bin"). A load or run
// error, and an error inside a called function, shows Lua's error text in a
// message box with an empty caption and an OK button; nothing here throws for
// a script fault.
//
// Calling a script function (the convention every caller follows):
//
//   LuaCall call(gLuaGeneric, "GetUnitListPlace", gGenericScriptName);
//   call.Run(2, page, row);        // arguments pushed in order, 2 results
//   int x = call.Int(0), y = call.Int(1);
//   // the stack height is restored when `call` goes out of scope
//
//   LuaCall(gLuaGeneric, "DrawBelowMessage", gGenericScriptName).Run(0);
//
// After an error (box shown, script file run again) every number result reads
// 0 and every text result reads the error text. Results live on the stack
// until the LuaCall ends: a C function that calls a script function reads its
// results first and pushes its own return values after the LuaCall's scope.
//
// An error raised outside any protected call (for instance by an __index
// handler on the globals while a function is looked up) does not end the
// process as Lua would: it is thrown as a CExlorn pointer, logged.
//
// A C++ exception (a CExlorn pointer) thrown by a C function that a script
// calls passes through the protected call to its caller. The Lua state it
// passed through is left in the middle of that call: close it, do not call
// into it again.
#pragma once

#include <lua.hpp>

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

// Failures of scripts: every failed call of a script function and every
// script file that does not load or run leaves a line in the error trail
// ("Lua: ..."). The box with the error text is shown only the first time a
// function (by its script file and name) or a script file fails in a run, so
// a script that fails on every call cannot bury the game under boxes; later
// failures are quiet and answer as if the box had been confirmed (IDOK).
// Forgets which failures were shown (tests that start again in one process).
void ForgetShownScriptFailures();

// The binding table that every new state receives (script/Bindings.h): the
// program's shell hands it over before main (app/Wiring.h).
// Without one a state has the standard libraries only.
void SetBindingsOpener(int (*open)(lua_State* L));

// Makes a new state in `state`, opens the standard libraries, registers the
// binding table, then loads and runs the script file (no arguments, all its
// results kept on the stack). On an error the box is shown and the state stays
// usable with the error text left on its stack. A null file name runs nothing.
// Returns 0, or the box's answer after an error. Out of memory throws
// std::bad_alloc.
int InitLuaState(lua_State*& state, const char* scriptFileName, int spare = 0);
inline int InitLuaState(lua_State*& state, const std::string& scriptFileName, int spare = 0)
{
    return InitLuaState(state, scriptFileName.c_str(), spare);
}

// Loads and runs the script file again in L. Globals it sets overwrite those
// of earlier runs; globals only an earlier run set stay. Returns 0, or the
// box's answer after an error (the error text is then left on the stack).
int DoLuaFile(lua_State* L, const char* scriptFileName);
inline int DoLuaFile(lua_State* L, const std::string& scriptFileName) { return DoLuaFile(L, scriptFileName.c_str()); }

// Calls the function below the top `argCount` values in protected mode, with
// `resultCount` results (LUA_MULTRET for all). Returns 0 on success. On an
// error shows the error text in a box (the first time that function fails; see
// above) and, when scriptFileName is not null,
// runs that file again (an empty name is tried as a file name too); returns
// the error status. The stack then holds the error text where the function
// was (and whatever the re-run left above it).
int CallLuaFcuntion(lua_State* L, int argCount, int resultCount, int spare, const char* scriptFileName);

// The error text of the value at index: its string form, or a fixed text for
// values that have none (an error raised with a table or nil).
std::string LuaErrorText(lua_State* L, int index);

// Quitting while a script runs. A script that never returns would keep the
// process alive. Once the player has asked to quit, every protected call that
// is running gets a count hook that raises "interrupted" in its state, no box
// is shown and no script file is run again for it, and every later call fails
// at once with the same text.
//
// The thread that draws is inside the script while it runs, so nothing would
// read the window's quit request there: a call on the poll thread that has run
// for longer than a frame could ever take (kLongScriptCallMs) gets the hook
// too, and the hook asks `poll` (at most every 20 ms) whether the player asked
// to quit. No hook is installed on any other call.
constexpr int kLongScriptCallMs = 250;
void SetScriptQuitPoll(bool (*poll)());
void RequestScriptInterrupt();
bool ScriptsInterrupted();
// Forgets an interrupt (tests that start the game again in one process).
void ResetScriptInterrupt();

// One call of a global script function, following the convention above.
class LuaCall {
public:
    // Remembers the stack height of L and pushes the global `function`.
    // scriptFileName (may be null) is run again after an error.
    LuaCall(lua_State* L, const char* function, const char* scriptFileName);
    LuaCall(lua_State* L, const char* function, const std::string& scriptFileName)
        : LuaCall(L, function, scriptFileName.c_str())
    {
    }
    // Restores the remembered height (not while an exception that passed
    // through the state is unwinding: the state must not be touched then).
    ~LuaCall();

    LuaCall(const LuaCall&) = delete;
    LuaCall& operator=(const LuaCall&) = delete;

    // Pushes one argument: integers, enums and reals as numbers, bool as a boolean,
    // texts (CP932 bytes, embedded zeros kept) as strings, a null text as nil.
    template <class T>
    LuaCall& Push(const T& value)
    {
        if (!Reserve(1)) return *this;
        if constexpr (std::is_same_v<T, bool>) {
            lua_pushboolean(L_, value ? 1 : 0);
        } else if constexpr (std::is_enum_v<T>) {
            lua_pushnumber(L_, static_cast<lua_Number>(static_cast<std::underlying_type_t<T>>(value)));
        } else if constexpr (std::is_arithmetic_v<T>) {
            lua_pushnumber(L_, static_cast<lua_Number>(value));
        } else if constexpr (std::is_convertible_v<const T&, std::string_view> &&
                             !std::is_convertible_v<const T&, const char*>) {
            std::string_view text = value;
            lua_pushlstring(L_, text.data(), text.size());
        } else {
            static_assert(std::is_convertible_v<const T&, const char*>, "unsupported argument type");
            const char* text = value;
            if (text != nullptr) lua_pushstring(L_, text);
            else lua_pushnil(L_);
        }
        ++argCount_;
        return *this;
    }

    // Pushes the arguments, then calls with resultCount (0 or more) results.
    // Returns the call's status (0 on success). A LuaCall runs once.
    template <class... Args>
    int Run(int resultCount, const Args&... args)
    {
        (Push(args), ...);
        return Call(resultCount);
    }

    bool Failed() const { return status_ != 0; }
    int Status() const { return status_; }
    int ResultCount() const { return resultCount_; }

    // Result i (0 is the first). A missing result, one that is not a number,
    // and every result after an error read 0; Int truncates toward zero and
    // clamps to the int range (NaN reads 0).
    double Double(int i) const;
    int Int(int i) const;
    // Whether result i is there and is a number (or a text Lua reads as one).
    bool IsNumber(int i) const;
    // Result i as bytes. A missing result reads empty; numbers read in Lua's
    // form; after an error every result reads the error text.
    std::string String(int i) const;

private:
    bool Reserve(int slots);
    int Call(int resultCount);
    bool HasResult(int i) const;

    lua_State* L_;
    const char* scriptFileName_;
    const char* function_ = nullptr;
    int height_;
    int argCount_ = 0;
    int resultCount_ = 0;
    int status_ = 0;
    bool called_ = false;
    bool functionPushed_ = false;
    bool overflow_ = false;
    int exceptionsAtStart_;
    std::string errorText_;
};

// Truncates a script number toward zero into the int range (NaN gives 0).
int LuaNumberToInt(double value);
