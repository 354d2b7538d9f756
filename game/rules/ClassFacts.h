// Class facts and names, offered to the scripts and used by the rules: class
// names, predicates and values, character names and shouts, the portraits of
// figures who are not units, the staves' experience and item codes by name.
#pragma once

#include <string>

#include "rules/Enums.h"

// ---- names ----
const char* GetJobName(E_Job job);
const char* GetCharaName(E_Chara chara);
int GetCharaNameImg(E_Chara chara);
const char* GetTriangleAttackSerihu(int chara);
int GetIppanTatieImg(const std::string& name);
int GetItemCodeByName(const std::string& name);

// ---- class predicates and class values ----
bool IsUpperClassJob(E_Job job);
bool HasJobStatLimit(E_Job job);
bool IsHorseJob(E_Job job);
bool IsBowJob(E_Job job);
bool IsDragonJob(E_Job job);
bool IsFlierJob(E_Job job); // 15, 26, 34: terrain costs them little, bows are effective against them
int GetDefaultMove(E_Job job);
double GetWalkSpeed(E_Job job);
int GetTueEx(const std::string& staffName);
bool IsKaihukuTue(const std::string& staffName);
bool IsDevilAxe(const std::string& weaponName);

// ---- level cap and statistic limits ----
// 30 for classes 20, 23, 24, 25, 27, 29 and 35; 20 for every other class.
int GetMaxLevel(E_Job job);

// The limits of strength, magic, skill, speed, luck, defence and resistance
// of a class that has limits (HasJobStatLimit): its row of the limit table,
// or for the one story character whose limits are those of classes 30 and
// 31, those (in every limited class but 16). A class without a row gives 20
// for each.
void GetJobStatLimit(const std::string& unitName, E_Job job, int& strength, int& magic, int& skill, int& speed,
                     int& luck, int& defence, int& resistance);
// The seven limits a unit of that name has in the class: 20 each unless the
// class has limits, else GetJobStatLimit.
void GetStatLimits(const std::string& unitName, E_Job job, int limits[7]);
// Maximum HP never rises past this in any class.
inline constexpr int kMaxHPLimit = 60;
