// talvineCL: a room of walls and the particle clouds that bounce inside it.
//
// This is the simulation's one public header. A Room holds the wall polygon,
// the particle sources read from the particles file and the ParticleFields
// created from them; each ParticleField is one cloud whose per-frame update
// runs as device passes on the shared SYCL queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Talvine {

// The scene's frame in pixels and its pace: a room's fractions of the screen
// are of this frame, the picture is drawn at its size, and the room updates
// once a frame.
inline constexpr int sceneWidth = 1920;
inline constexpr int sceneHeight = 1080;
inline constexpr int frameRate = 60; // frames a second

// A field holds fewer particles than this, so that its 2n floats index as int32 on the device.
inline constexpr std::int32_t particleLimit = 1 << 30;

// A position in window pixels (x right, y down) or a velocity in pixels per second.
struct Point2f {
    float x;
    float y;
};

// Points lie back to back as x0, y0, x1, y1, ...: the device passes copy a
// whole list as one run of 2n floats.
using PointList = std::vector<Point2f>;
static_assert(sizeof(Point2f) == 2 * sizeof(float), "Point2f must be two packed floats");

// What a body's walls do to a particle whose step meets them: a mirror
// bounces it; an absorber stops it where it met the wall, at rest (velocity
// (0, 0)), and from then on it is neither moved, drawn nor counted as alive;
// glass refracts it by Snell's law into the medium beyond, where it flies at
// that medium's speed, or reflects it wholly beyond the critical angle.
enum class Surface { mirror, absorber, glass };

// Wavelengths in nm. Dispersion alone uses them; a colour without one of its
// own goes through glass at glassWavelength.
inline constexpr float glassWavelength = 550.0f;

// The refractive index at a wavelength of glass of this index at 550 nm and
// this dispersion (in nm^2), in the manner of Cauchy's formula:
// index + dispersion (1 / wavelength^2 - 1 / 550^2).
inline float refractiveIndexAt(float index, float dispersion, float wavelength)
{
    return index + dispersion * (1.0f / (wavelength * wavelength) - 1.0f / (glassWavelength * glassWavelength));
}

// The wavelength of particle i of a spectrum field of `count`: evenly spread over 400 to 700 nm.
inline float spectrumWavelength(std::size_t i, std::size_t count)
{
    return 400.0f + 300.0f * ((static_cast<float>(i) + 0.5f) / static_cast<float>(count));
}

// A body in the room, besides the room's own walls: a closed body, a polygon
// that particles stay outside of (its corners end with a copy of the first,
// as the room's do), or an open chain of walls that particles meet from
// either side. Wall k joins corners k - 1 and k.
struct Body {
    Surface surface = Surface::mirror;
    bool closed = true;
    // A smooth body mirrors about a normal that turns along each wall from
    // the normal at its start corner to the one at its end (a corner's
    // normal is the mean of its two walls'), as if its corners were samples
    // of a curve; a particle bounced off a smooth wall flies the rest of its
    // step after the bounce. Absorbers are never smooth.
    bool smooth = false;
    PointList corners;
    // Glass only: its refractive index at 550 nm (1 to 4) and its dispersion
    // in nm^2 (refractiveIndexAt). Glass is always closed.
    float index = 1.0f;
    float dispersion = 0.0f;
};

// Everything a field update meets: the room's walls, whether they are smooth,
// and the bodies in the room. A scenery of corners alone moves particles as
// those corners do.
struct Scenery {
    PointList corners;
    bool smooth = false;
    std::vector<Body> bodies;
};

// Where a particle met one of the room's own walls (not a body's) in an
// update: the wall (wall k joins corners k and k + 1 of getCorners, counted
// from 0), the fraction along it from its first corner (0 to 1), and the sine
// of the angle from the wall's normal to the way the particle came in (the
// smooth normal there on smooth walls; against its velocity while time runs
// backwards), positive where it came in along the wall towards its second
// corner, so -1 to 1 within rounding.
struct WallBounce {
    std::int32_t wall;
    float along;
    float sine;
};

// The meetings of one update with the room's walls, in no fixed order, and
// how many more there were than the log holds (wallBounceCapacity).
struct WallBounces {
    static constexpr std::uint64_t wallBounceCapacity = 1 << 16;
    std::vector<WallBounce> records;
    std::uint64_t dropped = 0;
};

// One particle cloud: positions and velocities of its particles, one colour,
// one time step, its own clock and an optional fading rule.
class ParticleField {
public:
    class ColCode; // the field's record and its device passes (col_code.h)

    ParticleField();
    ~ParticleField();
    ParticleField(const ParticleField& other);
    ParticleField(ParticleField&& other) noexcept;
    ParticleField& operator=(const ParticleField& other);
    ParticleField& operator=(ParticleField&& other) noexcept;

    void addParticle(float x, float y, float vx, float vy);
    void deleteParticle(std::int32_t index);

    // The host copy of the positions, brought up from the device when an
    // update has changed them since it was last asked for. The list lives as
    // long as the field, wherever a room moves the field in its list; what it
    // holds is up to date when getPositions returns, and its elements stay
    // where they are until the next change of the field (an update, a sweep,
    // a particle added or deleted).
    const PointList& getPositions() const;
    // The positions and velocities as they stand on the device of the shared
    // queue (deviceName), getSize() of each, for a kernel of the library that
    // reads them where they live; on a device that reads host memory these
    // are getPositions' and getVelocities' own lists. Valid until the next
    // change of the field, and read-only.
    const Point2f* getDevicePositions() const;
    const Point2f* getDeviceVelocities() const;
    std::size_t getSize() const;
    std::int32_t getCount() const;
    // Particles an absorber stopped: those at rest, whose velocity is (0, 0).
    std::int64_t countAbsorbed() const;

    // A name of the colour table, or "spectrum": particles whose wavelengths
    // spread over 400 to 700 nm by their index (spectrumWavelength), each
    // drawn in its own wavelength's colour. Any other name gives white.
    void setColor(std::string name);
    // The wavelength the field's particles go through glass at, in nm; a
    // spectrum field's particle i has spectrumWavelength(i, getSize()).
    float getWavelength() const;
    bool isSpectrum() const;
    // Address of the red channel; green, blue and alpha follow as consecutive int32s.
    const std::int32_t* getColor() const;

    void setInterval(float dt);
    void setDecay(float period, float fraction);
    bool isDead() const;

    // One time step against the given wall corners: bounce, move, age, fade.
    // A particle bounces off every wall its step meets, up to a few per step,
    // and a particle that started inside a closed room stays in it.
    void updateField(PointList walls);
    // The same against a room's walls and the bodies in it.
    void updateFieldIn(const Scenery& scenery);

    // The host copy of the velocities, as getPositions.
    const PointList& getVelocities() const;
    float getInterval() const;
    float getTime() const;
    float getDecayTime() const;
    std::int32_t getDecayRate() const;
    bool isDecaying() const;

private:
    std::unique_ptr<ColCode> code;
};

// The colour names setColor knows, in the order of its table ("spectrum" not among them).
std::vector<std::string> colorNames();
// The wavelength in nm of a colour name: red 650, orange 600, yellow 580,
// green and darkgreen 530, cyan 490, blue 460, indigo 430, violet 410, and
// glassWavelength for every other name.
float wavelengthOf(std::string_view colorName);

// A frame-sized picture that a room draws its particles into on its device,
// for the window to upload as one texture a frame. Rows run from the top, and
// pixel (x, y) covers [x, x + 1) x [y, y + 1) in window pixels. Its device
// memory is made at the first drawing of each kind.
class ParticleImage {
public:
    // Throws std::invalid_argument unless both sides are between 1 and 16384.
    ParticleImage(int width, int height);
    ~ParticleImage();
    ParticleImage(ParticleImage&& other) noexcept;
    ParticleImage& operator=(ParticleImage&& other) noexcept;
    ParticleImage(const ParticleImage&) = delete;
    ParticleImage& operator=(const ParticleImage&) = delete;

    int getWidth() const;
    int getHeight() const;

    // After Room::drawMarks: four bytes a pixel, red, green, blue and alpha:
    // the colour of the last field whose mark covers the pixel, or all zero.
    const std::uint8_t* getMarks() const;

    // Room::addLight sums the red, green and blue light of the particles and
    // their weight, each particle's spread over the four pixels around it by
    // how near their centres lie (bilinear weights, in eighths of a pixel
    // along each axis): a particle at full alpha weighs 1 and gives each
    // channel its colour's share of 1 (the weight scales both down as a field
    // fades), so light / weight is the particles' mean colour.
    //
    // showLight, after each addLight, makes the light look's picture: with
    // bloom, the light's glow, a few halved and blurred copies of it added
    // back (in high dynamic range, before the tone mapping), then the light
    // tone mapped for the screen at an exposure (a positive number; 1 puts a
    // lone particle's whole weight at the middle of the shoulder), and the
    // scenery (setScenery) drawn in, glowing with bloom. getShownLight then
    // gives four bytes a pixel, red, green, blue and alpha (255, the picture
    // is opaque), rows from the top, or null before the first showLight.
    void showLight(float exposure, bool bloom = false);
    const std::uint8_t* getShownLight() const;
    // The bloom grows a broad patch's light this many times; a thin line's,
    // whose glow spreads around it, less.
    static float bloomGain();

    // The scenery of the light look's picture: lines between two points, each
    // lighting the pixels along its longer axis from the first to short of
    // the second, as GL draws a line, and runs of pixels along a row, under
    // the lines; colours are four bytes, red first in memory. The picture
    // draws them anew only when they change.
    struct Line {
        Point2f from;
        Point2f to;
        std::uint32_t rgba;
        bool operator==(const Line& other) const
        {
            return from.x == other.from.x && from.y == other.from.y && to.x == other.to.x && to.y == other.to.y &&
                   rgba == other.rgba;
        }
    };
    struct Run {
        int row;
        int left; // both ends included
        int right;
        std::uint32_t rgba;
        bool operator==(const Run&) const = default;
    };
    void setScenery(std::vector<Line> lines, std::vector<Run> runs);
    // Lit pixels by their weight w, in quarter octaves: bin k = 4 (e + 8) + q
    // counts those with 2^e (1 + q / 4) <= w < 2^e (1 + (q + 1) / 4); the
    // first bin also holds the lighter ones and the last the heavier ones.
    static constexpr int lightBins = 128;
    const std::uint32_t* getLightBins() const;

    // After either drawing: where it lit anything, and after showLight, where
    // the picture is not black. Each row is cut into segments of segmentWidth
    // pixels (the last may be shorter); one flag a segment, row after row, is
    // nonzero where a pixel of the segment is lit.
    static constexpr int segmentWidth = 16;
    int getSegmentsPerRow() const;
    const std::uint32_t* getLitSegments() const;

    struct Memory; // the image's device memory, which the library alone sees into

private:
    friend class Room;
    std::unique_ptr<Memory> memory;
};

// The scene: a closed polygon of walls, the particle sources and their fields.
class Room {
public:
    // One particle source, as read from the particles file.
    struct fieldInfo {
        std::int32_t count = 0;
        float x = 0.0f;
        float y = 0.0f;
        float angleStart = 0.0f; // degrees
        float angleEnd = 0.0f;   // degrees, not itself used as a direction
        float decayPeriod = 0.0f;
        float decayFraction = 0.0f;
        std::string color;
    };

    // Class-wide settings, shared by every Room.
    static float screenWidth;
    static float screenHeight;
    static float interval; // seconds per field update
    static float velocity; // pixels per second of every emitted particle

    Room();
    Room(int width, int height);
    Room(int width, int height, int framesPerSecond);
    ~Room();
    Room(const Room& other);
    Room(Room&& other) noexcept;
    Room& operator=(const Room& other);
    Room& operator=(Room&& other) noexcept;

    // Walls: wall k joins corner k - 1 and corner k; the list ends with a copy of its first corner.
    void addCorner(float x, float y);
    void checkCorners();
    PointList getCorners() const;
    // Whether a point lies inside the walls as they stand now and outside every
    // closed body, by the even-odd rule over the room's walls and the closed
    // bodies' (the test the update step keeps particles in with); a corner
    // list that does not close, or a room without walls, contains nothing.
    bool contains(Point2f point) const;
    // Reads the room file: the room's corners, then its sections (smooth
    // walls, and the bodies in the room). A body the file gets wrong is named
    // with its line and left out.
    void loadRoom(std::string path);
    // Replaces the corners, closing them, and takes the center and box a
    // fresh room loading them from a file would have. Throws
    // std::invalid_argument for corners that roomFlaw finds fault with, and
    // leaves the room as it was.
    void setCorners(PointList corners);

    // The bodies in the room, and whether its own walls are smooth. A room
    // loaded from corners alone has no bodies and flat walls.
    const std::vector<Body>& getBodies() const;
    bool isSmooth() const;
    // Replaces the bodies, closing closed ones. Throws std::invalid_argument,
    // leaving the room as it was, for bodies that bodyFlaw finds fault with.
    void setBodies(std::vector<Body> bodies);
    void setSmooth(bool smooth);
    // The walls and bodies as they stand now, for an update or for drawing.
    Scenery getScenery() const;

    // Sources and fields.
    void loadParticles(std::string path);
    // Replaces the sources; the fields stay until they are cleared.
    void setSources(std::vector<fieldInfo> edited);
    void addFields();
    // Removes every field, the sources' and any other.
    void clearFields();
    // Removes the field of that index; the later ones move up by one.
    void removeField(int index);
    void initField(fieldInfo source);
    std::int32_t getFieldCount() const;
    ParticleField& getField(int index);
    const ParticleField& getField(int index) const;
    const std::vector<fieldInfo>& getSources() const;

    // Drawing, on the device. Every particle's mark is the one-pixel diagonal
    // line from its position to one pixel right and down, as the GL rasteriser
    // draws it; a later field covers an earlier one.
    void drawMarks(ParticleImage& image) const;
    // The light of this frame's particles, each around its place, added to what the
    // image held scaled by keptShare (0 forgets it, up to 1 keeps it all).
    void addLight(ParticleImage& image, float keptShare) const;

    // Per-frame work and the pace of simulated time. Memory that runs out in
    // the fields' device work throws, naming the sources' particles file.
    void updateFields();
    // Whether updateFields records where the particles meet the room's own
    // walls (off at first, kept by a copy of the room); recording changes no
    // particle. getWallBounces gives the last recording update's meetings.
    void recordWallBounces(bool on);
    bool recordsWallBounces() const;
    const WallBounces& getWallBounces() const;
    // Turns the walls and bodies about the center; a wall that passes over a
    // particle pushes it back inside. A room without corners stays as it is.
    // A sweep that fails leaves the corners and bodies as they were.
    void rotateRoom(float degrees);
    // updateFields() and then rotateRoom(degrees), with the same result bit
    // for bit, in one launch and one wait of the fused pass instead of two:
    // each particle is updated against the walls as they stand, then swept by
    // their turn. Where it fails, every field and the room's corners and
    // bodies are as they were before it. Nothing can see the room between the
    // two steps: a caller that reads the particles or the bounce log after
    // the update, before the turn, makes the two calls.
    void updateAndRotate(float degrees);
    void adjustInterval(float amount);
    void reverseInterval();

    Point2f getCenter() const;
    float getMinX() const;
    float getMaxX() const;
    float getMinY() const;
    float getMaxY() const;

private:
    struct ImplRoom;

    std::unique_ptr<ImplRoom> impl;
    std::vector<fieldInfo> sources;
    std::vector<ParticleField> fields;
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
};

// Why a polygon of corners cannot keep particles in, if it cannot: fewer than
// three distinct corners, or all of them on one line. Nothing for a room that can.
std::optional<std::string> roomFlaw(const PointList& corners);

// Why a body cannot stand in the room, if it cannot: too few corners (three
// for a closed body, two for an open chain), a smooth absorber, glass that is
// open or whose index lies outside 1 to 4 anywhere from 400 to 700 nm, walls
// that cross or touch each other, or walls that cross the room's walls or
// another body's, touch them, or lie outside the room or inside a closed body
// (glass is one). Each body of the scenery is judged against the room and the
// bodies before it in the list.
std::optional<std::string> bodyFlaw(const Scenery& scenery, std::size_t body);
// The first flaw of the scenery's room or its bodies, naming the body: the
// room's flaw as roomFlaw finds it, or room walls that cross or touch each
// other (a room the file reader reads all the same, with a warning), then
// each body's.
std::optional<std::string> sceneryFlaw(const Scenery& scenery);

// The two data files of a scene, written in pixels so that loadRoom and
// loadParticles read back the same corners and sources bit for bit (a room
// closed already gets no further corner from the reader).
// A source's colour name must be one word; an empty one is written as "white".
void writeRoomFile(std::ostream& out, const PointList& corners);
// The corners, then a section for the smooth walls and one for each body.
void writeRoomFile(std::ostream& out, const Scenery& scenery);
void writeParticlesFile(std::ostream& out, const std::vector<Room::fieldInfo>& sources);

// Which implementation of the fields' collision and movement runs: the fused
// kernel (the default), a room's every field in one launch, or the reference
// passes it is checked against, which launch every step on its own. Both give
// the same bits.
enum class Passes { fused, reference };

// The passes chosen by usePasses, or else by the environment variable
// TALVINE_PASSES ("fused" or "reference"; unset means fused), read once at the
// first call. Another value throws std::invalid_argument naming the choices.
Passes passesInUse();
// Overrides TALVINE_PASSES for the rest of the process.
void usePasses(Passes passes);

// The kind of SYCL device the shared queue is made on. The default is the GPU,
// with no fallback; the environment variable TALVINE_DEVICE ("gpu", "cpu" or
// "any") changes it when the queue is made, and chooseDevice overrides both.
enum class DeviceKind { gpu, cpu, any };

// "gpu", "cpu" or "any"; anything else throws std::invalid_argument naming the choices.
DeviceKind parseDeviceKind(std::string_view name);
// Sets the device kind of the shared queue; throws std::logic_error once the queue exists.
void chooseDevice(DeviceKind kind);
// The name of the shared queue's device, making the queue if it does not exist yet.
std::string deviceName();
// Starts the SYCL runtime and keeps it, with the device back ends it loads,
// for the rest of the process, without choosing a device or making the queue.
// A program that opens an OpenGL window calls it first: AdaptiveCpp's generic
// target compiles kernels with an LLVM of its own, and loaded after a driver
// that brought another (Mesa's llvmpipe), its LLVM ran the driver's LLVM's
// code and crashed at the first kernel.
void startDeviceRuntime();

// Thrown where the shared queue is made (the first field update, or
// deviceName) when the runtime has no device of the kind in force; what()
// gives the runtime's own words.
class NoDevice : public std::runtime_error {
public:
    NoDevice(DeviceKind kind, const std::string& runtimeMessage) : std::runtime_error(runtimeMessage), wanted(kind) {}
    DeviceKind kind() const { return wanted; }

private:
    DeviceKind wanted;
};

} // namespace Talvine
