// The catch-and-rethrow guard around a method body.
//
//   int StageState::Move() { return exlorn::Guard(exlorn::Form::A, "StageState::Move", [&] { ... }); }
//
// A CExlorn pointer that escapes the body gets one trail line with the method's
// name and is thrown on unchanged. Anything else becomes a new CExlorn on the
// free store, made and logged as the form says, and its pointer is thrown.
// No guard deletes an object: the chain ends where the program decides.
#pragma once

#include <string>
#include <utility>

#include "Exlorn.h"

namespace exlorn {

enum class Form {
    A,  // message "Unhandled exception." + name
    A2, // as A, then WriteLog() once more: the line twice
    B,  // message "Unhandled Exception." + name
    C,  // message "Unhandled Exception occured. " + name (name with its parameter list)
    D,  // default object, WriteLog("Error Occured in " + name)
    E,  // default object, WriteLog(name)
    F,  // default object, WriteLog("Unhanded Exception occured." + name)
};

// The object the catch-all handler of a form throws (already logged).
inline CExlorn* MakeCatchAll(Form form, const std::string& name)
{
    switch (form) {
    case Form::A: return new CExlorn("Unhandled exception." + name);
    case Form::A2: {
        CExlorn* e = new CExlorn("Unhandled exception." + name);
        e->WriteLog();
        return e;
    }
    case Form::B: return new CExlorn("Unhandled Exception." + name);
    case Form::C: return new CExlorn("Unhandled Exception occured. " + name);
    case Form::D: {
        CExlorn* e = new CExlorn();
        e->WriteLog("Error Occured in " + name);
        return e;
    }
    case Form::E: {
        CExlorn* e = new CExlorn();
        e->WriteLog(name);
        return e;
    }
    case Form::F: {
        CExlorn* e = new CExlorn();
        e->WriteLog("Unhanded Exception occured." + name);
        return e;
    }
    }
    return new CExlorn();
}

// Runs body under the guard of form with the method's trail name.
template <class Body>
decltype(auto) Guard(Form form, const char* name, Body&& body)
{
    try {
        return std::forward<Body>(body)();
    } catch (CExlorn* e) {
        if (e != nullptr) e->WriteLog(name);
        throw;
    } catch (...) {
        throw MakeCatchAll(form, name);
    }
}

// A guard that ends the chain itself (form D texts, nothing thrown on):
// the sound loader, the sound's constructor and destructor. Returns the body's
// result, or fallback after a failure has been logged.
template <class T, class Body>
T GuardAndStop(const char* name, T fallback, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (CExlorn* e) {
        if (e != nullptr) e->WriteLog(name);
    } catch (...) {
        CExlorn log;
        log.WriteLog(std::string("Error Occured in ") + name);
    }
    return fallback;
}

template <class Body>
void GuardAndStop(const char* name, Body&& body) noexcept
{
    GuardAndStop<int>(name, 0, [&] {
        std::forward<Body>(body)();
        return 0;
    });
}

} // namespace exlorn
