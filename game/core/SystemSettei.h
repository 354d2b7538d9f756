// The eleven user settings, their file "config.txt" and their window.
#pragma once

#include <string>
#include <vector>

class ActorFinger;

class SystemSettei {
public:
    enum Row {
        BATTLE_ANIME = 0,
        GAME_SPEED = 1,
        MESSAGE_SPEED = 2,
        HELP_CAPTION = 3,
        HP_GAUGE = 4,
        AUTO_TURN_END = 5,
        AUTO_CURSOR = 6,
        VOLUME = 7,
        SE_VOLUME = 8,
        GRID_LINE = 9,
        FPS = 10,
        ROW_COUNT = 11,
    };

    SystemSettei();
    virtual ~SystemSettei();

    void SetDefault();
    void Load();
    void Save();
    void Move();
    void Draw();

    int Value(int row) const { return rows_[row].value; }
    void SetValue(int row, int value);
    int ValueCount(int row) const { return rows_[row].count; }
    int CursorRow() const { return cursor_; }

private:
    struct Entry {
        int value;
        int count;
    };
    void ApplyEffect(int row);

    bool keepFile_ = false; // config.txt exists but could not be read: never overwrite it this run
    int windowX_ = 220;
    int cursor_ = 0;
    int rowCount_ = ROW_COUNT;
    Entry rows_[ROW_COUNT];
    std::vector<std::string> names_;
    ActorFinger* finger_ = nullptr;
};

extern SystemSettei* gSystemSettei;

// The value of setting row (SystemSettei::Row), 0 while the settings do not exist.
inline int Setting(int row) { return gSystemSettei != nullptr ? gSystemSettei->Value(row) : 0; }
