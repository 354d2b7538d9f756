// A unit's line in the ending's battle records.
#include "rules/Person.h"

#include "core/Localization.h"
#include "core/TextFunctions.h"
#include "win32/Sjis.h"

std::string Person::GetDeathText() const
{
    if (gone == 0) return std::string();
    std::string text;
    if (deathChapter >= 1 && deathChapter <= 23) text = FormatTranslated("第%d章で死亡。"_sj, deathChapter);
    else if (deathChapter == 0) text = Translate("序章で死亡。"_sj);
    else if (deathChapter == 24) text = Translate("終章で死亡。"_sj);
    else if (deathChapter == 29 || deathChapter == 30) text = Translate("第14章外伝で死亡。"_sj);
    // Within the 256 bytes of a record text.
    if (text.size() > 255) text.resize(static_cast<std::size_t>(CutSjisString(text, 255)));
    return text;
}
