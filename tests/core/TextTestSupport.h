// Helpers of the text tests: a scratch working folder per test, files of
// bytes, the runtime folder's libraries and fonts, and a clean slate of the
// globals the text functions read.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DxLib.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/Sound.h"
#include "core/TextData.h"
#include "kit/TestSeams.h"
#include "win32/Resource.h"
#include "win32/Sjis.h"

namespace texttest {

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::filesystem::path RunDir() { return TAVRIN_RUN_DIR; }

// Registers the game's main font file and makes a font of it (no window needed).
inline int MakeMainFont(int size = 25)
{
    std::string path = (RunDir() / "alead.data").string();
    if (AddFontResourceExA(path.c_str(), FR_PRIVATE, nullptr) <= 0) return -1;
    return CreateFontToHandle("azuki_font", size, 4);
}

// Every test starts in an empty folder of its own with the text globals
// cleared, and leaves them cleared.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch_ = std::filesystem::path(TAVRIN_TEST_TMP) / "text" /
                   (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(scratch_);
        ClearGlobals();
    }

    void TearDown() override
    {
        ClearGlobals();
        if (data2_ != nullptr) FreeLibrary(data2_);
        std::filesystem::current_path(previous_);
    }

    static void ClearGlobals()
    {
        gLanguage = 0;
        gMainFont = 0;
        gSubFont = 0;
        gTextData = gTextData2 = gTextData3 = nullptr;
        gTextDataList = nullptr;
        gTextImgManager = gTextImgManager2 = gTextImgManager3 = nullptr;
        gImgManager = nullptr;
        gSounds = nullptr;
        gData2Module = nullptr;
        InitLocalization(0, nullptr);
    }

    // The runtime folder's data2.dll (texts, localisation twins, sheets).
    HMODULE LoadData2()
    {
        std::string path = (RunDir() / "data2.dll").string();
        data2_ = LoadLibraryA(path.c_str());
        return data2_;
    }

    void WriteUiEn(const std::string& cp932Lines) { WriteBytes("resource/loc/ui_en.txt", cp932Lines); }

    std::filesystem::path scratch_;
    std::filesystem::path previous_;
    HMODULE data2_ = nullptr;
};

} // namespace texttest
