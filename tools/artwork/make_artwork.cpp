// Draws the terminal's picture set (flat, rounded, antialiased) into PNG files.
//
//   make_artwork <output-dir> [--sheet <contact-sheet.png>]
//
// Every picture is described in its nominal size (the size the screens lay it out at) and is
// rendered at twice that many pixels. Backgrounds are transparent. See README.md next to this file.

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPainterPathStroker>
#include <QtGui/QTransform>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------------------------
const QColor kAmber(0xEE, 0xAD, 0x20);
const QColor kAmberDark(0xD1, 0x95, 0x2B);
const QColor kGreen(0x10, 0xBB, 0x0C);
const QColor kGreenDark(0x0B, 0x8A, 0x08);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kGreyDark(0x61, 0x61, 0x61);
const QColor kGreyDarker(0x42, 0x42, 0x42);
const QColor kGreyLight(0xE0, 0xE0, 0xE0);
const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kBlue(0x1E, 0x88, 0xE5);
const QColor kBlueDark(0x15, 0x65, 0xC0);

// Scales both the canvas and the painter in make, so drawing code stays in nominal units: a 24x24
// picture becomes 48x48 pixels. makeSheet halves the saved images to get the nominal size back, so
// that division has to change along with this value.
constexpr double kScale = 2.0;  // pixels per nominal unit

// Set by main before the first call to make, which joins it with each file name.
QString gOutDir;
// Paths in the order they were saved. make appends to it, main prints it, and makeSheet reloads
// the files from it.
QStringList gWritten;

using Draw = std::function<void(QPainter&)>;

// Runs draw once, before returning, on a blank canvas of w by h nominal units, then saves the
// result under gOutDir. A failed save ends the program with status 1, so no later picture is
// attempted and the path is not recorded.
void make(const QString& name, double w, double h, const Draw& draw) {
  QImage img(qRound(w * kScale), qRound(h * kScale), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory, so without this the parts no shape covers would
  // contain noise instead of transparency.
  img.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it is finished with the image before the image is
    // converted and saved below.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.scale(kScale, kScale);
    draw(p);
  }
  const QString path = QDir(gOutDir).filePath(name);
  // Painting uses premultiplied pixels, which suit blending and the Clear mode. They are converted
  // to plain ARGB before being written as PNG.
  if (!img.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
  gWritten << path;
}

// ---------------------------------------------------------------------------------------------
// Drawing helpers (all in nominal units)
// ---------------------------------------------------------------------------------------------
QPen roundPen(const QColor& c, double w) {
  // Round caps add half the width beyond both ends. A line of width 4 from y = 7 to y = 27
  // therefore covers y = 5 to 29, which matters when placing shapes near the picture's edge.
  return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws only the centre line's outline. The save and restore pair keeps the pen and brush from
// leaking into the caller's later drawing, and the helpers below rely on the same habit.
void stroke(QPainter& p, const QPainterPath& path, const QColor& c, double w) {
  p.save();
  p.setPen(roundPen(c, w));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.restore();
}

// Without a pen the shape keeps its exact size. Callers that want it larger with rounded corners
// stroke the same path in the same colour afterwards.
void fill(QPainter& p, const QPainterPath& path, const QColor& c) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPath(path);
  p.restore();
}

void fill(QPainter& p, const QRectF& r, const QColor& c) {
  QPainterPath path;
  path.addRect(r);
  fill(p, path, c);
}

void line(QPainter& p, QPointF a, QPointF b, const QColor& c, double w) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  stroke(p, path, c, w);
}

// Joins the points in order as one path, so inner corners get round joins rather than overlapping
// caps. An empty list draws nothing. With closed set, the last point is also joined back to the
// first.
void polyline(QPainter& p, std::initializer_list<QPointF> pts, const QColor& c, double w,
              bool closed = false) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& pt : pts) {
    // The first point must be a moveTo, because a path that begins with lineTo starts from (0, 0).
    if (first) path.moveTo(pt); else path.lineTo(pt);
    first = false;
  }
  if (closed) path.closeSubpath();
  stroke(p, path, c, w);
}

QPainterPath circlePath(QPointF c, double r) {
  QPainterPath path;
  path.addEllipse(c, r, r);
  return path;
}

QPainterPath roundRect(const QRectF& r, double radius) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  return path;
}

void ring(QPainter& p, QPointF c, double r, const QColor& col, double w) {
  stroke(p, circlePath(c, r), col, w);
}

void disc(QPainter& p, QPointF c, double r, const QColor& col) { fill(p, circlePath(c, r), col); }

// Colour that "knocked out" shapes get. Invalid (the default) means erase to transparent; it is
// set to the badge colour while a glyph is drawn on a solid badge.
QColor gPaper;

// Erases (to transparent, or paints in gPaper) the area of a path, antialiased.
void clearFill(QPainter& p, const QPainterPath& path) {
  p.save();
  // Clear mode ignores the brush colour and uses only the shape's coverage, so black merely stands
  // for "opaque". With a valid gPaper the normal mode stays on and the area is painted over,
  // because erasing there would punch through the badge and the pump body behind it.
  if (!gPaper.isValid()) p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setPen(Qt::NoPen);
  p.setBrush(gPaper.isValid() ? gPaper : QColor(Qt::black));
  p.drawPath(path);
  p.restore();
}

// Line version of clearFill, with the same choice between erasing and painting in gPaper. The path
// is a centre line and w is the full width removed.
void clearStroke(QPainter& p, const QPainterPath& path, double w) {
  p.save();
  if (!gPaper.isValid()) p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setPen(roundPen(gPaper.isValid() ? gPaper : QColor(Qt::black), w));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.restore();
}

// Outline of a stroked path as a fillable shape.
QPainterPath outline(const QPainterPath& path, double w) {
  // Round caps and joins match roundPen, so filling the result looks like stroking the path at
  // width w. Having it as a shape allows it to be united with, or subtracted from, other shapes.
  QPainterPathStroker s;
  s.setWidth(w);
  s.setCapStyle(Qt::RoundCap);
  s.setJoinStyle(Qt::RoundJoin);
  return s.createStroke(path);
}

// Angles are in degrees from three o'clock, and a positive sweep runs counter-clockwise. For
// example, start 180 with sweep -180 goes from the left over the top to the right.
QPainterPath arcPath(QPointF c, double r, double startDeg, double sweepDeg) {
  QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
  QPainterPath path;
  // Moves straight to the start of the arc. Without it arcTo would draw a line there from the
  // path's origin.
  path.arcMoveTo(box, startDeg);
  path.arcTo(box, startDeg, sweepDeg);
  return path;
}

// A liquid drop: pointed tip at `tip`, round bottom touching `bottomY`, half width `r`.
QPainterPath dropPath(QPointF tip, double bottomY, double r) {
  const double cx = tip.x();
  // Centre of the round bottom. The tip has to lie above it for the two sides to curve properly:
  // tip y 3, bottom 29 and r 9.5 give a centre at 19.5.
  const double cy = bottomY - r;
  const double ty = tip.y();
  QPainterPath path;
  path.moveTo(tip);
  path.cubicTo(cx + r * 0.2, ty + (cy - ty) * 0.3, cx + r, cy - r * 0.75, cx + r, cy);
  // Begins exactly where the right-hand curve ended, so no joining line appears. The sweep of -180
  // passes through the lowest point, bottomY, and ends at the left side, where the last curve
  // climbs back to the tip.
  path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), 0, -180);
  path.cubicTo(cx - r, cy - r * 0.75, cx - r * 0.2, ty + (cy - ty) * 0.3, cx, ty);
  path.closeSubpath();
  return path;
}

// Highlight arc inside a drop (lower-left), as a centre line for stroking.
QPainterPath dropShine(QPointF tip, double bottomY, double r) {
  // Same centre as the round bottom in dropPath, so callers have to pass the same tip, bottomY and
  // r to both. The arc runs from 200 to 255 degrees at 0.58 of the radius, which keeps it inside
  // the drop.
  const double cy = bottomY - r;
  return arcPath(QPointF(tip.x(), cy), r * 0.58, 200, 55);
}

// The colón sign: a "C" crossed by two slanted strokes. `h` is the height of the C.
void colonSign(QPainter& p, QPointF c, double h, const QColor& col, double w) {
  // The arc spans 50 to 310 degrees and so leaves a 100 degree opening on the right. The slashes
  // lean right at the top and reach 1.25 r above and below the centre. With h = 12, r is 6 and
  // they stand 15 units tall before their caps, so the whole sign needs more room than h.
  const double r = h / 2;
  stroke(p, arcPath(c, r, 50, 260), col, w);
  const double slant = r * 0.28;
  const double ext = r * 1.25;
  for (double dx : {-r * 0.12, r * 0.42}) {
    line(p, QPointF(c.x() + dx + slant, c.y() - ext), QPointF(c.x() + dx - slant, c.y() + ext), col,
         w * 0.8);
  }
}

// A letter "L" of height h whose top-left corner sits at `tl`.
void letterL(QPainter& p, QPointF tl, double h, const QColor& col, double w) {
  // The corner is given for the centre line, so the ink starts w / 2 further left and up. The foot
  // is 0.62 of the height: h = 10 gives a foot of 6.2.
  polyline(p, {tl, QPointF(tl.x(), tl.y() + h), QPointF(tl.x() + h * 0.62, tl.y() + h)}, col, w);
}

// Clock face: ring plus hands pointing at 12 and ~2.
void clockGlyph(QPainter& p, QPointF c, double r, const QColor& col, double w) {
  ring(p, c, r, col, w);
  // One polyline through the centre draws both hands with a round joint. As y grows downwards, the
  // second hand goes right and down: with r = 20 it ends 8.4 right of the centre and 5 below it.
  polyline(p, {QPointF(c.x(), c.y() - r * 0.58), c, QPointF(c.x() + r * 0.42, c.y() + r * 0.25)},
           col, w);
}

// Check mark inside a box centred at c with size s.
QPainterPath checkPath(QPointF c, double s) {
  // An open centre line meant for stroking. With c = (45, 45) and s = 12 it runs (39.6, 45.2),
  // (43.6, 49.0), (50.6, 41.4), so it is not quite symmetric about c.
  QPainterPath path;
  path.moveTo(c.x() - s * 0.45, c.y() + s * 0.02);
  path.lineTo(c.x() - s * 0.12, c.y() + s * 0.33);
  path.lineTo(c.x() + s * 0.47, c.y() - s * 0.30);
  return path;
}

QPainterPath crossPath(QPointF c, double s) {
  QPainterPath path;
  path.moveTo(c.x() - s / 2, c.y() - s / 2);
  path.lineTo(c.x() + s / 2, c.y() + s / 2);
  // A second moveTo begins a separate subpath, so the two arms are stroked without a line joining
  // them. plusPath does the same.
  path.moveTo(c.x() + s / 2, c.y() - s / 2);
  path.lineTo(c.x() - s / 2, c.y() + s / 2);
  return path;
}

QPainterPath plusPath(QPointF c, double s) {
  QPainterPath path;
  path.moveTo(c.x() - s / 2, c.y());
  path.lineTo(c.x() + s / 2, c.y());
  path.moveTo(c.x(), c.y() - s / 2);
  path.lineTo(c.x(), c.y() + s / 2);
  return path;
}

// Solid badge (disc) with a glyph knocked out of it, and a transparent gap around it that
// separates it from whatever was drawn before.
void knockoutBadge(QPainter& p, QPointF c, double r, double gap, const QColor& col,
                   const QPainterPath& glyph, double glyphW) {
  // The order matters: first the halo, then the disc on top of it, then the glyph cut out of the
  // disc. With r = 11.5 and gap = 3 everything within 14.5 of c is wiped. The glyph is in the
  // painter's coordinates, not relative to c, so callers build it around the same centre.
  clearFill(p, circlePath(c, r + gap));
  disc(p, c, r, col);
  clearStroke(p, glyph, glyphW);
}

// ---------------------------------------------------------------------------------------------
// Small glyphs shared by several pictures. Each draws into a 32x32 box (scaled by the caller).
// ---------------------------------------------------------------------------------------------
void lockGlyph32(QPainter& p, const QColor& col, double w) {
  // Shackle
  QPainterPath shackle;
  shackle.moveTo(10.5, 15);
  shackle.lineTo(10.5, 10.5);
  // The box is centred on (16, 10.5) with radius 5.5, so the arc starts where the left leg ended
  // and goes over the top to (21.5, 10.5). The legs run down to y = 15, one unit below the top of
  // the body, which is filled later and hides their ends.
  shackle.arcTo(QRectF(10.5, 5, 11, 11), 180, -180);
  shackle.lineTo(21.5, 15);
  stroke(p, shackle, col, w);
  // Body, filled, with a keyhole
  fill(p, roundRect(QRectF(6.5, 14, 19, 14), 3), col);
  // A round hole and a short slot below it overlap to form the keyhole. Both must follow the body
  // fill, or the body would cover them.
  clearFill(p, circlePath(QPointF(16, 19.8), 2.1));
  clearStroke(p, [] { QPainterPath k; k.moveTo(16, 20); k.lineTo(16, 24); return k; }(), 1.8);
}

void plugGlyph32(QPainter& p, const QColor& col, double w) {
  // Prongs
  line(p, QPointF(12.5, 4.5), QPointF(12.5, 10), col, w);
  line(p, QPointF(19.5, 4.5), QPointF(19.5, 10), col, w);
  // Head
  QPainterPath head;
  head.moveTo(8, 10);
  head.lineTo(24, 10);
  head.lineTo(24, 15);
  head.cubicTo(24, 19.5, 20.5, 22, 16, 22);
  head.cubicTo(11.5, 22, 8, 19.5, 8, 15);
  head.closeSubpath();
  fill(p, head, col);
  // Stroking the filled head in its own colour rounds its corners and widens it by half the pen: w
  // = 3 gives a pen of 1.8 and 0.9 extra on each side.
  stroke(p, head, col, w * 0.6);
  // Cable
  QPainterPath cable;
  cable.moveTo(16, 22);
  cable.cubicTo(16, 26, 16, 27, 16, 29);
  stroke(p, cable, col, w);
}

void nozzleGlyph32(QPainter& p, const QColor& col, double w) {
  // Spout
  QPainterPath spout;
  // The parts overlap freely because all of them use one opaque colour, so their joins do not
  // show. Their widths are multiples of w, and the grip, at 2.1 w, is the heaviest.
  spout.moveTo(12, 10.5);
  spout.lineTo(4.5, 10.5);
  spout.lineTo(3, 13.5);
  stroke(p, spout, col, w);
  // Head block
  fill(p, roundRect(QRectF(10, 7, 14, 7.5), 2.5), col);
  // Grip (goes down and to the right)
  QPainterPath grip;
  grip.moveTo(19, 12);
  grip.lineTo(24, 25);
  stroke(p, grip, col, w * 2.1);
  // Trigger guard
  QPainterPath guard;
  guard.moveTo(12, 14);
  guard.cubicTo(12, 20, 15, 22.5, 20, 22.5);
  stroke(p, guard, col, w * 0.75);
  // Hose
  QPainterPath hose;
  hose.moveTo(24, 25);
  hose.cubicTo(25.5, 29, 28, 29.5, 29.5, 28);
  stroke(p, hose, col, w);
}

void diskGlyph32(QPainter& p, const QColor& col, double w) {
  QPainterPath body;
  body.moveTo(6, 8);
  body.quadTo(6, 5, 9, 5);
  body.lineTo(21.5, 5);
  // The upper right corner is cut off by the straight edge from (21.5, 5) to (27, 10.5), while the
  // other three are rounded over 3 units.
  body.lineTo(27, 10.5);
  body.lineTo(27, 24);
  body.quadTo(27, 27, 24, 27);
  body.lineTo(9, 27);
  body.quadTo(6, 27, 6, 24);
  body.closeSubpath();
  fill(p, body, col);
  // Shutter and label knocked out
  clearFill(p, roundRect(QRectF(10, 5, 10, 7), 1.2));
  // Draws a bar back into the area just cleared, so it must come after that step. The bar spans x
  // 16 to 18.6 inside a cleared width of 10 to 20.
  fill(p, roundRect(QRectF(16, 6.2, 2.6, 4.6), 0.6), col);
  clearFill(p, roundRect(QRectF(10, 16, 13, 8.5), 1.5));
  (void)w;
}

void gaugeFullGlyph32(QPainter& p, const QColor& col, const QColor& accent, double w) {
  // The centre sits low in the box because only the upper half circle is drawn: with radius 12.5
  // it spans x 3.5 to 28.5 and peaks at y = 8.5.
  const QPointF c(16, 21);
  const double r = 12.5;
  stroke(p, arcPath(c, r, 180, -180), col, w);
  // Filled segment near "full"
  stroke(p, arcPath(c, r, 50, -50), accent, w * 1.5);
  // Ticks
  for (double a : {135.0, 90.0}) {
    const double rad = qDegreesToRadians(a);
    // The sine is subtracted because angles count upwards while y grows downwards. At 90 degrees
    // the tick runs from (16, 8.5) inwards to (16, 12).
    QPointF o(c.x() + std::cos(rad) * r, c.y() - std::sin(rad) * r);
    QPointF i(c.x() + std::cos(rad) * (r - 3.5), c.y() - std::sin(rad) * (r - 3.5));
    line(p, o, i, col, w * 0.8);
  }
  // Needle pointing at full (right)
  const double na = qDegreesToRadians(18.0);
  line(p, c, QPointF(c.x() + std::cos(na) * (r - 2.5), c.y() - std::sin(na) * (r - 2.5)), col,
       w * 1.1);
  disc(p, c, w * 1.1, col);
  // "F" under the right end of the arc
  const double fx = 26.0, fy = 24.8, fh = 6.0;
  // The top bar and the stem are one stroke starting at the bar's right end. The middle bar
  // follows as a separate line, just above half the letter's height.
  polyline(p, {QPointF(fx + 3.6, fy), QPointF(fx, fy), QPointF(fx, fy + fh)}, col, w * 0.8);
  line(p, QPointF(fx, fy + fh * 0.48), QPointF(fx + 2.8, fy + fh * 0.48), col, w * 0.8);
}

// ---------------------------------------------------------------------------------------------
// Logo: "varko" in thick rounded strokes, preceded by a fuel drop.
// ---------------------------------------------------------------------------------------------
struct LogoShapes {
  // Both shapes share the coordinates used in logoShapes, where their distance from each other is
  // already fixed. They have to be scaled and moved together.
  QPainterPath word;
  QPainterPath drop;
};

LogoShapes logoShapes() {
  const double T = 34, B = 68, A = 10;  // x-height top, baseline, ascender (centre lines)
  const double mid = (T + B) / 2;
  // The bowl radius comes to 17 and mid to 51, so the bowls of "a" and "o" exactly fill the space
  // between T and B.
  const double rr = (B - T) / 2;        // bowl radius
  const double sw = 12;                 // stroke width
  // Half a stroke on either side takes up 12 of the 18.5 units, which leaves 6.5 between the inked
  // edges.
  const double gap = sw + 6.5;          // centre-line distance between letters
  QPainterPath lines;
  // Left centre line of the letter being drawn. Each letter adds its own width plus the gap: "v"
  // starts at 0, "a" at 31 + 18.5 = 49.5 and "r" at 49.5 + 34 + 18.5 = 102. Changing a letter's
  // width therefore also means changing the step after it.
  double x = 0;
  // v
  lines.moveTo(x, T);
  lines.lineTo(x + 15.5, B);
  lines.lineTo(x + 31, T);
  x += 31 + gap;
  // a (single storey): bowl + stem
  lines.addEllipse(QPointF(x + rr, mid), rr, rr);
  lines.moveTo(x + 2 * rr, T);
  lines.lineTo(x + 2 * rr, B);
  x += 2 * rr + gap;
  // r
  lines.moveTo(x, B);
  lines.lineTo(x, T + 13);
  lines.cubicTo(x, T + 3, x + 7, T, x + 19, T);
  x += 19 + gap - 1;
  // k
  lines.moveTo(x, A);
  lines.lineTo(x, B);
  lines.moveTo(x + 22, T);
  lines.lineTo(x + 2, mid + 3);
  lines.moveTo(x + 8.5, mid - 1);
  lines.lineTo(x + 23, B);
  x += 23 + gap;
  // o
  lines.addEllipse(QPointF(x + rr, mid), rr, rr);

  LogoShapes s;
  // simplified() merges overlapping strokes, such as a bowl and its stem, into one shape without
  // inner edges.
  s.word = outline(lines, sw).simplified();
  // Drop mark to the left of the word, as tall as the k.
  const double top = A - sw / 2;
  // Half a stroke is added because the letters' ink extends that far past their centre lines. The
  // drop therefore spans y 4 to 74, level with the ink of the "k".
  const double bottom = B + sw / 2;
  const double r = 20;
  // The word's ink begins at x = -6. Going 15 further left and then by the radius puts the tip at
  // -41, so the drop spans -61 to -21 and stays 15 clear of the word.
  const QPointF tip(-sw / 2 - 15 - r, top);
  QPainterPath drop = dropPath(tip, bottom, r);
  // Highlight knocked out of the drop
  QPainterPath shine = outline(dropShine(tip, bottom, r), 5.5);
  // The highlight becomes a real hole in the shape, so whatever lies behind the logo shows
  // through, regardless of gPaper.
  s.drop = drop.subtracted(shine);
  return s;
}

void drawLogo(QPainter& p, double w, double h, const QColor& wordCol, const QColor& dropCol) {
  LogoShapes s = logoShapes();
  QRectF bounds = s.word.boundingRect().united(s.drop.boundingRect());
  const double margin = h * 0.08;
  // The smaller ratio wins, so the logo fits in both directions without distortion. At 300x100 the
  // margin is 8 and the bounds are about 281 by 70: the width allows about 1.01 and the height
  // 1.2, so the width decides.
  const double scale = std::min((w - 2 * margin) / bounds.width(), (h - 2 * margin) / bounds.height());
  QTransform t;
  // The transform works on a point in the reverse of the order written here: first the logo's
  // centre moves to the origin, then it is scaled, then it moves to the middle of the picture.
  t.translate(w / 2, h / 2);
  t.scale(scale, scale);
  t.translate(-bounds.center().x(), -bounds.center().y());
  fill(p, t.map(s.word), wordCol);
  fill(p, t.map(s.drop), dropCol);
}

// ---------------------------------------------------------------------------------------------
// Fuel dispenser (nominal 120x150)
// ---------------------------------------------------------------------------------------------
struct PumpLook {
  // Colour of the main panel and also of the falling fuel drops.
  QColor body;
  // Colour of the caps, hose, nozzle and holster, of the digits on a white screen, and the one
  // handed to badge.
  QColor dark;
  // Any colour other than white also turns the digits grey, as in the offline picture.
  QColor screen = kWhite;
  // Selects both the nozzle's position and the matching hose curve.
  bool lifted = false;
  // Adds two drops under the spout tip. It is separate from lifted so that a raised nozzle can
  // also be shown without fuel.
  bool flowing = false;
  // When left empty, drawPump draws a plain translucent panel in its place.
  std::function<void(QPainter&, const QColor&)> badge;  // draws into a 32x32 box
};

PumpLook pumpLook(const QColor& body, const QColor& dark) {
  PumpLook look;
  look.body = body;
  look.dark = dark;
  return look;
}

QPainterPath nozzleShape() {
  // Local coordinates: grip hangs down from the origin, spout points left.
  QPainterPath spout;
  spout.moveTo(2, 3);
  spout.lineTo(-11, 3);
  spout.lineTo(-14, 7);
  QPainterPath shape = outline(spout, 4.5);
  shape.addRoundedRect(QRectF(-1, -2.5, 15, 10), 3, 3);
  QPainterPath grip;
  grip.moveTo(8, 5);
  grip.lineTo(11, 25);
  // The parts are united into one shape so that the nozzle can be moved, rotated and filled in a
  // single step.
  shape = shape.united(outline(grip, 8.5));
  QPainterPath guard;
  guard.moveTo(1.5, 7);
  guard.cubicTo(1.5, 14, 3.5, 18, 9, 19);
  shape = shape.united(outline(guard, 2.6));
  return shape.simplified();
}

// This point and the next repeat the ends of the grip and spout lines in nozzleShape. They must
// change together with it, or the hose and the drops will come away from the nozzle.
const QPointF kNozzleHoseEnd(11, 25);  // where the hose meets the grip (local)
const QPointF kNozzleTip(-14, 7);      // spout tip (local)

// Resting: spout in the holster on the body's right side. Lifted: out of the holster, raised and
// tilted with the spout pointing down-left.
QTransform nozzlePlacement(bool lifted) {
  QTransform t;
  if (lifted) {
    t.translate(93, 19);
    // The rotation is applied before the translation, so the nozzle turns about its own origin. A
    // negative angle is counter-clockwise on screen and lowers the spout: the tip ends up near
    // (82, 30) and the hose end near (112, 39).
    t.rotate(-20);
  } else {
    // At rest the spout tip lands on (73, 63) and the hose end on (98, 81).
    t.translate(87, 56);
  }
  return t;
}

// Hose from the lower right side of the body to the grip of the nozzle.
QPainterPath hosePath(const QTransform& nozzle, bool lifted, double fromX) {
  // Taken through the nozzle's transform, so the hose stays attached wherever nozzlePlacement puts
  // the grip.
  const QPointF end = nozzle.map(kNozzleHoseEnd);
  QPainterPath hose;
  hose.moveTo(fromX, 114);
  if (lifted) {
    hose.cubicTo(100, 122, 114, 104, 114, 82);
    // The control points on both sides of (114, 82) share x = 114, so the two curves meet in the
    // same vertical direction without a kink.
    hose.cubicTo(114, 64, end.x() + 1, 52, end.x(), end.y());
  } else {
    hose.cubicTo(102, 124, 110, 100, end.x(), end.y());
  }
  return hose;
}

void drawPump(QPainter& p, const PumpLook& look) {
  const QRectF body(18, 12, 60, 122);
  // Hose and nozzle go behind the body edge, so draw them first.
  const QTransform nt = nozzlePlacement(look.lifted);
  // Starts at x = 74, inside the body, whose right edge is at 78. The body is painted over it
  // later and hides the round end.
  const QPainterPath hose = hosePath(nt, look.lifted, 74);
  stroke(p, hose, look.dark, 4.5);


  // Body with a top cap and a base
  fill(p, roundRect(QRectF(13, 5, 70, 11), 4), look.dark);
  fill(p, roundRect(body, 8), look.body);
  fill(p, roundRect(QRectF(11, 130, 74, 12), 4), look.dark);

  // Status screen
  const QRectF screen(26, 22, 44, 32);
  fill(p, roundRect(screen, 5), look.screen);
  // Dark digits on a white screen, grey ones on any other, which makes the display look switched
  // off.
  const QColor digits = look.screen == kWhite ? look.dark : kGrey;
  line(p, QPointF(33, 32), QPointF(63, 32), digits, 4.5);
  line(p, QPointF(33, 43.5), QPointF(52, 43.5), digits, 4.5);
  disc(p, QPointF(62, 43.5), 2.3, digits);

  // Nozzle, and the holster on the body's right side (over the spout when it rests in it)
  fill(p, nt.map(nozzleShape()), look.dark);
  // Painted after the nozzle so that it covers the resting spout. It spans x 74 to 85, while the
  // spout tip at rest reaches 73.
  fill(p, roundRect(QRectF(74, 54, 11, 16), 3), look.dark);
  if (look.flowing) {
    const QPointF tip = nt.map(kNozzleTip);
    for (int i = 0; i < 2; ++i) {
      // The first drop starts 4 below the tip and the second 10.5 lower and slightly to the left.
      // Each is 8 tall, so 2.5 units stay free between them.
      const double y = tip.y() + 4 + i * 10.5;
      const double x = tip.x() - 0.5 - i * 1.0;
      fill(p, dropPath(QPointF(x, y), y + 8, 2.9), look.body);
    }
  }

  // Status badge on the lower panel
  if (look.badge) {
    const QPointF c(48, 96);
    disc(p, c, 21, kWhite);
    p.save();
    // Moves the middle of the 32x32 box, (16, 16), onto the centre of the white disc. The box's
    // corners lie 22.6 from that centre but the disc's radius is 21, so badges have to keep out of
    // the corners.
    p.translate(c.x() - 16, c.y() - 16);
    // While the badge draws, every knock-out paints white instead of erasing. It is reset right
    // afterwards, because in later pictures clearFill and clearStroke would otherwise paint white
    // where they have to leave transparency.
    gPaper = kWhite;
    look.badge(p, look.dark);
    gPaper = QColor();
    p.restore();
  } else {
    // Plain lower panel
    fill(p, roundRect(QRectF(30, 78, 36, 36), 6),
         QColor(look.dark.red(), look.dark.green(), look.dark.blue(), 90));
  }
}

void drawPumpOutline(QPainter& p) {
  const QColor c = kGrey;
  const double w = 3.2;
  const QTransform nt = nozzlePlacement(false);
  // Here the hose starts on the body's right edge, x = 78, because a hollow outline would not hide
  // a start further inside. The nozzle takes the resting position used by drawPump.
  const QPainterPath hose = hosePath(nt, false, 78);
  stroke(p, hose, c, w);
  stroke(p, roundRect(QRectF(13, 5, 70, 9), 4), c, w);
  stroke(p, roundRect(QRectF(18, 14, 60, 116), 8), c, w);
  stroke(p, roundRect(QRectF(11, 130, 74, 12), 4), c, w);
  fill(p, nt.map(nozzleShape()), c);
  fill(p, roundRect(QRectF(74, 54, 11, 16), 3), c);  // holster
}

// ---------------------------------------------------------------------------------------------
// The pictures
// ---------------------------------------------------------------------------------------------
void makeLogos() {
  // The size appears twice, once for the canvas and once for fitting the logo. The two must agree,
  // or the logo is placed off centre or cut off.
  make("ic_logo_varko.png", 300, 100, [](QPainter& p) { drawLogo(p, 300, 100, kGreyDark, kAmberDark); });
  make("varko_logo.png", 340, 110, [](QPainter& p) { drawLogo(p, 340, 110, kWhite, kWhite); });
}

void makeHomeIcons() {
  make("store.png", 40, 40, [](QPainter& p) {
    const QColor c = kWhite;
    // Awning with a scalloped edge
    QPainterPath awning;
    awning.moveTo(7.5, 14);
    awning.lineTo(9.5, 6.5);
    awning.lineTo(30.5, 6.5);
    awning.lineTo(32.5, 14);
    // Splits the awning's lower edge, from 7.5 to 32.5, into five scallops of 5 units.
    const double sw = 25.0 / 5;
    // Counts down because the path has just arrived at the right end, (32.5, 14). Each arc runs
    // from its right side through the bottom to its left, where the next one starts, so the edge
    // stays one continuous line.
    for (int i = 4; i >= 0; --i) {
      const double x0 = 7.5 + i * sw;
      awning.arcTo(QRectF(x0, 14 - sw / 2, sw, sw), 0, -180);
    }
    awning.closeSubpath();
    fill(p, awning, c);
    stroke(p, awning, c, 1.5);
    // Awning stripes knocked out
    for (double x : {15.0, 20.0, 25.0}) {
      // gPaper is not set here, so these lines are cut through to transparency. They must follow
      // the awning's fill and stroke.
      clearStroke(p, [x] { QPainterPath s; s.moveTo(x + 0.0, 7.8); s.lineTo(x, 12.5); return s; }(), 1.1);
    }
    // Walls
    polyline(p, {QPointF(10, 19.5), QPointF(10, 32.5), QPointF(30, 32.5), QPointF(30, 19.5)}, c, 2.4);
    // Door and window
    fill(p, roundRect(QRectF(20.5, 22.5, 6.5, 10.5), 1.2), c);
    stroke(p, roundRect(QRectF(13, 22.5, 4.5, 4.5), 0.8), c, 1.8);
    // Ground line
    line(p, QPointF(6, 33.5), QPointF(34, 33.5), c, 2.4);
  });

  make("config.png", 40, 40, [](QPainter& p) {
    const QPointF c(20, 20);
    QPainterPath gear = circlePath(c, 11.5);
    for (int i = 0; i < 8; ++i) {
      QPainterPath tooth;
      // The tooth is built around the origin, pointing up, from 8.5 to 16.5 units out. The wheel's
      // radius is 11.5, so they overlap by 3 and unite without a seam.
      tooth.addRoundedRect(QRectF(-3.3, -16.5, 6.6, 8), 1.6, 1.6);
      QTransform t;
      t.translate(c.x(), c.y());
      // Turns the tooth about the origin before the translation carries it to the centre. Eight
      // steps of 45 degrees complete the circle.
      t.rotate(i * 45.0);
      gear = gear.united(t.map(tooth));
    }
    gear = gear.subtracted(circlePath(c, 5));
    fill(p, gear.simplified(), kWhite);
  });

  make("abrir_turno.png", 62, 62, [](QPainter& p) {
    clockGlyph(p, QPointF(28, 31), 20, kWhite, 4.2);
    // Comes after the clock because its halo, 14.5 units in radius, cuts a piece out of the
    // clock's ring to keep the two white shapes apart.
    knockoutBadge(p, QPointF(45, 45), 11.5, 3, kWhite, plusPath(QPointF(45, 45), 11), 3.4);
  });

  make("cerrar_turno.png", 62, 62, [](QPainter& p) {
    clockGlyph(p, QPointF(28, 31), 20, kWhite, 4.2);
    knockoutBadge(p, QPointF(45, 45), 11.5, 3, kWhite, checkPath(QPointF(45, 45), 12), 3.4);
  });

  make("depositos.png", 62, 62, [](QPainter& p) {
    const QColor c = kWhite;
    // Banknote going down into the slot on top of a safe
    stroke(p, roundRect(QRectF(20, 5, 22, 24), 2.5), c, 3.2);
    colonSign(p, QPointF(31.3, 16), 9, c, 2.4);
    // Down arrow beside the note
    line(p, QPointF(50, 6), QPointF(50, 19), c, 3);
    polyline(p, {QPointF(45.5, 15), QPointF(50, 19.5), QPointF(54.5, 15)}, c, 3);
    // Safe: body, door, dial; its top edge is the slot the note goes into
    clearFill(p, roundRect(QRectF(8, 24.5, 46, 36), 4));
    // The area cleared just before wipes the note below y = 24.5, which makes it look partly
    // inside the safe. Drawing the safe earlier would let that step erase it as well.
    stroke(p, roundRect(QRectF(11, 28, 40, 28), 5), c, 3.6);
    line(p, QPointF(18, 28), QPointF(44, 28), c, 6);
    stroke(p, roundRect(QRectF(17, 34, 28, 16), 2.5), c, 2.4);
    line(p, QPointF(42, 39), QPointF(42, 45), c, 2.4);  // door handle
    const QPointF dial(29, 42);
    ring(p, dial, 4.2, c, 2.4);
    for (int i = 0; i < 4; ++i) {
      // Spokes at 45, 135, 225 and 315 degrees, running from the dial's ring at 4.2 out to 6.2.
      const double a = qDegreesToRadians(45.0 + 90 * i);
      line(p, dial + QPointF(std::cos(a), std::sin(a)) * 4.2,
           dial + QPointF(std::cos(a), std::sin(a)) * 6.2, c, 1.8);
    }
    // Feet
    line(p, QPointF(14, 58), QPointF(18, 58), c, 3);
    line(p, QPointF(44, 58), QPointF(48, 58), c, 3);
  });

  make("facturas.png", 62, 62, [](QPainter& p) {
    const QColor c = kWhite;
    QPainterPath r;
    r.moveTo(15, 9);
    r.quadTo(15, 6, 18, 6);
    r.lineTo(44, 6);
    r.quadTo(47, 6, 47, 9);
    r.lineTo(47, 55);
    // Zig-zag tear at the bottom
    const int teeth = 5;
    const double tw = 32.0 / teeth;
    for (int i = 0; i < teeth; ++i) {
      // Goes from right to left, each tooth rising to y = 51 and returning to 55. Five steps of
      // 6.4 end at x = 15, directly below the starting point, so closing the path draws a straight
      // left side.
      const double x = 47 - i * tw;
      r.lineTo(x - tw / 2, 51);
      r.lineTo(x - tw, 55);
    }
    r.closeSubpath();
    stroke(p, r, c, 3.4);
    line(p, QPointF(22, 16), QPointF(40, 16), c, 3);
    line(p, QPointF(22, 24), QPointF(40, 24), c, 3);
    line(p, QPointF(22, 32), QPointF(33, 32), c, 3);
    line(p, QPointF(22, 42), QPointF(28, 42), c, 3);
    line(p, QPointF(34, 42), QPointF(40, 42), c, 3);
  });

  make("autorizar_terminar.png", 200, 51, [](QPainter& p) {
    const QRectF r(1, 1, 198, 49);
    fill(p, roundRect(r, 9), kGreenDark);                    // bottom edge
    // Two units shorter than the dark shape beneath it, so a dark strip stays visible along the
    // bottom.
    fill(p, roundRect(QRectF(1, 1, 198, 47), 9), kGreen);    // face
    // Subtle highlight on the upper half
    QPainterPath top = roundRect(QRectF(3, 3, 194, 22), 7);
    // The gradient covers the same range as the highlight, y 3 to 25, in nominal units. It is
    // painted by hand because the fill helpers accept only a plain colour.
    QLinearGradient g(0, 3, 0, 25);
    g.setColorAt(0, QColor(255, 255, 255, 70));
    g.setColorAt(1, QColor(255, 255, 255, 10));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(top);
    p.restore();
  });
}

void makeSmallIcons() {
  const QColor g = kGreyDark;
  const double w = 2.0;

  auto eye = [](QPainter& p, const QColor& c) {
    QPainterPath e;
    e.moveTo(2, 12);
    e.cubicTo(4.5, 7.5, 8, 5, 12, 5);
    e.cubicTo(16, 5, 19.5, 7.5, 22, 12);
    e.cubicTo(19.5, 16.5, 16, 19, 12, 19);
    e.cubicTo(8, 19, 4.5, 16.5, 2, 12);
    e.closeSubpath();
    stroke(p, e, c, 2.0);
    disc(p, QPointF(12, 12), 3.4, c);
  };
  make("ic_eye.png", 24, 24, [&](QPainter& p) { eye(p, kGrey); });
  make("ic_eye_off.png", 24, 24, [&](QPainter& p) {
    eye(p, kGrey);
    QPainterPath s;
    s.moveTo(4, 3.5);
    s.lineTo(20, 20.5);
    // Clears a band 5.5 wide before the 2.0 line is drawn in it, which leaves 1.75 units of space
    // on either side between the slash and the eye.
    clearStroke(p, s, 5.5);
    stroke(p, s, kGrey, 2.0);
  });

  make("ic_globe.png", 24, 24, [&](QPainter& p) {
    const QPointF c(12, 12);
    ring(p, c, 9.5, g, w);
    QPainterPath m;
    m.addEllipse(c, 4.2, 9.5);
    stroke(p, m, g, w * 0.85);
    line(p, QPointF(2.5, 12), QPointF(21.5, 12), g, w * 0.85);
    // At 5 units from the centre a circle of radius 9.5 is about 8.1 wide on each side, so its
    // edge lies near x = 3.9 and 20.1. The ends at 4.3 and 19.7 therefore stay under the ring's
    // stroke.
    line(p, QPointF(4.3, 7), QPointF(19.7, 7), g, w * 0.75);
    line(p, QPointF(4.3, 17), QPointF(19.7, 17), g, w * 0.75);
  });

  make("ic_user.png", 24, 24, [&](QPainter& p) {
    ring(p, QPointF(12, 8), 4, g, w);
    QPainterPath s;
    s.moveTo(4.5, 20.5);
    s.cubicTo(4.5, 16, 7.5, 14, 12, 14);
    s.cubicTo(16.5, 14, 19.5, 16, 19.5, 20.5);
    s.closeSubpath();
    stroke(p, s, g, w);
  });

  make("ic_lock.png", 24, 24, [&](QPainter& p) {
    QPainterPath sh;
    sh.moveTo(8, 10.5);
    sh.lineTo(8, 8);
    sh.arcTo(QRectF(8, 4, 8, 8), 180, -180);
    sh.lineTo(16, 10.5);
    stroke(p, sh, g, w);
    stroke(p, roundRect(QRectF(5, 10.5, 14, 10), 2), g, w);
    disc(p, QPointF(12, 15.5), 1.6, g);
  });

  make("ic_search.png", 24, 24, [&](QPainter& p) {
    ring(p, QPointF(10.5, 10.5), 6.5, g, w);
    line(p, QPointF(15.5, 15.5), QPointF(20.5, 20.5), g, 2.6);
  });

  make("ic_clear.png", 24, 24, [&](QPainter& p) {
    disc(p, QPointF(12, 12), 9, g);
    clearStroke(p, crossPath(QPointF(12, 12), 7), 2.0);
  });

  make("ic_refresh.png", 24, 24, [&](QPainter& p) {
    const QPointF c(12, 12.5);
    const double r = 7.5;
    // The arc runs clockwise from its tail (350 deg) round to the head at `start` (near the top).
    const double start = 68, tail = 350;
    // arcPath is given a counter-clockwise sweep, so the line is traced from the head end: 76
    // degrees plus a sweep of 274 reaches 350. The 8 degrees put its end about 1 unit behind the
    // start point, where the arrow head covers it.
    stroke(p, arcPath(c, r, start + 8, tail - (start + 8)), g, w);
    // Arrow head at the start of the arc, pointing clockwise (tangent direction)
    const double a = qDegreesToRadians(start);
    // The point on the circle where the head is placed. The head's actual apex lies 2.8 units
    // further along dir.
    const QPointF tip(c.x() + std::cos(a) * r, c.y() - std::sin(a) * r);
    // Clockwise tangent (screen coordinates): (sin a, cos a)
    const QPointF dir(std::sin(a), std::cos(a));
    // The direction turned by a right angle, used to spread the two rear corners 3.3 units to
    // either side.
    const QPointF nrm(-dir.y(), dir.x());
    QPainterPath head;
    head.moveTo(tip + dir * 2.8);
    head.lineTo(tip - dir * 2.2 + nrm * 3.3);
    head.lineTo(tip - dir * 2.2 - nrm * 3.3);
    head.closeSubpath();
    fill(p, head, g);
    stroke(p, head, g, 1.0);
  });

  make("ic_back.png", 24, 24, [&](QPainter& p) {
    line(p, QPointF(5, 12), QPointF(19.5, 12), g, 2.2);
    polyline(p, {QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}, g, 2.2);
  });

  make("ic_toast_error.png", 28, 28, [](QPainter& p) {
    ring(p, QPointF(14, 14), 11.5, kWhite, 2.3);
    stroke(p, crossPath(QPointF(14, 14), 8.5), kWhite, 2.5);
  });
  make("ic_toast_check.png", 28, 28, [](QPainter& p) {
    ring(p, QPointF(14, 14), 11.5, kWhite, 2.3);
    stroke(p, checkPath(QPointF(14, 14.3), 11.5), kWhite, 2.5);
  });
}

void makePumps() {
  // Wraps a badge so that it is drawn s times as large about the middle of its box. The returned
  // function holds its own copies of s and f, since it is called after this one has returned.
  auto scaled = [](double s, std::function<void(QPainter&, const QColor&)> f) {
    return [s, f](QPainter& p, const QColor& c) {
      p.save();
      // Moving (16, 16) to the origin and back around the scaling keeps the badge centred. Scaling
      // alone would pull it towards the top left corner.
      p.translate(16, 16);
      p.scale(s, s);
      p.translate(-16, -16);
      f(p, c);
      p.restore();
    };
  };

  PumpLook idle = pumpLook(kGrey, kGreyDark);
  // Capturing by reference works here because make runs the function before it returns.
  make("pump_idle.png", 120, 150, [&](QPainter& p) { drawPump(p, idle); });

  PumpLook blocked = pumpLook(kGreyDark, kGreyDarker);
  blocked.badge = scaled(1.0, [](QPainter& p, const QColor& c) { lockGlyph32(p, c, 3.2); });
  make("pump_blocked.png", 120, 150, [&](QPainter& p) { drawPump(p, blocked); });

  PumpLook offline = pumpLook(kGrey, kGreyDark);
  offline.screen = kGreyLight;
  offline.badge = [](QPainter& p, const QColor& c) {
    plugGlyph32(p, c, 3.0);
    QPainterPath s;
    s.moveTo(5, 5);
    s.lineTo(27, 27);
    // Paints a white band, since gPaper is white while a badge is drawn. The red line then covers
    // its middle and leaves 1.65 units of white on each side.
    clearStroke(p, s, 6.5);
    stroke(p, s, kRed, 3.2);
  };
  make("pump_offline.png", 120, 150, [&](QPainter& p) { drawPump(p, offline); });

  PumpLook pumping = pumpLook(kGreen, kGreenDark);
  pumping.lifted = true;
  pumping.flowing = true;
  pumping.badge = [](QPainter& p, const QColor& c) {
    const QPointF tip(16, 3);
    fill(p, dropPath(tip, 29, 9.5), c);
    clearStroke(p, dropShine(tip, 29, 9.5), 2.4);
  };
  make("pump_pumping.png", 120, 150, [&](QPainter& p) { drawPump(p, pumping); });

  PumpLook ready = pumpLook(kAmber, kAmberDark);
  ready.lifted = true;
  ready.badge = [](QPainter& p, const QColor& c) {
    // Upward arrow: nozzle lifted, ready to dispense
    line(p, QPointF(16, 27), QPointF(16, 7), c, 4);
    polyline(p, {QPointF(8, 14.5), QPointF(16, 6.5), QPointF(24, 14.5)}, c, 4);
  };
  make("pump_ready.png", 120, 150, [&](QPainter& p) { drawPump(p, ready); });

  PumpLook saving = pumpLook(kBlue, kBlueDark);
  saving.badge = [](QPainter& p, const QColor& c) {
    diskGlyph32(p, c, 3);
    // The gap and the check mark come out white here. The gap's far edge is 12.7 + 8.3, about 21
    // units from the middle of the box, which just reaches the rim of the white disc, so there is
    // no room to move this mark outwards.
    knockoutBadge(p, QPointF(25, 25), 6.5, 1.8, kGreen, checkPath(QPointF(25, 25), 7), 2.0);
  };
  make("pump_saving.png", 120, 150, [&](QPainter& p) { drawPump(p, saving); });

  PumpLook amount = pumpLook(kAmber, kAmberDark);
  amount.badge = [](QPainter& p, const QColor& c) {
    disc(p, QPointF(16, 16), 13.5, c);
    colonSign(p, QPointF(16.6, 16), 13, kWhite, 3.0);
  };
  make("pump_ammount.png", 120, 150, [&](QPainter& p) { drawPump(p, amount); });

  PumpLook volume = pumpLook(kAmber, kAmberDark);
  volume.badge = [](QPainter& p, const QColor& c) {
    const QPointF tip(16, 1.5);
    fill(p, dropPath(tip, 30.5, 11), c);
    letterL(p, QPointF(13.5, 14.5), 10, kWhite, 2.8);
  };
  make("pump_volume.png", 120, 150, [&](QPainter& p) { drawPump(p, volume); });

  PumpLook full = pumpLook(kAmber, kAmberDark);
  full.badge = [](QPainter& p, const QColor& c) { gaugeFullGlyph32(p, c, kGreen, 2.6); };
  make("pump_full.png", 120, 150, [&](QPainter& p) { drawPump(p, full); });

  make("pump_info.png", 120, 150, [](QPainter& p) { drawPumpOutline(p); });
}

void makeInfoGlyphs() {
  const QColor g = kGreyDark;
  const double w = 2.4;

  make("timer.png", 32, 32, [&](QPainter& p) {
    const QPointF c(16, 18);
    ring(p, c, 10.5, g, w);
    line(p, QPointF(13, 3.5), QPointF(19, 3.5), g, w);
    line(p, QPointF(16, 4), QPointF(16, 7.5), g, w);
    line(p, QPointF(24.5, 8.5), QPointF(26.5, 6.5), g, w);
    line(p, c, QPointF(16, 11.5), g, w);
    line(p, c, QPointF(20, 20.5), g, w);
  });

  // Draws a head ring and a closed shoulder shape. The shoulders peak at y = top below the head's
  // centre and widen to halfW on each side at bottom. Both curves arrive there horizontally, so
  // the top is smooth.
  auto person = [](QPainter& p, const QColor& c, double w, QPointF head, double hr, double top,
                   double bottom, double halfW) {
    ring(p, head, hr, c, w);
    QPainterPath s;
    s.moveTo(head.x() - halfW, bottom);
    s.cubicTo(head.x() - halfW, top + 1, head.x() - halfW * 0.5, top, head.x(), top);
    s.cubicTo(head.x() + halfW * 0.5, top, head.x() + halfW, top + 1, head.x() + halfW, bottom);
    s.closeSubpath();
    stroke(p, s, c, w);
  };

  make("client.png", 32, 32, [&](QPainter& p) { person(p, g, w, QPointF(16, 10), 5.2, 19, 27.5, 10); });

  make("operator.png", 32, 32, [&](QPainter& p) {
    // Attendant with a cap
    person(p, g, w, QPointF(16, 11.5), 5, 20, 28, 10);
    QPainterPath cap;
    cap.moveTo(10.2, 10);
    // The curve peaks a quarter of the way back from its control points: 0.25 * 10 + 0.75 * 4 =
    // 5.5. That is just above the head ring's centre line at 6.5, so the filled cap covers the top
    // of the ring.
    cap.cubicTo(10.2, 4, 21.8, 4, 21.8, 10);
    cap.closeSubpath();
    fill(p, cap, g);
    stroke(p, cap, g, 1.2);
    line(p, QPointF(10, 10), QPointF(25, 10), g, 2.2);
    // Collar
    polyline(p, {QPointF(13.5, 20.3), QPointF(16, 23.5), QPointF(18.5, 20.3)}, g, 1.8);
  });

  make("operator2.png", 32, 32, [&](QPainter& p) {
    // ID badge: card with a photo and lines
    stroke(p, roundRect(QRectF(4.5, 8, 23, 18), 2.5), g, w);
    line(p, QPointF(13, 4), QPointF(19, 4), g, w);
    line(p, QPointF(16, 4), QPointF(16, 8), g, w);
    disc(p, QPointF(11.5, 14.5), 2.6, g);
    QPainterPath b;
    b.moveTo(7.5, 22.5);
    b.cubicTo(7.5, 18.5, 15.5, 18.5, 15.5, 22.5);
    b.closeSubpath();
    fill(p, b, g);
    stroke(p, b, g, 1.0);
    line(p, QPointF(19, 14), QPointF(24, 14), g, 2);
    line(p, QPointF(19, 19), QPointF(24, 19), g, 2);
  });

  make("plate.png", 32, 32, [&](QPainter& p) {
    stroke(p, roundRect(QRectF(2.5, 8.5, 27, 15), 2.5), g, w);
    // Mounting holes and a row of characters ("ABC-123" suggested by bars and a dash)
    disc(p, QPointF(7, 12), 1.1, g);
    disc(p, QPointF(25, 12), 1.1, g);
    // Bars stand 3 apart within each group of three. The wider space from 13.5 to 18.5 holds the
    // dash, centred on 16.
    for (double x : {7.5, 10.5, 13.5, 18.5, 21.5, 24.5}) line(p, QPointF(x, 15.5), QPointF(x, 20), g, 1.7);
    line(p, QPointF(15.4, 17.8), QPointF(16.6, 17.8), g, 1.5);
  });

  make("nozzle.png", 32, 32, [&](QPainter& p) { nozzleGlyph32(p, g, w); });

  make("cart.png", 32, 32, [&](QPainter& p) {
    polyline(p,
             {QPointF(3, 5.5), QPointF(6.5, 5.5), QPointF(10, 20.5), QPointF(24.5, 20.5),
              QPointF(27.5, 10), QPointF(7.8, 10)},
             g, w);
    disc(p, QPointF(12, 25.5), 2.2, g);
    disc(p, QPointF(23, 25.5), 2.2, g);
  });

  make("gota_agua.png", 32, 32, [&](QPainter& p) {
    const QPointF tip(16, 3.5);
    stroke(p, dropPath(tip, 28.5, 9), g, w);
    stroke(p, dropShine(tip, 28.5, 9), g, w * 0.8);
  });

  make("ammount.png", 32, 32, [&](QPainter& p) {
    // Stack of coins
    const double cx = 13, rx = 9, ry = 3.2;
    for (int i = 0; i < 3; ++i) {
      // Works upwards from the lowest coin, with y at 24.5, 19.5 and 14.5. Each side is 4 high and
      // the step is 5, so one unit separates neighbouring rims.
      const double y = 24.5 - i * 5;
      QPainterPath edge;
      edge.moveTo(cx - rx, y - 4);
      edge.lineTo(cx - rx, y);
      // Starts at the left and sweeps +180, through the bottom to the right, so only the front
      // half of the rim is drawn.
      edge.arcTo(QRectF(cx - rx, y - ry, 2 * rx, 2 * ry), 180, 180);
      edge.lineTo(cx + rx, y - 4);
      stroke(p, edge, g, 2.0);
    }
    QPainterPath top;
    // Closes the stack: 10.5 is where the sides of the uppermost coin begin, 14.5 - 4.
    top.addEllipse(QPointF(cx, 10.5), rx, ry);
    stroke(p, top, g, 2.0);
    // A coin standing in front
    clearFill(p, circlePath(QPointF(23.5, 21.5), 8));
    // With its pen the ring reaches 7 units out, inside the cleared radius of 8, which leaves one
    // unit between this coin and the stack.
    ring(p, QPointF(23.5, 21.5), 6, g, 2.0);
    colonSign(p, QPointF(23.7, 21.5), 5.2, g, 1.5);
  });

  make("money.png", 32, 32, [&](QPainter& p) {
    ring(p, QPointF(16, 16), 12.5, g, w);
    colonSign(p, QPointF(16.4, 16), 12, g, 2.4);
  });

  auto banknote = [](QPainter& p, const QRectF& r, const QColor& c, double w) {
    stroke(p, roundRect(r, 2), c, w);
    const QPointF m = r.center();
    colonSign(p, m, r.height() * 0.42, c, w * 0.75);
    disc(p, QPointF(r.left() + 3.6, r.top() + 3.6), 1.2, c);
    disc(p, QPointF(r.right() - 3.6, r.bottom() - 3.6), 1.2, c);
  };

  make("money2.png", 32, 32, [&](QPainter& p) { banknote(p, QRectF(3, 8.5, 26, 15), g, w); });

  make("volume.png", 32, 32, [&](QPainter& p) {
    // Beaker with graduations and liquid
    QPainterPath b;
    b.moveTo(6, 4.5);
    b.lineTo(8.5, 5.5);
    b.lineTo(8.5, 25);
    b.quadTo(8.5, 28, 11.5, 28);
    b.lineTo(21.5, 28);
    b.quadTo(24.5, 28, 24.5, 25);
    b.lineTo(24.5, 4.5);
    QPainterPath liquid;
    liquid.moveTo(8.5, 15);
    liquid.lineTo(24.5, 15);
    // From here on the liquid repeats the beaker's lower corners, so a change to one outline has
    // to be made in both. The beaker is stroked afterwards and covers the liquid's edges.
    liquid.lineTo(24.5, 25);
    liquid.quadTo(24.5, 28, 21.5, 28);
    liquid.lineTo(11.5, 28);
    liquid.quadTo(8.5, 28, 8.5, 25);
    liquid.closeSubpath();
    fill(p, liquid, QColor(g.red(), g.green(), g.blue(), 110));
    stroke(p, b, g, w);
    for (int i = 0; i < 3; ++i) {
      const double y = 9 + i * 5;
      // Marks lie at y = 9, 14 and 19. The middle one begins at 18.5 and the others at 21, so it
      // is the longest.
      line(p, QPointF(18.5 + (i == 1 ? 0 : 2.5), y), QPointF(24, y), g, 1.6);
    }
  });

  make("forma_pago.png", 32, 32, [&](QPainter& p) {
    // Card behind, banknote in front
    stroke(p, roundRect(QRectF(3, 5, 19, 13), 2), g, 2.0);
    line(p, QPointF(3.5, 9.3), QPointF(21.5, 9.3), g, 2.4);
    // Wipes the card where the note will lie, plus a border of about 2 units, so their outlines do
    // not run into each other.
    clearFill(p, roundRect(QRectF(9.5, 12, 21.5, 16), 3.5));
    QRectF note(11.5, 14, 18, 12);
    stroke(p, roundRect(note, 1.8), g, 2.0);
    ring(p, note.center(), 2.6, g, 1.6);
  });

  // Payment type pictures (96x96, colour)
  make("contado.png", 96, 96, [](QPainter& p) {
    auto note = [&](const QRectF& r, const QColor& face, const QColor& ink, double angle) {
      p.save();
      p.translate(r.center());
      p.rotate(angle);
      // Centred on the origin, which has just been moved to the middle of r, so the note turns
      // about its own centre.
      const QRectF lr(-r.width() / 2, -r.height() / 2, r.width(), r.height());
      fill(p, roundRect(lr, 5), face);
      stroke(p, roundRect(lr.adjusted(4.5, 4.5, -4.5, -4.5), 3), ink, 2);
      disc(p, QPointF(0, 0), 10, ink);
      colonSign(p, QPointF(0.5, 0), 10, face, 2.6);
      p.restore();
    };
    // The tilted note is drawn first and ends up mostly behind the straight one.
    note(QRectF(10, 14, 70, 40), kGreenDark, QColor(0xB8, 0xF0, 0xB6), -10);
    note(QRectF(12, 28, 70, 40), kGreen, kWhite, 0);
    // Coin in front
    const QPointF cc(72, 70);
    // Two units larger than the amber coin, which gives it a white rim against the notes.
    disc(p, cc, 17, kWhite);
    disc(p, cc, 15, kAmber);
    ring(p, cc, 11, kAmberDark, 2);
    colonSign(p, QPointF(cc.x() + 0.5, cc.y()), 11, kAmberDark, 3);
  });

  make("credito.png", 96, 96, [](QPainter& p) {
    p.save();
    p.translate(48, 48);
    p.rotate(-8);
    const QRectF card(-40, -26, 80, 52);
    // The shadow goes under the card, so it is drawn first. Its offset of (2, 3) is measured in
    // the tilted coordinates.
    fill(p, roundRect(card.translated(2, 3), 7), QColor(0, 0, 0, 40));
    fill(p, roundRect(card, 7), kBlue);
    fill(p, QRectF(-40, -16, 80, 10), kGreyDarker);
    // Chip
    fill(p, roundRect(QRectF(-31, -2, 15, 11), 2.5), kAmber);
    line(p, QPointF(-31, 3.5), QPointF(-16, 3.5), kAmberDark, 1.2);
    line(p, QPointF(-23.5, -1.5), QPointF(-23.5, 8.5), kAmberDark, 1.2);
    // Number and name lines
    for (int i = 0; i < 4; ++i)
      line(p, QPointF(-31 + i * 16, 14), QPointF(-21 + i * 16, 14), kWhite, 3);
    // Holder name line
    line(p, QPointF(-31, 20.5), QPointF(-8, 20.5), QColor(255, 255, 255, 170), 2.5);
    p.restore();
  });

  make("prepago.png", 96, 96, [](QPainter& p) {
    // Card sticking out of a wallet
    p.save();
    p.translate(50, 30);
    p.rotate(-12);
    fill(p, roundRect(QRectF(-30, -18, 60, 38), 6), kGreen);
    fill(p, QRectF(-30, -10, 60, 7), kGreenDark);
    line(p, QPointF(-22, 8), QPointF(0, 8), kWhite, 3);
    p.restore();
    // Painted after the card, and with the tilt undone, so that the wallet hides the card's lower
    // part.
    fill(p, roundRect(QRectF(8, 34, 80, 52), 9), kAmberDark);
    fill(p, roundRect(QRectF(8, 34, 80, 12), 6), kAmber);
    // Clasp
    fill(p, roundRect(QRectF(60, 52, 30, 18), 6), kAmber);
    disc(p, QPointF(70, 61), 4, kWhite);
    // Prepaid mark: "+" top-up on the wallet
    stroke(p, plusPath(QPointF(30, 66), 13), kWhite, 4);
  });
}

// ---------------------------------------------------------------------------------------------
// Contact sheet: every picture on white and on amber, at file size and at nominal size. Split
// into pages no taller than about 1100 pixels: <name>-1.png, <name>-2.png, ...
// ---------------------------------------------------------------------------------------------
void makeSheet(const QString& path) {
  // size covers the complete cell: both background panels side by side, with the label strip and
  // padding.
  struct Cell { QString name; QImage img; QSize size; };
  const int pad = 10, label = 16, pageW = 1400, pageH = 1100;
  std::vector<Cell> cells;
  for (const QString& f : gWritten) {
    // Read back from disk, so the sheet shows the files as they were actually saved.
    QImage img(f);
    // Width of one panel: the image, its half-size copy and three pads. An image 48 pixels wide
    // needs 48 + 24 + 30 = 102, so its cell is 2 * 102 + 10 = 214 wide.
    const int half = img.width() + img.width() / 2 + 3 * pad;
    cells.push_back({QFileInfo(f).fileName(), img,
                     QSize(std::max(2 * half + pad, 200), img.height() + 2 * pad + label)});
  }
  // Points into cells, which is filled completely beforehand and must not grow while these
  // pointers are in use.
  struct Placed { int x, y; const Cell* c; };
  std::vector<std::vector<Placed>> pages(1);
  std::vector<int> heights;
  int x = pad, y = pad, rowH = 0;
  for (const Cell& c : cells) {
    // The x > pad test lets a cell wider than the page stay alone in its row. The 600 pixel logo
    // needs that: its cell is 2 * 930 + 10 = 1870 wide.
    if (x + c.size.width() > pageW && x > pad) { x = pad; y += rowH + pad; rowH = 0; }
    // Likewise, a cell at the top of a page stays there even if it is too tall, which avoids an
    // empty page before it.
    if (y + c.size.height() > pageH && y > pad) {
      heights.push_back(y);
      pages.emplace_back();
      x = pad; y = pad; rowH = 0;
    }
    pages.back().push_back({x, y, &c});
    x += c.size.width() + pad;
    rowH = std::max(rowH, c.size.height());
  }
  // The loop stores a height only when it starts a new page, so the last page's is added here.
  // This gives heights one entry per page.
  heights.push_back(y + rowH + pad);
  const QFileInfo fi(path);
  for (size_t n = 0; n < pages.size(); ++n) {
    int width = pageW;
    // Widens the page for cells that exceed pageW. The 1870 wide cell would need 10 + 1870 + 10 =
    // 1890.
    for (const Placed& pl : pages[n]) width = std::max(width, pl.x + pl.c->size.width() + pad);
    QImage sheet(width, heights[n], QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xCC, 0xCC, 0xCC));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QFont font;
    font.setPixelSize(12);
    p.setFont(font);
    for (const Placed& pl : pages[n]) {
      const QImage& img = pl.c->img;
      // Recovers the panel width from the cell. Where the minimum of 200 applied, the panels
      // become wider than their contents.
      const int half = (pl.c->size.width() - pad) / 2;
      for (int k = 0; k < 2; ++k) {
        const QRect bg(pl.x + k * (half + pad), pl.y, half, pl.c->size.height());
        p.fillRect(bg, k == 0 ? kWhite : kAmber);
        p.drawImage(QPoint(bg.x() + pad, bg.y() + label + pad), img);
        const QImage small =
            img.scaled(img.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(QPoint(bg.x() + 2 * pad + img.width(), bg.y() + label + pad), small);
      }
      p.setPen(Qt::black);
      // The position is the text's baseline, 13 pixels down in the 16 pixel strip above the
      // images.
      p.drawText(QPoint(pl.x + 4, pl.y + 13), pl.c->name);
    }
    p.end();
    // Pages are written beside the requested path and numbered from 1. Only the last suffix is
    // dropped, so "a.b.png" gives "a.b-1.png".
    const QString out =
        fi.dir().filePath(QStringLiteral("%1-%2.png").arg(fi.completeBaseName()).arg(n + 1));
    sheet.save(out, "PNG");
    std::printf("contact sheet: %s\n", qPrintable(out));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must exist before makeSheet draws text, because Qt's fonts depend on it. It also supplies the
  // argument list.
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: %s <output-dir> [--sheet <file.png>]\n", argv[0]);
    return 2;
  }
  gOutDir = args.at(1);
  // Creates missing parent directories as well, and an existing directory is fine. It has to come
  // before the first picture is saved.
  QDir().mkpath(gOutDir);
  QString sheet;
  const int si = args.indexOf("--sheet");
  // indexOf gives -1 when the option is absent. An option without a path after it is ignored, and
  // no sheet is made.
  if (si > 0 && si + 1 < args.size()) sheet = args.at(si + 1);

  // The order of these calls, and of the pictures within them, decides the order of the printed
  // list and of the contact sheet.
  makeLogos();
  makeHomeIcons();
  makeSmallIcons();
  makePumps();
  makeInfoGlyphs();

  for (const QString& f : gWritten) std::printf("wrote %s\n", qPrintable(f));
  // Has to come last, as it lays out only the files already recorded in gWritten.
  if (!sheet.isEmpty()) makeSheet(sheet);
  return 0;
}
