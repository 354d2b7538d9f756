// Exlorn: the error log library. CExlorn is both the one exception type that
// the game throws between its methods (always by pointer, on the free store)
// and the writer of the error trail: one text file per log name in the folder
// "error\" below the data folder, one time-stamped line per call.
#pragma once

#include <string>

#if defined(EXLORN_BUILDING)
#define EXLORN_API __attribute__((visibility("default")))
#else
#define EXLORN_API
#endif

class EXLORN_API CExlorn {
public:
    CExlorn();
    // Keeps the message and writes it to the log "error" at once.
    explicit CExlorn(const std::string& message);
    CExlorn(const CExlorn& other);
    CExlorn(CExlorn&& other) noexcept;
    CExlorn& operator=(const CExlorn& other);
    CExlorn& operator=(CExlorn&& other) noexcept;
    ~CExlorn();

    // Appends "YYYY/MM/DD hh:mm:ss.mmm  message" and CR LF to <data folder>error\<logName>.txt.
    // A file that cannot be opened loses the line silently.
    void WriteLog(const std::string& logName, const std::string& message);
    // The same in the log "error".
    void WriteLog(const std::string& message);
    // The stored message in the log "error".
    void WriteLog();

protected:
    void Init();

private:
    std::string m_message;
    std::string m_second;
};

extern "C" EXLORN_API int fnExlorn();
extern "C" EXLORN_API int nExlorn;
