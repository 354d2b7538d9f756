// Making graphs: loading files, memory and resources, whole or divided; soft images; derived and screen graphs.
// Also the creation settings (trans colour, alpha channel, the accepted switches of the original API).
#include "kit/Graph.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "Internal.h"
#include "kit/Draw.h"
#include "kit/System.h"
#include "win32/Resource.h"
#include "win32/System.h"

namespace kit::detail {

// ---------------------------------------------------------------------------
// Soft images

namespace {

// Soft images by handle. The mutex guards the map, the marks and the counter. A mark in lent is a
// bare address, so it has to go when its pixels leave the map: later pixels could be given the
// same address and would then count as shared.
struct SoftTable {
    std::mutex mutex;
    std::unordered_map<int, std::shared_ptr<Pixels>> images;
    // Pixels shared with graphs: the soft image writes to a copy of its own.
    std::unordered_set<const Pixels*> lent;
    // Handles start at 1, so 0 and negative numbers find no image.
    int next = 1;
};

SoftTable& Softs()
{
    static SoftTable t;
    return t;
}

// For reading. The caller gets a share of the ownership, so the pixels outlive a DeleteSoftImage
// that comes while they are in use. The lock covers the lookup alone; writers go through
// GetSoftForWrite instead.
std::shared_ptr<Pixels> GetSoft(int handle)
{
    auto& t = Softs();
    std::lock_guard lock(t.mutex);
    auto it = t.images.find(handle);
    return it == t.images.end() ? nullptr : it->second;
}

// The soft image's pixels, to be shared by a graph: never written again.
std::shared_ptr<const Pixels> LendSoft(int handle)
{
    auto& t = Softs();
    std::lock_guard lock(t.mutex);
    auto it = t.images.find(handle);
    if (it == t.images.end()) return nullptr;
    // Marked under the same lock as the lookup, so a later writer is sure to see it. Lending the
    // same pixels several times leaves one mark.
    t.lent.insert(it->second.get());
    return it->second;
}

// The soft image's pixels, to be written: a copy of its own first when they
// are shared with a graph.
std::shared_ptr<Pixels> GetSoftForWrite(int handle)
{
    auto& t = Softs();
    std::lock_guard lock(t.mutex);
    auto it = t.images.find(handle);
    if (it == t.images.end()) return nullptr;
    // Decoded before the copy, so that the copy takes finished pixels and the graphs holding the
    // old ones have them too. DrawPixelSoftImage relies on this as well: it indexes the bytes
    // without decoding.
    EnsureDecoded(*it->second);
    // The handle moves to the copy and the graphs keep the old pixels through their own pointers.
    // The copy carries no mark, so after one sheet is cut into ten graphs, a hundred pixel writes
    // cost a single copy, until it is lent again.
    if (t.lent.erase(it->second.get()) != 0) it->second = std::make_shared<Pixels>(*it->second);
    return it->second;
}

// Takes the pixels over by move and returns their new handle, from 1 up to 0x3FFFFFFE.
int AddSoft(Pixels&& px)
{
    auto& t = Softs();
    std::lock_guard lock(t.mutex);
    if (t.next >= 0x3FFFFFFF) t.next = 1;
    int h = t.next++;
    t.images[h] = std::make_shared<Pixels>(std::move(px));
    return h;
}

} // namespace

// Drops only the table's share of the pixels: a graph still waiting to be drawn keeps its source
// alive. Numbering starts again at 1, so handles from before the reset must not be used
// afterwards.
void SoftImagesReset()
{
    auto& t = Softs();
    std::lock_guard lock(t.mutex);
    t.images.clear();
    t.lent.clear();
    t.next = 1;
}

} // namespace kit::detail

using namespace kit::detail;

namespace {

// Sets data and size only on success. The data is the pointer that LockResource gave, not a copy,
// so the caller has nothing to free.
bool ReadResource(const char* name, const char* type, const void*& data, std::size_t& size)
{
    HMODULE module = GetResourceModule();
    if (!module) return false;
    HRSRC res = FindResourceA(module, name, type);
    if (!res) return false;
    DWORD n = SizeofResource(module, res);
    HGLOBAL g = LoadResource(module, res);
    const void* p = g ? LockResource(g) : nullptr;
    // An empty resource counts as a failure, so the decoders are not handed zero bytes.
    if (!p || n == 0) return false;
    data = p;
    size = n;
    return true;
}

// Soft images pass later as true; the graph loaders leave it false and take the other decoder. The
// file's bytes end with this call, so whatever a postponed decode needs must be held by px itself.
bool DecodeFile(const char* fileName, Pixels& px, bool later = false)
{
    if (!fileName) return false;
    std::string bytes;
    if (!win32::ReadWholeFile(fileName, bytes)) return false;
    return later ? DecodeLater(bytes.data(), bytes.size(), px) : DecodeLargeLater(bytes.data(), bytes.size(), px);
}

// Registers the whole picture as one graph. A failed decode or picture ends in -1 before a handle
// is made.
int GraphFromPixels(Pixels&& px, bool reverse)
{
    auto pic = reverse ? MakePicture(std::move(px), true) : MakeBandedPicture(std::move(px));
    if (!pic) return -1;
    // Read before the call, because the order in which arguments are evaluated is open: pic could
    // already be moved from, and so empty, when its size is asked for.
    int w = pic->width, h = pic->height;
    return AddGraph(std::move(pic), 0, 0, w, h);
}

// Cuts a picture into allNum cells; fails (creating nothing) when the picture
// is smaller than the grid.
int DivideInto(std::shared_ptr<Picture> pic, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleBuf,
               int xStride, int yStride)
{
    // The null test also catches a MakePicture that failed, which the callers pass on unchecked.
    if (!pic || !handleBuf || allNum <= 0 || xNum <= 0 || yNum <= 0 || xSize <= 0 || ySize <= 0) return -1;
    // Fewer cells than the grid holds are allowed, but the size test below still wants room for
    // the full grid: 5 cells of a 4 by 2 grid need both rows whole.
    if (allNum > xNum * yNum) return -1;
    // The stride is the distance between the starts of neighbouring cells. Zero or less means that
    // the cells touch.
    int pitchX = xStride > 0 ? xStride : xSize;
    int pitchY = yStride > 0 ? yStride : ySize;
    // The last cell needs its own size and no gap after it: 4 columns of 30 pixels at a stride of
    // 32 need 3 * 32 + 30 = 126 pixels, not 128. Worked out in 64 bits, so large arguments cannot
    // wrap round and pass.
    long long needW = static_cast<long long>(xNum - 1) * pitchX + xSize;
    long long needH = static_cast<long long>(yNum - 1) * pitchY + ySize;
    if (needW > pic->width || needH > pic->height) return -1;
    // Handles are gathered here first, so handleBuf stays as it was if the graph table fills up
    // midway; the graphs made until then are removed again.
    std::vector<int> made;
    for (int i = 0; i < allNum; ++i) {
        // Cells run row by row: with 4 columns and a pitch of 32 by 32, cell 6 is column 2 of row
        // 1, at (64, 32). The cells share the one picture, which lives until the last of them is
        // gone.
        int h = AddGraph(pic, (i % xNum) * pitchX, (i / xNum) * pitchY, xSize, ySize);
        if (h < 0) {
            for (int m : made) RemoveGraph(m);
            return -1;
        }
        made.push_back(h);
    }
    std::copy(made.begin(), made.end(), handleBuf);
    return 0;
}

// The common path of the divided file loaders. The grid can only be checked against the picture's
// size, so the file is read before a bad grid is refused.
int LoadDivFromFile(const char* fileName, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleBuf,
                    bool reverse, int xStride, int yStride)
{
    Pixels px;
    if (!DecodeFile(fileName, px)) return -1;
    return DivideInto(MakePicture(std::move(px), reverse), allNum, xNum, yNum, xSize, ySize, handleBuf, xStride,
                      yStride);
}

bool DecodeResource(const char* name, const char* type, Pixels& px)
{
    const void* data = nullptr;
    std::size_t size = 0;
    return ReadResource(name, type, data, size) && DecodeLargeLater(data, size, px);
}

// Tries the id as a PNG, then as a TGA. An integer resource name holds 16 bits, hence the mask: id
// 0x10005 looks for resource 5.
bool DecodeResourceId(int id, Pixels& px)
{
    return DecodeResource(MAKEINTRESOURCEA(id & 0xFFFF), "PNG", px) ||
           DecodeResource(MAKEINTRESOURCEA(id & 0xFFFF), "TGA", px);
}

} // namespace

int LoadGraph(const char* fileName, int)
{
    Pixels px;
    if (!DecodeFile(fileName, px)) return -1;
    return GraphFromPixels(std::move(px), false);
}

int LoadReverseGraph(const char* fileName, int)
{
    Pixels px;
    if (!DecodeFile(fileName, px)) return -1;
    return GraphFromPixels(std::move(px), true);
}

int LoadDivGraph(const char* fileName, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleBuf, int,
                 int xStride, int yStride)
{
    return LoadDivFromFile(fileName, allNum, xNum, yNum, xSize, ySize, handleBuf, false, xStride, yStride);
}

int LoadDivBmpToGraph(const char* fileName, int allNum, int xNum, int yNum, int sizeX, int sizeY, int* handleBuf, int,
                      int reverseFlag, int xStride, int yStride)
{
    return LoadDivFromFile(fileName, allNum, xNum, yNum, sizeX, sizeY, handleBuf, reverseFlag != 0, xStride, yStride);
}

int LoadReverseDivGraph(const char* fileName, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleBuf, int,
                        int xStride, int yStride)
{
    return LoadDivFromFile(fileName, allNum, xNum, yNum, xSize, ySize, handleBuf, true, xStride, yStride);
}

int LoadBlendGraph(const char* fileName) { return LoadGraph(fileName); }

int LoadGraphScreen(int x, int y, const char* graphName, int transFlag)
{
    int h = LoadGraph(graphName);
    if (h < 0) return -1;
    int r = DrawGraph(x, y, h, transFlag);
    // The draw may still be queued at this point. DeleteGraph flushes the queue before it lets go
    // of the picture, so the texture is there when the quad reaches GL.
    DeleteGraph(h);
    return r;
}

int LoadGraphToResource(int resourceID)
{
    Pixels px;
    if (!DecodeResourceId(resourceID, px)) return -1;
    return GraphFromPixels(std::move(px), false);
}

int LoadGraphToResource(const char* resourceName, const char* resourceType)
{
    if (!resourceName || !resourceType) return -1;
    Pixels px;
    if (!DecodeResource(resourceName, resourceType, px)) return -1;
    return GraphFromPixels(std::move(px), false);
}

int LoadDivGraphToResource(int resourceID, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleBuf)
{
    Pixels px;
    if (!DecodeResourceId(resourceID, px)) return -1;
    // Strides of 0 make the cells touch.
    return DivideInto(MakePicture(std::move(px), false), allNum, xNum, yNum, xSize, ySize, handleBuf, 0, 0);
}

int LoadDivGraphToResource(const char* resourceName, const char* resourceType, int allNum, int xNum, int yNum,
                           int xSize, int ySize, int* handleBuf)
{
    if (!resourceName || !resourceType) return -1;
    Pixels px;
    if (!DecodeResource(resourceName, resourceType, px)) return -1;
    return DivideInto(MakePicture(std::move(px), false), allNum, xNum, yNum, xSize, ySize, handleBuf, 0, 0);
}

int CreateGraphFromMem(const void* fileImage, int fileImageSize, const void* alphaFileImage, int alphaFileImageSize,
                       int, int reverseFlag)
{
    if (!fileImage || fileImageSize <= 0) return -1;
    Pixels px;
    // Decoded at once, not later, because the alpha merge below works on the pixel bytes.
    if (!DecodeImage(fileImage, static_cast<std::size_t>(fileImageSize), px)) return -1;
    if (alphaFileImage && alphaFileImageSize > 0) {
        Pixels alpha;
        if (!DecodeImage(alphaFileImage, static_cast<std::size_t>(alphaFileImageSize), alpha)) return -1;
        // The mask is matched pixel by pixel, without scaling, so its size must be the same.
        if (alpha.width != px.width || alpha.height != px.height) return -1;
        // The mask's third byte, blue, becomes the alpha, and its own alpha is ignored. In a grey
        // mask the colour bytes are equal, so a pixel of 128, 128, 128 gives alpha 128.
        for (std::size_t i = 0; i < px.rgba.size(); i += 4) px.rgba[i + 3] = alpha.rgba[i + 2];
        px.hasAlphaChannel = true;
    }
    return GraphFromPixels(std::move(px), reverseFlag != 0);
}

// --- soft images -------------------------------------------------------------

// Soft images are decoded when their pixels are first used: a sheet that is
// only cut into graphs waits until one of them is drawn.
int LoadSoftImage(const char* fileName)
{
    Pixels px;
    if (!DecodeFile(fileName, px, true)) return -1;
    return AddSoft(std::move(px));
}

int LoadSoftImageToMem(const void* fileImage, int fileImageSize)
{
    if (!fileImage || fileImageSize <= 0) return -1;
    Pixels px;
    if (!DecodeLater(fileImage, static_cast<std::size_t>(fileImageSize), px)) return -1;
    return AddSoft(std::move(px));
}

int MakeARGB8ColorSoftImage(int sizeX, int sizeY)
{
    // The limit of 2^28 pixels keeps the buffer within 1 GiB. The product is taken in 64 bits:
    // 65536 by 65536 would come out as 0 in 32 bits and pass.
    if (sizeX <= 0 || sizeY <= 0 || static_cast<long long>(sizeX) * sizeY > (1ll << 28)) return -1;
    Pixels px;
    px.width = sizeX;
    px.height = sizeY;
    // Zero in all four bytes is transparent black. With the alpha flag set below, a graph cut from
    // this image shares its pixels whatever the trans colour setting is.
    px.rgba.assign(static_cast<std::size_t>(sizeX) * sizeY * 4, 0);
    px.hasAlphaChannel = true;
    return AddSoft(std::move(px));
}

// Needs no decoding: the size is known from loading, so asking for it leaves a waiting image
// waiting.
int GetSoftImageSize(int siHandle, int* width, int* height)
{
    auto s = GetSoft(siHandle);
    if (!s) return -1;
    if (width) *width = s->width;
    if (height) *height = s->height;
    return 0;
}

int DeleteSoftImage(int siHandle)
{
    auto& t = Softs();
    std::lock_guard lock(t.mutex);
    auto it = t.images.find(siHandle);
    if (it == t.images.end()) return -1;
    // The mark goes first, while the entry still gives the address. Graphs that share the pixels
    // hold them on their own and are not affected.
    t.lent.erase(it->second.get());
    t.images.erase(it);
    return 0;
}

int InitSoftImage()
{
    SoftImagesReset();
    return 0;
}

int GetPixelSoftImage(int siHandle, int x, int y, int* r, int* g, int* b, int* a)
{
    auto s = GetSoft(siHandle);
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return -1;
    // Must come before the byte pointer is taken, since a waiting image has no finished pixels to
    // point at.
    EnsureDecoded(*s);
    // Four bytes a pixel, rows without padding: in an image 10 wide, pixel (3, 2) starts at byte
    // (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = s->rgba.data() + (static_cast<std::size_t>(y) * s->width + x) * 4;
    if (r) *r = p[0];
    if (g) *g = p[1];
    if (b) *b = p[2];
    if (a) *a = p[3];
    return 0;
}

int DrawPixelSoftImage(int siHandle, int x, int y, int r, int g, int b, int a)
{
    // Graphs cut from the image earlier keep the old pixels; the write shows only in graphs made
    // after it.
    auto s = GetSoftForWrite(siHandle);
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return -1;
    std::uint8_t* p = s->rgba.data() + (static_cast<std::size_t>(y) * s->width + x) * 4;
    // Values are cut to their low byte, not clamped: 256 becomes 0 and -1 becomes 255.
    p[0] = static_cast<std::uint8_t>(r);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(b);
    p[3] = static_cast<std::uint8_t>(a);
    return 0;
}

int CreateGraphFromSoftImage(int siHandle)
{
    auto s = GetSoft(siHandle);
    if (!s) return -1;
    return CreateGraphFromRectSoftImage(siHandle, 0, 0, s->width, s->height);
}

int CreateGraphFromRectSoftImage(int siHandle, int x, int y, int sizeX, int sizeY)
{
    auto s = GetSoft(siHandle);
    if (!s || x < 0 || y < 0 || sizeX <= 0 || sizeY <= 0) return -1;
    // Summed in 64 bits, so a large offset plus a large size cannot wrap round and pass.
    if (static_cast<long long>(x) + sizeX > s->width || static_cast<long long>(y) + sizeY > s->height) return -1;
    if (s->hasAlphaChannel || !State().useTransColor) {
        // Nothing to change in the pixels: the graph shares the soft image's
        // until it is first drawn (a text sheet cut into pieces is not copied).
        auto picture = std::make_shared<Picture>();
        picture->width = sizeX;
        picture->height = sizeY;
        // Looks the handle up again under the lock, as the image may have been deleted since the
        // first lookup; hence the null test that follows.
        picture->source = LendSoft(siHandle);
        if (!picture->source) return -1;
        // The offset into the sheet is kept in the picture. The graph itself starts at 0, 0,
        // because this picture is only as large as the rectangle.
        picture->sourceX = x;
        picture->sourceY = y;
        return AddGraph(std::move(picture), 0, 0, sizeX, sizeY);
    }
    // No alpha channel and the trans colour in use: the graph gets pixels of its own. The soft
    // image is not marked as lent, so writing to it later needs no copy.
    EnsureDecoded(*s);
    Pixels px;
    px.width = sizeX;
    px.height = sizeY;
    px.hasAlphaChannel = s->hasAlphaChannel;
    px.rgba.resize(static_cast<std::size_t>(sizeX) * sizeY * 4);
    // Copied by rows, since the rectangle's rows lie s->width pixels apart in the source but next
    // to each other in the copy.
    for (int row = 0; row < sizeY; ++row)
        std::memcpy(px.rgba.data() + static_cast<std::size_t>(row) * sizeX * 4,
                    s->rgba.data() + (static_cast<std::size_t>(y + row) * s->width + x) * 4,
                    static_cast<std::size_t>(sizeX) * 4);
    return GraphFromPixels(std::move(px), false);
}

// --- derived and made images ------------------------------------------------

int DerivationGraph(int srcX, int srcY, int width, int height, int srcGraphHandle)
{
    // A view of the same picture, with no pixels copied. It holds its own share of the picture, so
    // DeleteGraph on the source leaves it usable, while DeleteSharingGraph on either removes both.
    GraphInfo g;
    if (!GetGraph(srcGraphHandle, g)) return -1;
    if (srcX < 0 || srcY < 0 || width <= 0 || height <= 0) return -1;
    if (static_cast<long long>(srcX) + width > g.w || static_cast<long long>(srcY) + height > g.h) return -1;
    // Positions count from the source graph, not its picture: (8, 4) in a cell that starts at (64,
    // 32) is (72, 36) in the picture.
    return AddGraph(g.picture, g.x + srcX, g.y + srcY, width, height);
}

namespace {

// Makes no GL object: EnsureFramebuffer adds the texture and buffers later, or takes kept ones of
// the same size and alpha.
int MakeScreenPicture(int sizeX, int sizeY, bool alpha)
{
    if (sizeX <= 0 || sizeY <= 0) return -1;
    // While the real limit is still 0, 16384 serves in its place. EnsureFramebuffer tests the size
    // again against the real one.
    int gpuLimit = GetCore().maxTextureSize > 0 ? GetCore().maxTextureSize : 16384;
    if (sizeX > gpuLimit || sizeY > gpuLimit) return -1;
    auto p = std::make_shared<Picture>();
    p->width = sizeX;
    p->height = sizeY;
    p->isScreen = true;
    p->useAlpha = alpha;
    return AddGraph(std::move(p), 0, 0, sizeX, sizeY);
}

} // namespace

// Also a screen picture, so it can be drawn on. Its alpha follows the creation setting, where
// MakeScreen takes an argument.
int MakeGraph(int sizeX, int sizeY, int) { return MakeScreenPicture(sizeX, sizeY, State().useAlphaChannelCreate); }

int MakeScreen(int sizeX, int sizeY, int useAlphaChannel)
{
    return MakeScreenPicture(sizeX, sizeY, useAlphaChannel != 0);
}

// --- creation settings ----------------------------------------------------------

namespace {
// Values held just as the caller gave them. The creating functions take their settings from
// State() instead.
struct CreateFlags {
    int graphColorBitDepth = 32;
    int createGraphColorBitDepth = 0;
    int useBlendGraphCreate = FALSE;
    int useAlphaTestGraphCreate = FALSE;
    int useNotManageTexture = FALSE;
    int useTransColorCreate = TRUE;
    int drawValidFlagOf3D = TRUE;
};
CreateFlags& Flags()
{
    static CreateFlags f;
    return f;
}
} // namespace

int SetGraphColorBitDepth(int colorBitDepth)
{
    Flags().graphColorBitDepth = colorBitDepth;
    return 0;
}
int GetGraphColorBitDepth() { return Flags().graphColorBitDepth; }
int SetCreateGraphColorBitDepth(int bitDepth)
{
    Flags().createGraphColorBitDepth = bitDepth;
    return 0;
}
int GetCreateGraphColorBitDepth() { return Flags().createGraphColorBitDepth; }
int SetDrawValidGraphCreateFlag(int flag)
{
    State().drawValidCreate = flag != 0;
    return 0;
}
int GetDrawValidGraphCreateFlag() { return State().drawValidCreate ? TRUE : FALSE; }
// Writes the same field as SetUseAlphaChannelGraphCreateFlag, so the later call of the two
// decides.
int SetDrawValidAlphaChannelGraphCreateFlag(int flag)
{
    State().useAlphaChannelCreate = flag != 0;
    return 0;
}
int SetLeftUpColorIsTransColorFlag(int flag)
{
    State().leftUpTrans = flag != 0;
    return 0;
}
int SetUseBlendGraphCreateFlag(int flag)
{
    Flags().useBlendGraphCreate = flag;
    return 0;
}
int GetUseBlendGraphCreateFlag() { return Flags().useBlendGraphCreate; }
int GetUseSystemMemGraphCreateFlag() { return FALSE; }
int SetUseAlphaTestGraphCreateFlag(int flag)
{
    Flags().useAlphaTestGraphCreate = flag;
    return 0;
}
int GetUseAlphaTestGraphCreateFlag() { return Flags().useAlphaTestGraphCreate; }
int SetUseTransColorGraphCreateFlag(int flag)
{
    Flags().useTransColorCreate = flag;
    // SetUseTransColor writes this field too, without touching the stored flag above, so the two
    // can differ.
    State().useTransColor = flag != 0;
    return 0;
}
int SetUseAlphaChannelGraphCreateFlag(int flag)
{
    State().useAlphaChannelCreate = flag != 0;
    return 0;
}
int GetUseAlphaChannelGraphCreateFlag() { return State().useAlphaChannelCreate ? TRUE : FALSE; }
int SetUseNotManageTextureFlag(int flag)
{
    Flags().useNotManageTexture = flag;
    return 0;
}
int GetUseNotManageTextureFlag() { return Flags().useNotManageTexture; }
int SetDrawValidFlagOf3DGraph(int flag)
{
    Flags().drawValidFlagOf3D = flag;
    return 0;
}

int SetTransColor(int red, int green, int blue)
{
    DrawState& s = State();
    // Only the low byte is kept, so 300 becomes 44.
    s.transR = red & 255;
    s.transG = green & 255;
    s.transB = blue & 255;
    return 0;
}

int GetTransColor(int* red, int* green, int* blue)
{
    const DrawState& s = State();
    if (red) *red = s.transR;
    if (green) *green = s.transG;
    if (blue) *blue = s.transB;
    return 0;
}

int SetUseTransColor(int flag)
{
    // CreateGraphFromRectSoftImage reads this at each call to choose between sharing pixels and
    // copying them.
    State().useTransColor = flag != 0;
    return 0;
}

// The index tells only whether alpha is wanted: 1 with it, 0 without.
int GetTexFormatIndex(const IMAGEFORMATDESC* format)
{
    if (!format) return -1;
    // One format serves every request: 32-bit RGBA.
    return format->AlphaChFlag ? 1 : 0;
}

int ColorKaiseki(const void*, COLORDATA* colorData)
{
    if (!colorData) return -1;
    // The only pixel format of the kit: 32-bit, 8 bits per channel, byte order R, G, B, A.
    std::memset(colorData, 0, sizeof *colorData);
    colorData->ChannelNum = 4;
    colorData->ChannelBitDepth = 8;
    colorData->PixelByte = 4;
    colorData->ColorBitDepth = 32;
    colorData->RedWidth = colorData->GreenWidth = colorData->BlueWidth = colorData->AlphaWidth = 8;
    // Bit positions in the pixel read as a little-endian 32-bit value, where the first byte, red,
    // is lowest. Each mask is 0xFF shifted by its position: blue is 0xFF << 16 = 0x00FF0000.
    colorData->RedLoc = 0;
    colorData->GreenLoc = 8;
    colorData->BlueLoc = 16;
    colorData->AlphaLoc = 24;
    colorData->RedMask = 0x000000FFu;
    colorData->GreenMask = 0x0000FF00u;
    colorData->BlueMask = 0x00FF0000u;
    colorData->AlphaMask = 0xFF000000u;
    return 0;
}
