// Sprites: the animated sprite base, the map cursor and the pointing finger.
//
// A sprite draws cells laid side by side in one row of its image. The image is
// held as a pointer to the handle inside a unit of an image manager, together
// with the manager and the id it came from: before drawing, the sprite asks the
// manager again by id, so an image that was released (low video memory) or a
// manager that was made anew is loaded again instead of drawing a stale handle.
#pragma once

class BaseImgManager;

// Where a sprite's image comes from: a function answering the current manager
// (so that a manager made anew is found too).
using ImgSource = BaseImgManager* (*)();
BaseImgManager* GeneralImages(); // gImgManager
BaseImgManager* PersonImages();  // gPersonImgManager

class Actor {
public:
    Actor();
    // A sprite of a general image (gImgManager) by id.
    Actor(int imageId, int cellWidth, int cellHeight, int framesPerCell, int cellCount);
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    // One animation step: the counter runs to framesPerCell, then the next cell.
    virtual void Animate();
    virtual ~Actor();
    // Stores the position (truncated) and draws the current cell there.
    virtual void Draw(double x, double y);
    virtual void Draw();
    virtual void Move() = 0;

    // Takes image `id` of the manager that `source` answers and fetches it.
    void SetImage(ImgSource source, int id);
    // A handle pointer that is not fetched again (owners that manage it themselves).
    void SetImagePointer(int* handle);
    // Fetches the image again by id (quietly) and returns the handle, -1 when none.
    int RefreshImage();
    // The handle behind the pointer as it stands, -1 when there is none.
    int ImageHandle() const { return image != nullptr ? *image : -1; }
    int ImageId() const { return imageId; }

    // Bob value of the animation: the counter folded to a triangle 0..framesPerCell/2.
    int Triangle() const;

    int x = 0;
    int y = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int framesPerCell = 1;
    int frameCounter = 0;
    int cell = 0;
    int* image = nullptr;
    int cellCount = 1;

protected:
    ImgSource imageSource = nullptr;
    int imageId = 0;

private:
    void DrawCell();
};

// The map cursor (image IDB_CURSOR_IMG, cell size of the image, 90 frames, 1 cell).
class ActCursor : public Actor {
public:
    ActCursor();
    void Draw(double x, double y) override;
    using Actor::Draw;
    void Move() override;
    // The bob value passed to the script: (tri / 2) / 3.0.
    double Bob() const;
};

// The pointing finger of the settings panel (IDB_FINGER_ICON, 90 frames, 1 cell).
class ActorFinger : public Actor {
public:
    ActorFinger();
    void Move() override;
};
