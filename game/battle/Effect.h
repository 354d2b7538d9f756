// Short sprite effects of a fight: a hit spark, an expanding ring, an animated
// ring strip and a ring on the 3D map. Each lives a fixed number of frames at a
// point; its owner calls Move once per frame, deletes it once `done` is set,
// and calls Draw once per drawn frame. An effect owns nothing: its image
// belongs to the image manager.
//
// Every effect fades in to the middle of its life and out again: with
// t = the frame counter up to frames / 2, then frames - counter, it draws at
// scale t / (frames / (size / 3)) and (the rings) at alpha t x 255 / (frames / 2).
// A size of 0 draws at scale 0; an effect of 0 frames or fewer draws nothing
// and ends at its first Move.
#pragma once

class Effect {
public:
    // Frame counter + 1; done once it reaches the frame count. Returns the counter.
    virtual int Move();
    virtual void Draw() = 0;
    virtual ~Effect() = default;

    unsigned char done = 0;
    double x = 0.0, y = 0.0; // screen position of the centre (the map ring ignores them)
    int frameCounter = 0;
    int frames = 0;

    // t of the fade: rises to the middle of the effect and falls back.
    int FadeStep() const;
    // The scale and alpha of this frame (frames above 0 only).
    double FadeScale(double size) const;
    int FadeAlpha() const;

protected:
    Effect() = default;
    Effect(double xArg, double yArg, int framesArg) : x(xArg), y(yArg), frames(framesArg) {}
};

// A hit spark: the image drawn twice as a cross (45 and 135 degrees).
class EffectDageki : public Effect {
public:
    EffectDageki(int image, double x, double y, double size, int frames);
    void Draw() override;

    int image;
    double size;
    int imageWidth = 0, imageHeight = 0;
};

// An expanding ring, alpha-blended.
class EffectRing : public Effect {
public:
    EffectRing(int image, double x, double y, double size, int frames);
    void Draw() override;

    int image;
    double size;
    int imageWidth = 0, imageHeight = 0;

protected:
    // Alpha blend of this frame on, drawing, blend off.
    template <class F>
    void DrawBlended(F&& draw) const;
};

// A ring strip: as many cells side by side as the effect has frames; the cell
// shown is the frame counter itself. imageWidth holds one cell's width.
class EffectRing2 : public EffectRing {
public:
    // `spare` is not read (callers pass 1).
    EffectRing2(int image, double x, double y, double size, int spare, int frames, double angle);
    void Draw() override;

    double angle;
};

// A ring on the 3D map, at a cell that it reads through the pointers at every
// draw (so it follows a moving unit). The pointed-to values belong to the caller.
class EffectRingOnMap : public EffectRing {
public:
    EffectRingOnMap(int image, double* cellX, double* cellY, double size, int frames);
    void Draw() override;

    double* cellX;
    double* cellY;
};
