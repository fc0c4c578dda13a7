/*
 * Draws the frames of a generated pass. Scene is built once from the truth. It holds a prepared
 * background (sky, clouds, hills, wooded shore, boathouses), per-row water geometry, three
 * seamless wave-slope tiles and the buoys. render(n) copies the background, shades the water for
 * that frame's time, then paints the wake waves, foam, buoys, boat and skier from far to near by
 * camera depth. PassRenderer::frame warps that still picture by the frame's shake homography when
 * the truth marks the frame shaken. Every random choice comes from passrandom, keyed by the seed
 * and a fixed stream number, so one truth always yields the same choices.
 */
#include "passgen/pass_renderer.h"

#include "passgen/pass_random.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace wl {

namespace {

using passrandom::noise1;
using passrandom::noise2;
using passrandom::unit;

constexpr double kPi = std::numbers::pi;

// --- Colours ------------------------------------------------------------------

struct Rgb {
    // Channels are on a 0 to 255 scale held as doubles. They may go out of range while being
    // mixed, and are clamped only when converted to a Qt colour.
    double r = 0, g = 0, b = 0;
};

Rgb mixRgb(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scaled(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
// Clamps, then rounds half up. For example, 254.6 gives 255 and −3 gives 0.
int channel(double v) { return static_cast<int>(std::clamp(v, 0.0, 255.0) + 0.5); }
QRgb toQRgb(Rgb c) { return qRgb(channel(c.r), channel(c.g), channel(c.b)); }
QColor toQColor(Rgb c, int alpha = 255) { return QColor(channel(c.r), channel(c.g), channel(c.b), alpha); }
Rgb fromQRgb(QRgb c) { return {double(qRed(c)), double(qGreen(c)), double(qBlue(c))}; }

const Rgb kSkyTop{82, 134, 200};
const Rgb kSkyHorizon{196, 214, 230};
const Rgb kHaze{160, 178, 196};
const Rgb kDeepWater{20, 48, 62};
const Rgb kSkyReflection{150, 172, 190};
const Rgb kTreeReflection{42, 60, 48};
const Rgb kHullWhite{238, 240, 242};
const Rgb kStripe{22, 48, 120};

// --- The scene ----------------------------------------------------------------

constexpr double kShoreBeyondCamera = 900.0;   // the far shore, metres from the camera
// The shore and the hills are placed straight ahead of the camera along +y, at these distances.
constexpr double kHillsBeyondCamera = 5000.0;  // the hills behind it
// skierOf keeps the skier on a circle of this radius about the boat.
constexpr double kRopeLength = 14.25;          // skier's line, metres
// This is the amplitude of skierX's cosine. At the top of each swing the skier is 12.3 m from
// kCourseCentreX.
constexpr double kSkierSwing = 12.3;           // the skier's reach to each side at a buoy

// A tile of water slope (the surface's rise along the course), periodic in
// both directions so it can be laid over the lake without seams: a sum of
// sine waves with whole wave numbers, mostly running along the course.
class SlopeTile {
public:
    // N must be a power of two, because sample wraps its indices with `& (N - 1)`.
    static constexpr int N = 256;

    // `spread`: how far (radians) the waves' directions stray from the course.
    SlopeTile(std::uint64_t seed, std::uint64_t stream, double spread) : v_(N * N, 0.0f) {
        // There are 28 waves. Each takes four unit() indices (4w to 4w+2 used), so the waves'
        // random numbers never overlap.
        constexpr int waves = 28;
        std::vector<double> kx(waves), ky(waves), amplitude(waves), phase(waves);
        for (int w = 0; w < waves; ++w) {
            // The wave count per tile lies between 3 and 40. Raising u to the power 1.6 favours
            // few, long waves.
            const double size = 3 + 37 * std::pow(unit(seed, stream, 4 * w), 1.6);
            // The angle is centred on π/2, so that with zero spread kx = 0 and the wave runs
            // purely along y, the course.
            const double angle = kPi / 2 + (unit(seed, stream, 4 * w + 1) - 0.5) * 2 * spread;
            // Whole wave numbers make each wave repeat exactly across the tile, which is what lets
            // the tiles sit side by side without seams.
            kx[w] = std::round(size * std::cos(angle));
            ky[w] = std::round(size * std::sin(angle));
            // A zero ky would silence the wave, since the amplitude below is multiplied by ky.
            if (ky[w] == 0) ky[w] = 1;
            // The amplitude falls as |k|^−1.5 and is multiplied by ky, because the slope along y
            // of a wave is proportional to ky. For example, kx = 0 and ky = 8 give 8^−0.5 ≈ 0.354.
            amplitude[w] = std::pow(std::hypot(kx[w], ky[w]), -1.5) * ky[w];
            phase[w] = 2 * kPi * unit(seed, stream, 4 * w + 2);
        }
        // The wave numbers are whole, so each wave's angle at (i, j) is 2π m / N
        // plus its phase, m = (kx i + ky j) mod N: one table of cos and sin
        // serves every wave and point.
        std::vector<double> cosine(N), sine(N);
        for (int m = 0; m < N; ++m) {
            cosine[static_cast<std::size_t>(m)] = std::cos(2 * kPi * m / N);
            sine[static_cast<std::size_t>(m)] = std::sin(2 * kPi * m / N);
        }
        std::vector<int> wx(waves), wy(waves);
        std::vector<double> ca(waves), sa(waves);
        for (int w = 0; w < waves; ++w) {
            wx[w] = static_cast<int>(kx[w]);
            wy[w] = static_cast<int>(ky[w]);
            // Since a·cos(θ + φ) = a·cos φ·cos θ − a·sin φ·sin θ, precomputing a·cos φ and a·sin φ
            // leaves only table lookups in the inner loop.
            ca[w] = amplitude[w] * std::cos(phase[w]);
            sa[w] = amplitude[w] * std::sin(phase[w]);
        }
        double sumSquares = 0;
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < N; ++i) {
                double s = 0;
                for (int w = 0; w < waves; ++w) {
                    // C++ `%` keeps the sign of a negative operand, so adding N and taking the
                    // remainder again keeps m within 0 to N−1. For example, −15 % 256 = −15, then
                    // (−15 + 256) % 256 = 241.
                    const auto m = static_cast<std::size_t>(((wx[w] * i + wy[w] * j) % N + N) % N);
                    s += ca[w] * cosine[m] - sa[w] * sine[m];  // a cos(θ + φ)
                }
                v_[static_cast<std::size_t>(j * N + i)] = static_cast<float>(s);
                sumSquares += s * s;
            }
        // Divides by the RMS so that every tile has unit RMS. drawWater's weights and its whitecap
        // threshold of s > 2 are then in these units.
        const double deviation = std::sqrt(sumSquares / (N * N));
        for (float& s : v_) s = static_cast<float>(s / deviation);
    }

    // Bilinear, in tiles (1 = one tile), wrapping.
    double sample(double x, double y) const {
        // Coordinates are in tiles: one unit of x spans all N texels.
        const double fx = x * N, fy = y * N;
        const double ix = std::floor(fx), iy = std::floor(fy);
        const double tx = fx - ix, ty = fy - iy;
        // Masking with N − 1 also wraps negative indices in two's complement. For example, x =
        // −0.001 gives fx = −0.256, ix = −1, i0 = 255 and tx = 0.744.
        const int i0 = static_cast<int>(static_cast<long long>(ix) & (N - 1));
        const int j0 = static_cast<int>(static_cast<long long>(iy) & (N - 1));
        const int i1 = (i0 + 1) & (N - 1), j1 = (j0 + 1) & (N - 1);
        const auto at = [&](int i, int j) { return double(v_[static_cast<std::size_t>(j * N + i)]); };
        const double top = at(i0, j0) + (at(i1, j0) - at(i0, j0)) * tx;
        const double bottom = at(i0, j1) + (at(i1, j1) - at(i0, j1)) * tx;
        return top + (bottom - top) * ty;
    }

private:
    // Values are stored row-major at j·N + i, as floats to halve the memory of the 65,536 samples.
    std::vector<float> v_;
};

// One entry per image row of water, computed once. The left end's course y is used for the whole
// row, and x is interpolated linearly between the row's two ends.
struct WaterRow {
    double y = 0;           // course y of the row
    double x0 = 0, dx = 0;  // course x of column u: x0 + dx * u
    double depth = 0;       // metres from the camera
    double sky = 0;         // share of sky reflection in the calm water colour
    // Each contrast is 1 on near rows and falls as one pixel row covers more lake, so that distant
    // water averages out detail finer than a pixel.
    double contrastLarge = 0, contrastSmall = 0, contrastFine = 0;
    double reflection = 0;  // strength of the shore's reflection
};

struct Buoy {
    Vec3 at;        // on the water
    double radius;  // metres
    Rgb colour;
};

// A thing to draw with its distance from the camera, drawn far to near.
struct Drawable {
    double depth;
    std::function<void(QPainter&)> draw;
};

}  // namespace

// Holds all the per-pass state. render is const and depends only on n, so frames can be drawn in
// any order.
struct PassRenderer::Scene {
    PassTruth truth;
    PinholeCamera camera;
    int width = 0, height = 0;
    double shoreRow = 0;
    int waterTop = 0;
    QImage background;
    // Indexed by v − waterTop.
    std::vector<WaterRow> rows;   // rows waterTop .. height - 1
    // The fractional image row of the top of the trees in each column. Reflections in the water
    // look it up.
    std::vector<double> treeTop;  // per column: the row of the tree line
    // Each tile has its own stream number. Smaller wave scales get a wider spread of directions.
    SlopeTile swell, ripples, wavelets;
    std::vector<Buoy> buoys;
    double secondsPerFrame = 0;
    double speedPerSecond = 0;

    // makeBackground must run before makeWaterRows, because it sets shoreRow and waterTop, which
    // the rows depend on.
    explicit Scene(const PassTruth& t)
        : truth(t),
          camera(t.camera),
          width(t.settings.size.width()),
          height(t.settings.size.height()),
          swell(t.settings.seed, 101, 0.95),
          ripples(t.settings.seed, 102, 1.1),
          wavelets(t.settings.seed, 103, 1.4) {
        secondsPerFrame = 1.0 / t.settings.fps;
        speedPerSecond = t.speed * t.settings.fps;
        makeBuoys();
        makeBackground();
        makeWaterRows();
    }

    // --- Projection helpers ------------------------------------------------------

    // Painter position of a course point (pixel position + half a pixel).
    std::optional<QPointF> at(Vec3 p) const {
        // Qt's painter places pixel (u, v) over the square from u to u+1. Adding half a pixel
        // centres a point projected onto that pixel on its square.
        const auto q = camera.project(p);
        if (!q) return std::nullopt;
        return *q + QPointF(0.5, 0.5);
    }
    // Pinhole scale. For example, a focal length of 1000 px at a depth of 50 m gives 20 px per
    // metre.
    double pixelsPerMetre(double depth) const { return camera.focal / depth; }

    // --- Static parts ------------------------------------------------------------

    void makeBuoys() {
        const Rgb gate{228, 36, 28}, guide{250, 196, 18}, skier{252, 118, 16};
        // Gate buoys stand at their survey positions; guide and skier buoys at their course
        // positions. All sit at water level, z = 0.
        for (const GateBuoyValues& b : truth.gateBuoys) buoys.push_back({{b.surveyX, b.surveyY, 0}, 0.14, gate});
        for (const CourseBuoyTruth& b : truth.guideBuoys) buoys.push_back({{b.course.x, b.course.y, 0}, 0.12, guide});
        for (const CourseBuoyTruth& b : truth.skierBuoys) buoys.push_back({{b.course.x, b.course.y, 0}, 0.14, skier});
    }

    // The tree line of the far shore: rounded crowns of 5 to 10 m over a
    // gently rolling canopy.
    double treeHeight(double x) const {
        // The canopy is 14 m, varied by ±3 m over about 70 m and ±1.5 m over about 19 m. The crown
        // domes below can only raise it.
        const std::uint64_t s = truth.settings.seed;
        double h = 14 + 3 * noise1(s, 11, x / 70) + 1.5 * noise1(s, 12, x / 19);
        for (int layer = 0; layer < 2; ++layer) {
            const double width = layer == 0 ? 7.5 : 5.0;
            const double shifted = x / width + 0.5 * layer;
            const double k = std::floor(shifted), t = shifted - k;
            const auto cell = static_cast<std::int64_t>(k);
            // The dome is a semicircle across each cell. It is 1 at the middle (t = 0.5), and t =
            // 0.1 gives sqrt(1 − 0.64) = 0.6.
            const double dome = std::sqrt(std::max(0.0, 1 - (2 * t - 1) * (2 * t - 1)));
            // The second layer's cells are 5 m wide and shifted by half a cell, and it uses its
            // own stream, 14. Crowns therefore overlap rather than repeat.
            h = std::max(h, 12.5 + 3 * noise1(s, 11, x / 70) + (2 + 4 * unit(s, 13 + layer, cell)) * dome);
        }
        return h;
    }

    void makeBackground() {
        // RGB32 is needed because later loops write QRgb values straight into scanLine.
        background = QImage(width, height, QImage::Format_RGB32);
        const double horizon = camera.horizonRow();
        const double shoreY = camera.position.y + kShoreBeyondCamera;
        // shoreRow is the image row of the water's edge 900 m straight ahead. It may be
        // fractional.
        shoreRow = camera.project({camera.position.x, shoreY, 0})->y();
        // The first whole row at or below the shore, clamped to the image. Rows above it are never
        // shaded as water.
        waterTop = std::clamp(static_cast<int>(std::ceil(shoreRow)), 0, height);
        const std::uint64_t seed = truth.settings.seed;

        QPainter p(&background);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient ends at the horizon row. Qt's default pad spread keeps the horizon colour
        // below it.
        QLinearGradient sky(0, 0, 0, horizon + 0.5);
        sky.setColorAt(0, toQColor(kSkyTop));
        sky.setColorAt(1, toQColor(kSkyHorizon));
        p.fillRect(background.rect(), sky);

        // Clouds: soft heaps of round puffs with flatter, greyer bottoms.
        const int clouds = 5;
        for (int c = 0; c < clouds; ++c) {
            // One cloud per fifth of the width, each placed between 0.2 and 0.8 of its fifth.
            const double cx = width * (c + 0.2 + 0.6 * unit(seed, 21, c)) / clouds;
            // Cloud centres lie between 18% and 68% of the way down to the horizon row.
            const double cy = horizon * (0.18 + 0.5 * unit(seed, 22, c));
            const double size = width * (0.05 + 0.07 * unit(seed, 23, c));
            // The index c·16 + k with k < 9 keeps each cloud's puffs on separate random numbers.
            for (int k = 0; k < 9; ++k) {
                const double px = cx + size * 1.6 * (unit(seed, 24, c * 16 + k) - 0.5) * 2;
                // Puffs are only ever moved upward from cy, which leaves each heap a flatter
                // bottom.
                const double py = cy - size * 0.5 * unit(seed, 25, c * 16 + k);
                const double r = size * (0.45 + 0.5 * unit(seed, 26, c * 16 + k));
                QRadialGradient g(px, py, r);
                g.setColorAt(0, QColor(255, 255, 255, 170));
                g.setColorAt(0.6, QColor(246, 248, 252, 110));
                g.setColorAt(1, QColor(240, 244, 250, 0));
                p.setPen(Qt::NoPen);
                p.setBrush(g);
                p.drawEllipse(QPointF(px, py), r * 1.3, r * 0.8);
            }
        }

        // Hills far away, pale with haze.
        QPainterPath hills;
        // The outline is closed down to the bottom of the image. Everything below the hills is
        // painted over later.
        hills.moveTo(0, height);
        for (int u = 0; u <= width; u += 2) {
            // Inverts the pinhole at the hills' distance: column u maps to a course x, with x
            // decreasing as u grows. The shore loop below uses the same mapping.
            const double x = camera.position.x - (u - camera.cx) * kHillsBeyondCamera / camera.focal;
            const double h = 70 + 55 * noise1(seed, 31, x / 900) + 18 * noise1(seed, 32, x / 260);
            // Hills stand 70 m high, ±55 m and ±18 m. The +0.5 converts the pixel row to painter
            // coordinates.
            const double row = camera.project({x, camera.position.y + kHillsBeyondCamera, h})->y() + 0.5;
            hills.lineTo(u, row);
        }
        hills.lineTo(width, height);
        hills.closeSubpath();
        QLinearGradient hillShade(0, horizon - 0.12 * height, 0, horizon);
        hillShade.setColorAt(0, toQColor(mixRgb(kHaze, Rgb{96, 116, 130}, 0.55)));
        hillShade.setColorAt(1, toQColor(mixRgb(kHaze, kSkyHorizon, 0.4)));
        p.setPen(Qt::NoPen);
        p.setBrush(hillShade);
        p.drawPath(hills);
        // Painting ends here, before the loops below write pixels directly through scanLine.
        p.end();

        // The wooded shore: a tree line with crowns of varied green, hazy with
        // distance, over a strip of bank at the water.
        treeTop.assign(static_cast<std::size_t>(width), shoreRow);
        // For example, a focal length of 1000 px gives 0.9 m of shore per pixel at 900 m.
        const double metresPerPixel = kShoreBeyondCamera / camera.focal;
        for (int u = 0; u < width; ++u) {
            const double x = camera.position.x - (u - camera.cx) * metresPerPixel;
            const double top = camera.project({x, shoreY, treeHeight(x)})->y();
            const double bank = camera.project({x, shoreY, 1.2})->y();
            treeTop[static_cast<std::size_t>(u)] = top;
            // Starts at the floor of the tree top so that the partly covered top pixel is
            // included, and stops at the water.
            for (int v = std::max(0, static_cast<int>(std::floor(top))); v < waterTop && v < height; ++v) {
                // Antialiases the tree line. With top = 100.3, row 100 gets 0.7 coverage and the
                // rows below get full coverage.
                const double cover = std::clamp(v + 1 - top, 0.0, 1.0);
                Rgb c;
                // Pixels below the 1.2 m bank line take a bank colour; those above take leaf
                // colours.
                if (v + 0.5 >= bank) {
                    c = mixRgb(Rgb{104, 100, 80}, Rgb{70, 82, 58}, 0.5 + 0.5 * noise2(seed, 41, u / 3.0, v));
                } else {
                    const double leaf =
                        0.6 * noise2(seed, 42, u / 2.2, v / 2.2) + 0.4 * noise2(seed, 43, u / 7.0, v / 5.0);
                    // Leaves darken toward the bank, with the fraction running from 0 at the tree
                    // top to 1 at the bank.
                    const double depthInCrowns = std::clamp((v - top) / std::max(1.0, bank - top), 0.0, 1.0);
                    c = mixRgb(Rgb{64, 92, 50}, Rgb{30, 48, 30}, 0.5 - 0.5 * leaf + 0.35 * depthInCrowns);
                }
                c = mixRgb(c, kHaze, 0.28);
                QRgb* line = reinterpret_cast<QRgb*>(background.scanLine(v));
                // Blends over the sky or hill pixel already there, by coverage.
                line[u] = toQRgb(mixRgb(fromQRgb(line[u]), c, cover));
            }
        }

        // A few boathouses on the bank.
        QPainter houses(&background);
        houses.setRenderHint(QPainter::Antialiasing);
        for (int k = 0; k < 4; ++k) {
            // Spread along at least 300 m of shore, so that a telephoto sees
            // the odd house rather than a wall.
            const double spread = std::max(1.6 * width * metresPerPixel, 300.0);
            const double x = camera.position.x + (unit(seed, 51, k) - 0.5) * spread;
            const double w = 7 + 8 * unit(seed, 52, k), h = 3.5 + 2.5 * unit(seed, 53, k);
            // Wall colours alternate with k.
            const Rgb wall = k % 2 == 0 ? Rgb{226, 222, 210} : Rgb{150, 62, 48};
            const auto a = at({x - w / 2, shoreY, 0.8}), b = at({x + w / 2, shoreY, 0.8});
            const auto c = at({x + w / 2, shoreY, h}), d = at({x - w / 2, shoreY, h});
            const auto ridge = at({x, shoreY, h + w * 0.3});
            // The house is skipped whole if any of its points fails to project.
            if (!a || !b || !c || !d || !ridge) continue;
            houses.setPen(Qt::NoPen);
            houses.setBrush(toQColor(mixRgb(wall, kHaze, 0.3)));
            // The wall runs from 0.8 m up to h; the roof is a triangle up to a ridge at h + 0.3w.
            houses.drawPolygon(QPolygonF({*a, *b, *c, *d}));
            houses.setBrush(toQColor(mixRgb(Rgb{70, 60, 56}, kHaze, 0.3)));
            houses.drawPolygon(QPolygonF({*d, *c, *ridge}));
        }
    }

    void makeWaterRows() {
        const double h = camera.position.z;
        for (int v = waterTop; v < height; ++v) {
            WaterRow r;
            // A row whose ends do not hit the water keeps an all-zero WaterRow. It is still pushed
            // so that indices stay v − waterTop.
            const auto left = camera.pixelToWater(QPointF(0, v));
            const auto right = camera.pixelToWater(QPointF(width - 1, v));
            if (!left || !right) {
                rows.push_back(r);
                continue;
            }
            r.y = left->y;
            r.x0 = left->x;
            // max(1, …) avoids a division by zero for an image one pixel wide.
            r.dx = (right->x - left->x) / std::max(1, width - 1);
            r.depth = r.y - camera.position.y;
            // For example, a camera 5 m up looking at water 100 m away gives 0.05, so sky = 0.92 −
            // 0.18 = 0.74.
            const double grazing = h / r.depth;  // tangent of the angle below the horizon
            r.sky = std::clamp(0.92 - 3.6 * grazing, 0.3, 0.92);
            // Depth is f·h / (v − horizon), so each row spans depth² / (f·h) metres. For example,
            // 100 m with f = 1000 and h = 5 gives 2 m per row.
            const double rowFootprint = r.depth * r.depth / (camera.focal * h);  // metres of lake per row
            // With 2 m per row the contrasts are 1/sqrt(1.5) ≈ 0.82 for the large scale,
            // 1/sqrt(3.5) ≈ 0.53 for the small and 1/sqrt(14.3) ≈ 0.26 for the fine.
            r.contrastLarge = 1.0 / std::sqrt(1.0 + rowFootprint / 4.0);
            r.contrastSmall = 1.0 / std::sqrt(1.0 + rowFootprint / 0.8);
            r.contrastFine = 1.0 / std::sqrt(1.0 + rowFootprint / 0.15);
            const double belowShore = (v - shoreRow) / (0.12 * height);
            // The shore's reflection fades quadratically over 12% of the image height below the
            // shore. Halfway down it is 0.72 · 0.25 = 0.18.
            r.reflection = belowShore < 1 ? 0.72 * (1 - belowShore) * (1 - belowShore) : 0.0;
            rows.push_back(r);
        }
    }

    // --- The water of one frame --------------------------------------------------------

    void drawWater(QImage& image, double seconds) const {
        // A tile sampled at x/L + a·t/L drifts a metres per second. The swell moves 0.12 m/s in x
        // and 0.42 m/s in y; the other two scales drift their own ways.
        const double ax = 0.12 * seconds / 23.0, ay = 0.42 * seconds / 23.0;
        const double bx = -0.2 * seconds / 8.5, by = -0.66 * seconds / 8.5;
        const double cx = 0.3 * seconds / 3.1, cy = -0.4 * seconds / 3.1;
        for (int v = waterTop; v < height; ++v) {
            const WaterRow& r = rows[static_cast<std::size_t>(v - waterTop)];
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(v));
            // The row's mirror image about the shore line, used to look up reflected trees.
            const double mirror = 2 * shoreRow - (v + 0.5);
            for (int u = 0; u < width; ++u) {
                const double x = r.x0 + r.dx * u;
                const double large = swell.sample(x / 23.0 + ax, r.y / 23.0 + ay);
                const double small = ripples.sample(x / 8.5 + bx, r.y / 8.5 + by);
                const double fine = wavelets.sample(x / 3.1 + cx, r.y / 3.1 + cy);
                // Gusts roughen some patches of the lake more than others;
                // the calmer ones mirror more of the sky.
                const double rough = 0.5 + 0.5 * std::tanh(swell.sample(x / 260.0 + 0.3, r.y / 310.0 + 0.01 * seconds));
                // s is the three scales weighted by the row's contrast, then scaled by roughness
                // from 0.6 to 1.2.
                const double s = (0.6 + 0.6 * rough) * (0.75 * large * r.contrastLarge + 0.5 * small * r.contrastSmall +
                                                        0.4 * fine * r.contrastFine);
                Rgb c =
                    mixRgb(kDeepWater, kSkyReflection, std::clamp(r.sky + 0.2 * s + 0.12 * (0.5 - rough), 0.0, 1.0));
                if (r.reflection > 0) {
                    // The tree line mirrored about the shore, broken up by the ripples.
                    const double reflected = mirror - s * (1 + 0.04 * (v - shoreRow));
                    // Ramps from 0 to 1 over 4 rows below the tree top, softening the reflected
                    // tree line.
                    const double inTrees = std::clamp((reflected - treeTop[static_cast<std::size_t>(u)]) / 4, 0.0, 1.0);
                    c = mixRgb(c, kTreeReflection, r.reflection * inTrees);
                }
                // Whitecaps appear where s exceeds 2, rising to a 0.6 blend toward white at s ≥ 3.
                if (s > 2.0) c = mixRgb(c, Rgb{255, 255, 250}, std::min(0.6, (s - 2.0) * 0.6));
                line[u] = toQRgb(c);
            }
        }
    }

    // --- The boat, its wake and the skier --------------------------------------------------

    double directionSign() const { return truth.settings.direction == PassDirection::Away ? 1.0 : -1.0; }

    // The boat's centre line x at a course y (where it was when it passed there).
    double pathX(double y) const {
        // d is the distance along the pass: −y when coming toward the camera, y + kCourseLength
        // going away. boatDeviation at d gives the boat's offset there.
        const double d = truth.settings.direction == PassDirection::Toward ? -y : y + kCourseLength;
        return kCourseCentreX + boatDeviation(truth.settings, d);
    }

    // The skier's x at a course y: swinging out beyond each skier buoy, through
    // the middle between them, calm outside the course.
    double skierX(double y) const {
        const double fromFar = -y;
        // Flips side every 41 m. At fromFar = 27 the cosine is 1 (a full swing to +x); at fromFar
        // = 68 it is −1.
        const double phase = kPi * (fromFar - 27.0) / 41.0;
        // Eases in over the first 27 m and out over the last 27 m before kCourseLength. Outside
        // that range the skier runs on the centre line.
        const double inCourse = passrandom::smoothStep(std::clamp(fromFar / 27.0, 0.0, 1.0)) *
                                passrandom::smoothStep(std::clamp((kCourseLength - fromFar) / 27.0, 0.0, 1.0));
        return kCourseCentreX + kSkierSwing * std::cos(phase) * inCourse;
    }

    struct Skier {
        Vec3 foot;
        double lean;      // radians, positive leaning toward larger x
        double crossing;  // metres sideways per metre along
    };

    Skier skierOf(const BoatTruth& boat) const {
        const double behind = -directionSign();
        // The first guess places the skier 0.8 of the rope length behind the boat.
        double y = boat.y + behind * kRopeLength * 0.8;
        double x = skierX(y);
        // Three fixed-point steps put the skier both on the skierX line and on a circle of rope
        // length behind the boat.
        for (int i = 0; i < 3; ++i) {
            // Clamping to 0.97 of the rope keeps the square root's argument positive.
            const double side = std::clamp(x - boat.x, -0.97 * kRopeLength, 0.97 * kRopeLength);
            y = boat.y + behind * std::sqrt(kRopeLength * kRopeLength - side * side);
            x = skierX(y);
        }
        // Sideways metres over one metre of y. drawSkier uses it to size the spray.
        const double slope = (skierX(y + 0.5) - skierX(y - 0.5));
        const double side = x - boat.x;
        // Lean is 0.75 · side / rope, clamped to ±0.8 rad. For example, 7 m out on the 14.25 m
        // rope gives 0.37 rad.
        return {{x, y, 0}, std::clamp(0.75 * side / kRopeLength, -0.8, 0.8), slope};
    }

    // Foam: small soft patches lying on the water.
    struct Foam {
        Vec3 at;
        double radius;  // metres
        double alpha;   // 0..1
        double tint;    // 0 white .. 1 the green of churned water
    };

    // The wake's half width: 1.15 m at the stern, growing 0.13 m per metre behind, so about 7 m at
    // 45 m.
    double wakeSpread(double behind) const { return 1.15 + 0.13 * behind; }

    void addWake(std::vector<Foam>& foam, const BoatTruth& boat) const {
        const std::uint64_t seed = truth.settings.seed;
        const double s = directionSign();
        // The stern lies 3 m behind the centre, matching the hull's rearmost station.
        const double stern = boat.y - s * 3.0;
        constexpr double cell = 0.3;
        // Cells of the lake behind the stern; each keeps its own random
        // numbers, so the foam stays where the boat left it and fades.
        constexpr double far = 45.0;
        // Cells sit at fixed course positions k·0.3 m, so a cell draws the same random numbers in
        // every frame while the boat moves on. first and last cover the 45 m in either direction
        // of travel.
        const long long first = static_cast<long long>(std::floor(std::min(stern, stern - s * far) / cell));
        const long long last = static_cast<long long>(std::ceil(std::max(stern, stern - s * far) / cell));
        for (long long k = first; k <= last; ++k) {
            const double y = k * cell;
            const double behind = (stern - y) * s;  // metres behind the stern
            // floor and ceil can reach slightly past either end; those cells are dropped here.
            if (behind < 0 || behind > far) continue;
            // Foam follows the path the boat took at that y, not the boat's present x.
            const double x = pathX(y);
            // Prop wash: churned water straight behind the boat, narrow at
            // the transom and spreading.
            const double width = 1.2 + 0.09 * behind;
            const double fade = std::exp(-behind / 13.0);
            for (int j = 0; j < 6; ++j) {
                // k·8 + j gives each of the six patches per cell its own index.
                const double r1 = unit(seed, 61, k * 8 + j), r2 = unit(seed, 62, k * 8 + j);
                const double r3 = unit(seed, 63, k * 8 + j);
                foam.push_back({{x + (r1 - 0.5) * width, y + (r2 - 0.5) * cell, 0},
                                0.1 + 0.2 * r3 + 0.005 * behind,
                                fade * (0.2 + 0.5 * r2),
                                r3});
            }
            // White water on the wake crests close behind the boat.
            if (behind < 28) {
                for (int side = -1; side <= 1; side += 2) {
                    const double r1 = unit(seed, 64, k * 4 + (side > 0));
                    foam.push_back({{x + side * (wakeSpread(behind) + 0.35 * (r1 - 0.5)), y, 0},
                                    0.12 + 0.2 * r1,
                                    0.6 * std::exp(-behind / 8.0),
                                    0.2});
                }
            }
        }
        // Spray thrown along the sides at the bow wave.
        const std::uint64_t flicker = seed + static_cast<std::uint64_t>(boat.frame);
        for (int j = 0; j < 14; ++j) {
            // Spray spans 1.8 m ahead to 1.4 m behind the centre, at 1.1 to 1.28 m to each side.
            const double along = 1.8 - 3.2 * unit(flicker, 66, j);
            const double side = (j % 2 == 0 ? -1 : 1) * (1.1 + 0.18 * unit(flicker, 67, j));
            foam.push_back({{boat.x + side, boat.y + s * along, 0}, 0.08 + 0.12 * unit(flicker, 68, j), 0.55, 0.0});
        }
    }

    // The two wake waves spreading from the stern: a light crest with a
    // darker trough outside it, fading with distance. Each is a strip on the
    // water drawn as one polygon per stretch.
    void drawWakeWaves(QPainter& p, const BoatTruth& boat) const {
        const double s = directionSign();
        const double stern = boat.y - s * 3.0;
        struct Strip {
            double from, to;  // metres outward from the crest line
            Rgb colour;
            double alpha;
        };
        // The light crest runs from just inside to just outside the crest line; the darker trough
        // runs 0.2 to 0.8 m outward. Alpha is on a 0 to 255 scale.
        static const Strip strips[] = {{-0.25, 0.2, Rgb{214, 228, 232}, 120}, {0.2, 0.8, Rgb{16, 38, 50}, 70}};
        constexpr double step = 1.5, length = 90;
        p.setPen(Qt::NoPen);
        for (int side = -1; side <= 1; side += 2) {
            for (const Strip& strip : strips) {
                // Strips are 1.5 m long over 90 m. Following pathX, the wake waves curve with the
                // boat's path.
                for (double behind = 0; behind < length; behind += step) {
                    const double y0 = stern - s * behind, y1 = stern - s * (behind + step);
                    const double x0 = pathX(y0) + side * wakeSpread(behind);
                    const double x1 = pathX(y1) + side * wakeSpread(behind + step);
                    const auto a = at({x0 + side * strip.from, y0, 0}), b = at({x0 + side * strip.to, y0, 0});
                    const auto c = at({x1 + side * strip.to, y1, 0}), d = at({x1 + side * strip.from, y1, 0});
                    if (!a || !b || !c || !d) continue;
                    // Fades as exp(−b/28) and linearly to zero over the last 20 m. At b = 80 the
                    // fade is 0.057 · 0.5 ≈ 0.029.
                    const double fade = std::exp(-behind / 28.0) * std::min(1.0, (length - behind) / 20.0);
                    p.setBrush(toQColor(strip.colour, channel(strip.alpha * fade)));
                    p.drawPolygon(QPolygonF({*a, *b, *c, *d}));
                }
            }
        }
    }

    void addSkierTrail(std::vector<Foam>& foam, const Skier& skier, int frame) const {
        const std::uint64_t seed = truth.settings.seed;
        const double s = directionSign();
        // Fifty patches 0.4 m apart trace 20 m of the skier's line. Their jitter is indexed by j +
        // 97·frame, so it changes every frame.
        for (int j = 0; j < 50; ++j) {
            const double back = 0.4 * j;
            const double y = skier.foot.y - s * back;
            foam.push_back({{skierX(y) + 0.25 * (unit(seed, 71, j + 97 * frame) - 0.5), y, 0},
                            0.1 + 0.05 * (j % 3),
                            0.55 * std::exp(-back / 7.0),
                            0.1});
        }
    }

    void drawFoam(QPainter& p, const Foam& f) const {
        const auto c = at(f.at);
        if (!c) return;
        const double depth = camera.depth(f.at);
        const double rx = f.radius * pixelsPerMetre(depth);
        // A flat patch seen at a grazing angle shrinks vertically by h/depth, plus 0.05 m of
        // height. For example, radius 0.2, 10 px/m, h = 5 and depth 50 give rx = 2 and ry = 0.7.
        const double ry = rx * camera.position.z / depth + 0.05 * pixelsPerMetre(depth);
        // Patches under 0.15 px are skipped; the rest are drawn at least 0.5 px across.
        if (rx < 0.15) return;
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(mixRgb(Rgb{242, 248, 248}, Rgb{140, 200, 192}, 0.7 * f.tint), channel(255 * f.alpha)));
        p.drawEllipse(*c, std::max(rx, 0.5), std::max(ry, 0.5));
    }

    void drawBuoy(QPainter& p, const Buoy& b) const {
        const auto c = at(b.at);
        if (!c) return;
        // The radius is at least 1.8 px, so distant buoys stay visible.
        const double r = std::max(1.8, b.radius * pixelsPerMetre(camera.depth(b.at)));
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(scaled(b.colour, 0.6), 150));
        // A dark ellipse sits at the water point, with the ball centred 0.45r above it.
        p.drawEllipse(*c + QPointF(0, 0.45 * r), 0.9 * r, 0.6 * r);
        const QPointF centre = *c - QPointF(0, 0.45 * r);
        QRadialGradient g(centre - QPointF(0.35 * r, 0.4 * r), 1.5 * r);
        g.setColorAt(0, toQColor(mixRgb(b.colour, Rgb{255, 255, 255}, 0.45)));
        g.setColorAt(0.45, toQColor(b.colour));
        g.setColorAt(1, toQColor(scaled(b.colour, 0.55)));
        p.setBrush(g);
        p.drawEllipse(centre, r, r);
    }

    // A point of the boat: `along` toward the bow, `across` to larger x, `up`
    // from the water, all metres from its centre on the water.
    Vec3 boatPoint(const BoatTruth& boat, double along, double across, double up) const {
        // The direction sign turns `along` toward +y when the boat goes away and toward −y when it
        // comes toward the camera.
        return {boat.x + across, boat.y + directionSign() * along, up};
    }

    struct Face {
        std::vector<Vec3> corners;
        Rgb colour;
        int alpha = 255;
    };

    // Outer surfaces of the hull, each with its colour band; the faces that
    // look away from the camera are dropped (the hull is convex).
    std::vector<Face> hullFaces(const BoatTruth& boat) const {
        // Stations from the transom to the bow: along, half width at the
        // gunwale, half width at the waterline.
        struct Station {
            double along, gunwale, water;
        };
        // Half widths are in metres. The last station narrows to zero at the waterline.
        static const Station stations[] = {{-3.0, 1.08, 0.98}, {-1.0, 1.12, 1.02}, {0.8, 1.1, 0.98},
                                           {1.8, 0.96, 0.78},  {2.5, 0.62, 0.4},   {3.0, 0.2, 0.0}};
        constexpr double deck = 0.85;
        struct Band {
            double from, to;
            Rgb colour;
        };
        // Bands are fractions of the height from the waterline (0) to the gunwale (1).
        static const Band bands[] = {{0.0, 0.1, Rgb{70, 74, 78}},
                                     {0.1, 0.48, kHullWhite},
                                     {0.48, 0.66, kStripe},
                                     {0.66, 0.92, kHullWhite},
                                     {0.92, 1.0, Rgb{40, 40, 44}}};
        const auto lerp = [](Vec3 a, Vec3 b, double t) {
            return Vec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        };
        const double bowRake = 0.35;  // the stem leans forward
        std::vector<Face> faces;
        // Splits one side panel into the five bands, all with the panel's shade.
        const auto bandsOf = [&](Vec3 lowA, Vec3 lowB, Vec3 highA, Vec3 highB, double shade) {
            for (const Band& b : bands)
                faces.push_back({{lerp(lowA, highA, b.from), lerp(lowB, highB, b.from), lerp(lowB, highB, b.to),
                                  lerp(lowA, highA, b.to)},
                                 scaled(b.colour, shade)});
        };
        const int count = static_cast<int>(std::size(stations));
        for (int side = -1; side <= 1; side += 2) {
            for (int i = 0; i + 1 < count; ++i) {
                const Station& a = stations[i];
                const Station& b = stations[i + 1];
                // Only the last panel pulls its waterline point back by bowRake, which leans the
                // stem forward.
                const double rake = i + 1 == count - 1 ? bowRake : 0;
                const Vec3 lowA = boatPoint(boat, a.along, side * a.water, 0);
                const Vec3 lowB = boatPoint(boat, b.along - rake, side * b.water, 0);
                const Vec3 highA = boatPoint(boat, a.along, side * a.gunwale, deck);
                const Vec3 highB = boatPoint(boat, b.along, side * b.gunwale, deck);
                // The hull is convex, so drawing only faces that look toward the camera needs no
                // sorting within the hull.
                if (!facesCamera({lowA, lowB, highB, highA}, boat)) continue;
                const double shade = lightOf({lowA, lowB, highB, highA}, boat);
                bandsOf(lowA, lowB, highA, highB, shade);
            }
        }
        // The stem between the two sides' last gunwale points.
        const Station& tip = stations[count - 1];
        const std::vector<Vec3> stem{boatPoint(boat, tip.along - bowRake, 0, 0),
                                     boatPoint(boat, tip.along, tip.gunwale, deck),
                                     boatPoint(boat, tip.along, -tip.gunwale, deck)};
        if (facesCamera(stem, boat)) faces.push_back({stem, scaled(kHullWhite, lightOf(stem, boat))});
        // The transom.
        const Station& t = stations[0];
        const Vec3 tl = boatPoint(boat, t.along, -t.water, 0), tr = boatPoint(boat, t.along, t.water, 0);
        const Vec3 ul = boatPoint(boat, t.along, -t.gunwale, deck), ur = boatPoint(boat, t.along, t.gunwale, deck);
        if (facesCamera({tl, tr, ur, ul}, boat)) bandsOf(tl, tr, ul, ur, lightOf({tl, tr, ur, ul}, boat));
        // The deck, with the cockpit opening.
        Face top;
        // The deck goes forward along one side and back along the other. It is never culled and is
        // drawn after the sides.
        for (int i = 0; i < count; ++i)
            top.corners.push_back(boatPoint(boat, stations[i].along, stations[i].gunwale, deck));
        for (int i = count - 1; i >= 0; --i)
            top.corners.push_back(boatPoint(boat, stations[i].along, -stations[i].gunwale, deck));
        top.colour = scaled(kHullWhite, 0.93);
        faces.push_back(top);
        Face cockpit;
        // The cockpit is pushed after the deck so that it is painted on top of it.
        for (double along : {-2.4, 0.9}) cockpit.corners.push_back(boatPoint(boat, along, 0.88, deck));
        for (double along : {0.9, -2.4}) cockpit.corners.push_back(boatPoint(boat, along, -0.88, deck));
        cockpit.colour = Rgb{150, 138, 124};
        faces.push_back(cockpit);
        return faces;
    }

    // Newell's method gives a normal even for slightly non-planar polygons. Its sign follows the
    // corner order.
    static Vec3 newellNormal(const std::vector<Vec3>& c) {
        Vec3 n;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const Vec3& a = c[i];
            const Vec3& b = c[(i + 1) % c.size()];
            n.x += (a.y - b.y) * (a.z + b.z);
            n.y += (a.z - b.z) * (a.x + b.x);
            n.z += (a.x - b.x) * (a.y + b.y);
        }
        return n;
    }
    static Vec3 centroid(const std::vector<Vec3>& c) {
        Vec3 m;
        for (const Vec3& p : c) m = {m.x + p.x, m.y + p.y, m.z + p.z};
        const double n = static_cast<double>(c.size());
        return {m.x / n, m.y / n, m.z / n};
    }
    // The outward normal (pointing away from the hull's middle).
    static Vec3 outward(const std::vector<Vec3>& c, const BoatTruth& boat) {
        Vec3 n = newellNormal(c);
        const Vec3 m = centroid(c);
        // Flips the normal to point away from a point 0.4 m up at the hull's centre, so corner
        // order does not matter.
        const Vec3 out{m.x - boat.x, m.y - boat.y, m.z - 0.4};
        if (n.x * out.x + n.y * out.y + n.z * out.z < 0) n = {-n.x, -n.y, -n.z};
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A degenerate face has length zero and is returned unnormalised.
        return len > 0 ? Vec3{n.x / len, n.y / len, n.z / len} : n;
    }
    bool facesCamera(const std::vector<Vec3>& c, const BoatTruth& boat) const {
        const Vec3 n = outward(c, boat);
        const Vec3 m = centroid(c);
        const Vec3 toCamera{camera.position.x - m.x, camera.position.y - m.y, camera.position.z - m.z};
        return n.x * toCamera.x + n.y * toCamera.y + n.z * toCamera.z > 0;
    }
    static double lightOf(const std::vector<Vec3>& c, const BoatTruth& boat) {
        const Vec3 n = outward(c, boat);
        const Vec3 sun{0.45, -0.55, 0.7};  // high, from behind the camera and to its left
        const double len = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
        const double lit = std::max(0.0, (n.x * sun.x + n.y * sun.y + n.z * sun.z) / len);
        // The shade ranges from 0.62 in shade to 1.04 fully lit; channel clamps anything over 255.
        return 0.62 + 0.42 * lit;
    }

    void drawFace(QPainter& p, const Face& f) const {
        QPolygonF polygon;
        for (const Vec3& v : f.corners) {
            const auto q = at(v);
            // A face with any corner that fails to project is skipped entirely.
            if (!q) return;
            polygon << *q;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(f.colour, f.alpha));
        p.drawPolygon(polygon);
    }

    // A round post between two points, at least `minimum` pixels wide.
    void drawPost(QPainter& p, Vec3 from, Vec3 to, double radius, QColor colour, double minimum) const {
        const auto a = at(from), b = at(to);
        if (!a || !b) return;
        // The width comes from the depth at `from`, with at least `minimum` pixels.
        const double w = std::max(minimum, 2 * radius * pixelsPerMetre(camera.depth(from)));
        p.setPen(QPen(colour, w, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(*a, *b);
    }

    void drawBall(QPainter& p, Vec3 centre, double radius, Rgb colour, double minimum) const {
        const auto c = at(centre);
        if (!c) return;
        const double r = std::max(minimum, radius * pixelsPerMetre(camera.depth(centre)));
        QRadialGradient g(*c - QPointF(0.3 * r, 0.35 * r), 1.4 * r);
        g.setColorAt(0, toQColor(mixRgb(colour, Rgb{255, 255, 255}, 0.6)));
        g.setColorAt(0.5, toQColor(colour));
        g.setColorAt(1, toQColor(scaled(colour, 0.6)));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(*c, r, r);
    }

    void drawWindscreen(QPainter& p, const BoatTruth& boat) const {
        const Vec3 a = boatPoint(boat, 1.25, -0.98, 0.85), b = boatPoint(boat, 1.25, 0.98, 0.85);
        const Vec3 c = boatPoint(boat, 0.85, 0.86, 1.36), d = boatPoint(boat, 0.85, -0.86, 1.36);
        const auto pa = at(a), pb = at(b), pc = at(c), pd = at(d);
        if (!pa || !pb || !pc || !pd) return;
        QLinearGradient glass(*pd, *pa);
        glass.setColorAt(0, QColor(70, 86, 100, 240));
        glass.setColorAt(1, QColor(16, 22, 30, 240));
        // The frame line is 0.04 m wide, and at least 1 px.
        p.setPen(QPen(QColor(200, 204, 210), std::max(1.0, 0.04 * pixelsPerMetre(camera.depth(a)))));
        p.setBrush(glass);
        p.drawPolygon(QPolygonF({*pa, *pb, *pc, *pd}));
    }

    void drawDriver(QPainter& p, const BoatTruth& boat) const {
        const Vec3 shoulders = boatPoint(boat, 0.2, -0.45, 1.05);
        const Vec3 head = boatPoint(boat, 0.2, -0.45, 1.32);
        // The torso runs from the deck at 0.85 m to the shoulders; the head is a ball above.
        drawPost(p, boatPoint(boat, 0.2, -0.45, 0.85), shoulders, 0.22, QColor(34, 38, 60), 2);
        drawBall(p, head, 0.12, Rgb{60, 50, 44}, 1.2);
    }

    // The pylon stands on the boat's centre: its axis meets the water exactly
    // at the boat's course position.
    void drawPylon(QPainter& p, const BoatTruth& boat) const {
        const Vec3 foot = boatPoint(boat, 0, 0, 0.85), top = boatPoint(boat, 0, 0, 2.0);
        // A wider dark post under a narrower light one leaves a dark outline round the pylon.
        drawPost(p, foot, top, 0.05, QColor(48, 50, 56), 3);
        drawPost(p, foot, top, 0.032, QColor(226, 230, 236), 1.6);
        drawBall(p, boatPoint(boat, 0, 0, 2.06), 0.1, Rgb{255, 214, 0}, 1.6);
    }

    // The skier seen end-on: one ski, legs, a bright vest, arms reaching to
    // the handle, leaning out against the rope; spray thrown outward from the
    // ski when it cuts across the course.
    void drawSkier(QPainter& p, const Skier& s, const BoatTruth& boat, int frame) const {
        const double ppm = pixelsPerMetre(camera.depth(s.foot));
        const auto along = [&](double up, double out) {
            // A point `up` metres along the leaning body plus `out` sideways, all in the plane y =
            // foot.y.
            return Vec3{s.foot.x + std::sin(s.lean) * up + out, s.foot.y, std::cos(s.lean) * up};
        };
        const double towardBoat = boat.x > s.foot.x ? 1.0 : -1.0;
        const auto limb = [&](Vec3 a, Vec3 b, double width, QColor colour) {
            const auto pa = at(a), pb = at(b);
            if (!pa || !pb) return;
            p.setPen(QPen(colour, std::max(0.8, width * ppm), Qt::SolidLine, Qt::RoundCap));
            p.drawLine(*pa, *pb);
        };
        // Spray.
        const std::uint64_t seed = truth.settings.seed + static_cast<std::uint64_t>(frame);
        // cut is 0 when the skier runs straight and saturates at 1 m sideways per metre. At 0,
        // every drop sits 0.05 m above the ski.
        const double cut = std::min(1.0, std::abs(s.crossing));
        for (int j = 0; j < 18; ++j) {
            const double u1 = unit(seed, 81, j), u2 = unit(seed, 82, j);
            const double out = (0.15 + 1.6 * u1) * cut;
            // Drops are thrown away from the boat, lower the farther out they land.
            const Vec3 drop{s.foot.x - towardBoat * out, s.foot.y, 0.05 + 1.4 * cut * u2 * (1 - 0.6 * u1)};
            const auto c = at(drop);
            if (!c) continue;
            const double r = std::max(0.5, (0.05 + 0.1 * u2) * ppm);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(238, 244, 246, channel(150 * (1 - 0.5 * u1))));
            p.drawEllipse(*c, r, r);
        }
        const Vec3 hip = along(0.88, 0), chest = along(1.2, 0), shoulder = along(1.38, 0), head = along(1.6, 0);
        // The handle is held 0.3 m toward the boat and 0.1 m above the hip.
        const Vec3 handle{hip.x + towardBoat * 0.3, hip.y, hip.z + 0.1};
        const QColor suit(26, 28, 34), vest(214, 44, 38);
        // Parts are painted bottom up, so the body and arms cover the legs.
        limb(along(0.0, -0.07), along(0.0, 0.07), 0.08, QColor(24, 24, 28));  // the ski, end-on
        limb(along(0.05, -0.05), along(0.5, -0.07), 0.11, suit);              // the legs, knees a little apart
        limb(along(0.05, 0.05), along(0.5, 0.07), 0.11, suit);
        limb(along(0.5, -0.07), along(0.88, -0.08), 0.13, suit);
        limb(along(0.5, 0.07), along(0.88, 0.08), 0.13, suit);
        limb(hip, chest, 0.3, vest);
        limb(chest, along(1.33, 0), 0.36, vest);
        for (double side : {-0.17, 0.17}) limb(along(1.36, side), handle, 0.07, suit);
        limb(shoulder, along(1.5, 0), 0.09, QColor(200, 150, 120));  // the neck
        if (const auto c = at(head)) {
            const double r = std::max(0.7, 0.11 * ppm);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(62, 46, 36));
            p.drawEllipse(*c, r, r * 1.1);
        }
        // The rope from the handle to the top of the pylon.
        const auto a = at(handle), b = at(boatPoint(boat, 0, 0, 2.0));
        if (a && b) {
            p.setPen(QPen(QColor(250, 236, 120, 220), std::max(0.7, 0.012 * ppm)));
            p.drawLine(*a, *b);
        }
    }

    QImage render(int n) const {
        // Each frame works on a copy, leaving the shared background untouched.
        QImage image = background.copy();
        // Frame 1 is at time zero.
        const double seconds = (n - 1) * secondsPerFrame;
        drawWater(image, seconds);

        const BoatTruth& boat = truth.frame(n);
        const Skier skier = skierOf(boat);
        std::vector<Foam> foam;
        addWake(foam, boat);
        addSkierTrail(foam, skier, n);

        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        drawWakeWaves(p, boat);
        const double boatDepth = camera.depth({boat.x, boat.y, 0});
        // Foam lies on the water: the foam beyond the boat goes under it, the
        // foam in front of the hull over it; none where the hull sits.
        std::vector<const Foam*> nearFoam;
        for (const Foam& f : foam) {
            const double along = (f.at.y - boat.y) * directionSign();
            // Foam within the hull's footprint (3 m fore and aft, 1.05 m to each side) is never
            // drawn.
            if (std::abs(along) < 3.0 && std::abs(f.at.x - boat.x) < 1.05) continue;
            // Foam more than 2.9 m nearer than the boat's centre is held back and painted over the
            // hull, inside the boat's drawable.
            if (camera.depth(f.at) > boatDepth - 2.9)
                drawFoam(p, f);
            else
                nearFoam.push_back(&f);
        }

        std::vector<Drawable> drawables;
        for (const Buoy& b : buoys)
            drawables.push_back({camera.depth(b.at), [this, &b](QPainter& q) { drawBuoy(q, b); }});
        // Captures locals such as boat and nearFoam by reference; all drawables run before render
        // returns.
        drawables.push_back({boatDepth, [&](QPainter& q) {
                                 for (const Face& f : hullFaces(boat)) drawFace(q, f);
                                 // The windscreen stands toward the bow. Coming toward the camera
                                 // the bow is nearer, so the windscreen is painted last; going
                                 // away it is painted first.
                                 if (truth.settings.direction == PassDirection::Toward) {
                                     drawPylon(q, boat);
                                     drawDriver(q, boat);
                                     drawWindscreen(q, boat);
                                 } else {
                                     drawWindscreen(q, boat);
                                     drawDriver(q, boat);
                                     drawPylon(q, boat);
                                 }
                                 for (const Foam* f : nearFoam) drawFoam(q, *f);
                             }});
        drawables.push_back({camera.depth(skier.foot), [&](QPainter& q) { drawSkier(q, skier, boat, n); }});
        // Sorts far to near. The stable sort keeps buoys, boat and skier in insertion order when
        // depths tie.
        std::stable_sort(drawables.begin(), drawables.end(),
                         [](const Drawable& a, const Drawable& b) { return a.depth > b.depth; });
        for (const Drawable& d : drawables) d.draw(p);
        return image;
    }
};

namespace {

// The still camera's picture as the turned camera sees it: every pixel p' of
// the result reads the still picture at S^-1 p' (bilinear; the border pixels
// continue beyond the edge).
QImage shaken(const QImage& still, const Homography& shake) {
    // Maps each output pixel back into the still picture, so every output pixel gets a value.
    const Homography back = shake.inverse();
    QImage out(still.size(), QImage::Format_RGB32);
    const int w = still.width(), h = still.height();
    const auto pixel = [&](int x, int y) {
        return reinterpret_cast<const QRgb*>(still.constScanLine(std::clamp(y, 0, h - 1)))[std::clamp(x, 0, w - 1)];
    };
    for (int v = 0; v < h; ++v) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(v));
        for (int u = 0; u < w; ++u) {
            const auto p = back.apply({double(u), double(v)});
            // Where the inverse gives no point, the still pixel at the same position is used.
            if (!p) {
                line[u] = pixel(u, v);
                continue;
            }
            const double fx = std::floor(p->x), fy = std::floor(p->y);
            const double tx = p->x - fx, ty = p->y - fy;
            // Clamping to −1 through w keeps the int cast in range. pixel() then clamps to the
            // edge, so samples past the border repeat it.
            const int x0 = static_cast<int>(std::clamp(fx, -1.0, double(w))), y0 = static_cast<int>(std::clamp(fy, -1.0, double(h)));
            const Rgb a = fromQRgb(pixel(x0, y0)), b = fromQRgb(pixel(x0 + 1, y0));
            const Rgb c = fromQRgb(pixel(x0, y0 + 1)), d = fromQRgb(pixel(x0 + 1, y0 + 1));
            line[u] = toQRgb(mixRgb(mixRgb(a, b, tx), mixRgb(c, d, tx), ty));
        }
    }
    return out;
}

}  // namespace

// Building the scene renders the background and three 256 × 256 tiles of 28 waves. It is done once
// per renderer, not per frame.
PassRenderer::PassRenderer(const PassTruth& truth) : scene_(std::make_unique<Scene>(truth)) {}
PassRenderer::~PassRenderer() = default;

QImage PassRenderer::frame(int n) const {
    QImage still = scene_->render(n);
    const BoatTruth& boat = scene_->truth.frame(n);
    // Unshaken frames return the rendered picture as is.
    if (!boat.shaken()) return still;
    return shaken(still, shakeHomography(scene_->camera, boat.shakeX, boat.shakeY));
}

}  // namespace wl
