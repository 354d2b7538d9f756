// Projectiles and spell animations of one attack on the battle screen (arrows,
// javelins, thrown axes, fire balls, ice shards, thunder bolts, breaths,
// beams, explosions).
//
// Positions are pixels of the 1040 x 330 battle picture, y downward; angles
// are radians, 0 pointing right and growing clockwise on screen. An item makes
// its projectiles at the first frame of a strike (Item::MakeBullet) and owns
// them; the strike gives each its reference point (SetTarget), moves every one
// that has not ended once per frame and draws them. A projectile's flight comes
// from the generic script's "MoveBullet", which hands back a new speed and
// angle every frame; the spell classes animate sheets by the strike's frame
// counter and impact frame instead.
//
// Sounds are effects of the sound bank, played from their start. An image that
// failed to load (handle -1) draws nothing while timing, sounds and flight go
// on; a sheet cell outside the image (its size read once, at construction)
// draws nothing either.
#pragma once

#include <string>

class Bullet {
public:
    Bullet(int image, double angle, double speed, double parameter, int kind, const std::string& name, int startFrame);
    virtual ~Bullet();
    Bullet(const Bullet&) = delete;
    Bullet& operator=(const Bullet&) = delete;

    virtual void Draw(int frameCounter);
    virtual void Move(double targetX, double targetY, int frameCounter, int impactFrame, int missed);
    virtual bool IsEnd();
    // False in every class: the strike strikes by the impact frame.
    virtual bool HitTest(double x, double y, double width, double height);
    // Whether the projectile goes on after striking: the hand axe and the
    // worms fly on; anything else is done (which ends a Bullet or a
    // BulletEffect and stops the scripted flight of the others).
    virtual bool OnImpact();
    virtual void SetTarget(double x, double y);

    int image;
    double initialSpeed;
    double speed;
    double initialAngle;
    double angle;
    double parameter; // handed to the script (the ice shards carry 0.1, 0.8, 1.2)
    int kind;         // E_BukiType of the item, 4 for the spell animations
    int imageWidth = 0, imageHeight = 0;
    unsigned char done = 0;
    std::string name;
    int startFrame;
    double x = 0.0, y = 0.0;

protected:
    // The scripted flight: from the start frame on and until done, "MoveBullet"
    // gives the speed and angle of this frame and the position steps along
    // them (the hand axe along its first angle, 0.75 slower every frame).
    void Fly(double targetX, double targetY, int frameCounter);
    // Inside 0 <= x <= 1040, 0 <= y <= 480.
    bool InView() const;
    // Plays a sound of the bank from its start (play type 1).
    static void PlayEffectSound(int id);
};

// A projectile drawn from a sheet of equal cells: the cell index advances on
// frame counters divisible by the frames per cell and wraps to the loop cell.
class BulletEffect : public Bullet {
public:
    BulletEffect(int image, double angle, double speed, double parameter, int kind, const std::string& name,
                 int startFrame, int cellWidth, int cellHeight, int cellCount, int loopCell, int framesPerCell);

    void Draw(int frameCounter) override;
    void Move(double targetX, double targetY, int frameCounter, int impactFrame, int missed) override;
    void SetTarget(double x, double y) override; // 72 pixels below the point

    int cellWidth, cellHeight;
    int cellIndex = 0;
    int cellCount;
    int loopCell;
    int framesPerCell;

protected:
    // The scripted flight, then the cell step.
    void FlyAndStep(double targetX, double targetY, int frameCounter);
    // cell index + 1, becoming the loop cell when it reaches the cell count.
    void StepCell();
    // Source rectangles of a cell: of a strip (cells side by side in row 0) or
    // of a sheet `columns` cells wide. False when the cell is not inside the image.
    bool CellInside(int sourceX, int sourceY) const;
    bool StripCell(int index, int& sourceX) const;
    bool SheetCell(int index, int columns, int& sourceX, int& sourceY) const;
    // Draws strip cell `cell` centred on the position at `scale` and the angle.
    void DrawStripCell(int cell, double scale) const;
    // Draws `cell` of a `columns`-wide sheet stretched to (x1, y1)-(x2, y2);
    // a pair with x2 < x1 mirrors it.
    void DrawSheetCell(int cell, int columns, double x1, double y1, double x2, double y2) const;
};

// The meteor: always the sheet's second cell, additive, at its flight angle.
class MeteoEffect : public BulletEffect {
public:
    using BulletEffect::BulletEffect;
    void Draw(int frameCounter) override;
    bool IsEnd() override;
};

// A worm: flies toward a point 150 pixels short of a target on the left half,
// wriggles through its cells and squeaks (70046) whenever it shows cell 1.
class WormEffect : public BulletEffect {
public:
    using BulletEffect::BulletEffect;
    void Draw(int frameCounter) override;
    void Move(double targetX, double targetY, int frameCounter, int impactFrame, int missed) override;
    bool IsEnd() override;
};

// An explosion beside the target: 25 cells of 300 x 250 after the impact
// frame, with its sound five frames before it.
class ExplosionEffect : public BulletEffect {
public:
    ExplosionEffect(double angle, int imageId, const std::string& name);
    void Draw(int frameCounter) override;
    void Move(double targetX, double targetY, int frameCounter, int impactFrame, int missed) override;
    bool IsEnd() override;
};

// A thunder bolt sliding down over the target from ten frames before impact.
class ToronEffect : public BulletEffect {
public:
    using BulletEffect::BulletEffect;
    void Draw(int frameCounter) override;
    void Move(double targetX, double targetY, int frameCounter, int impactFrame, int missed) override;
    bool IsEnd() override;
};

// A wide beam from the striker, stepping from frame 121 and shown from cell 45.
class LumbraEffect : public BulletEffect {
public:
    using BulletEffect::BulletEffect;
    void Draw(int frameCounter) override;
    void Move(double targetX, double targetY, int frameCounter, int impactFrame, int missed) override;
    bool IsEnd() override;
};

// A dragon stone's blast, shown for frames 41-179 and growing from frame 141.
class SolvaneEffect : public BulletEffect {
public:
    using BulletEffect::BulletEffect;
    void Draw(int frameCounter) override;
    void Move(double targetX, double targetY, int frameCounter, int impactFrame, int missed) override;
    bool IsEnd() override;
};

// A breath from the striker's mouth, additive ("闇のブレス" multiplies), from
// ten frames before impact; its cells do not wrap.
class BlessEffect : public BulletEffect {
public:
    using BulletEffect::BulletEffect;
    void Draw(int frameCounter) override;
    void Move(double targetX, double targetY, int frameCounter, int impactFrame, int missed) override;
    bool IsEnd() override;
};
