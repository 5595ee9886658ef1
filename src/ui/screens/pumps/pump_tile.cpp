/*
 * Turns a pump into the face shown on a tile, fits it into the tile's rectangle and paints it.
 * setPump() and place() do the costly work, namely formatting, geometry, picture scaling and text
 * fitting, and keep the results, so that paint() mostly just draws. Geometry and text rows are
 * relative to the tile's own corner; only area_ and nameArea() are in the grid's coordinates. The
 * name may scroll, and it depends on the owner calling advanceName() on every timer tick.
 */
#include "screens/pumps/pump_tile.h"

#include "resources/custom_widgets.h"
#include "resources/picture_preloader.h"
#include "resources/theme.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Plate and picture, in the window's relative units.
constexpr double kPlateWidthUnits = 15;
constexpr double kPlateHeightUnits = 5;
constexpr double kOutlineHeightUnits = 6.7;
constexpr double kPictureHeightUnits = 8;
// Scaling goes by height, and this ratio reserves the matching width: a picture 80 high takes 64
// across.
constexpr double kPictureAspect = 240.0 / 300.0; // the status pictures' width over height
constexpr double kPlateRadius = 12;
constexpr double kOutlinePen = 2;
// A plate 50 pixels high gives digits of 31 pixels.
constexpr double kNumberShare = 0.62;  // digit height over plate height
constexpr double kProductShare = 0.75; // product name height over its strip
constexpr int kProductMaxPixels = 16;

// The text rows.
constexpr double kRowHeightUnits = 2.6;
constexpr double kRowMinHeight = 22;
constexpr double kRowMaxHeight = 36;
constexpr double kIconShare = 0.85;    // row icon over row height
constexpr double kBarShare = 0.45;     // placeholder bar over row height
constexpr double kPaddingShare = 0.05; // tile padding over tile width
constexpr double kMinPadding = 8;
constexpr double kGap = 8;
constexpr int kNameMaxPixels = 16;
constexpr int kNameMinPixels = 15;
constexpr int kAmountMaxPixels = 16;
constexpr int kAmountMinPixels = 13;
// The scrolling name, as the grid's marquee timer steps it.
constexpr double kMarqueePixelsPerTick = 1.3; // about 40 px per second
// Counted in ticks of the grid's timer: 45 x 33 ms is 1485 ms.
constexpr int kMarqueePauseTicks = 45;        // rest at the start of every lap, ~1.5 s
constexpr int kMarqueeGap = 40;               // blank between the end of a lap and the next

// Scaled pictures are shared by every tile: a grid of 64 pumps needs a handful of them. Only the
// scaled picture is kept: the full-size one is read as an image, which, unlike a pixmap loaded
// from a file, does not stay in the pixmap cache.
QPixmap scaledPicture(const QString& path, int height) {
    // The height is part of the key because tiles of different sizes need different pixmaps of the
    // same picture.
    const QString key = path + QLatin1Char('@') + QString::number(height);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // scaledToHeight() returns a null image for a height of 0, so at least 1 is asked for. The
    // cache may drop entries at any time; they are then simply scaled again.
    pixmap = QPixmap::fromImage(PicturePreloader::imageOf(path).scaledToHeight(
        std::max(1, height), Qt::SmoothTransformation));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap rowIcon(const char* name, double size) {
    return scaledPicture(CustomWidgets::picturePath(QString::fromLatin1(name)),
                         static_cast<int>(std::lround(size)));
}

void drawPicture(QPainter& painter, const QRectF& area, const QPixmap& pixmap) {
    const QSizeF size = pixmap.size();
    // The pixmap is drawn at its own size around the area's centre, since scaledPicture() has
    // already brought it to the right height.
    const QPointF corner(area.center().x() - size.width() / 2,
                         area.center().y() - size.height() / 2);
    painter.drawPixmap(corner, pixmap);
}

} // namespace

QStringList PumpTile::pictures() {
    QStringList paths;
    // The status pictures Pump::getPumpImagePath() chooses from, then the rows' icons.
    for (const char* state :
         {"idle", "pumping", "ready", "ammount", "volume", "full", "saving", "blocked", "offline"})
        paths << CustomWidgets::picturePath(QStringLiteral("pump_") + QLatin1String(state));
    // These are the names prepareDrawing() passes to rowIcon(). An icon added there belongs in
    // this list as well.
    for (const char* icon : {"operator", "money", "volume"})
        paths << CustomWidgets::picturePath(QLatin1String(icon));
    return paths;
}

PumpTile::PumpTile() {
    // Starts face_ off in step with the default pump_, so the comparisons in setPump() hold from
    // the first call.
    face_ = faceOf(pump_);
    name_.maxSize = kNameMaxPixels;
    name_.minSize = kNameMinPixels;
    name_.overflow = Line::Overflow::Marquee;
    for (Line* line : {&amount_, &volume_}) {
        line->maxSize = kAmountMaxPixels;
        line->minSize = kAmountMinPixels;
    }
    for (Line* line : {&name_, &amount_, &volume_})
        line->fittedSize = line->maxSize;
}

PumpTile::Face PumpTile::faceOf(const Pump& pump) {
    Face face;
    // A pump without fp yields a default face, whatever else it carries.
    if (!pump.fp)
        return face;
    face.number = *pump.fp;
    face.hasProduct = pump.hasProduct();
    face.productName = pump.productName.value_or(QString());
    face.colour = QColor::fromRgba(pump.getColor());
    face.picture = pump.getPumpImagePath();
    // A value that is absent stays unset rather than becoming an empty string, because
    // paintPlaceholderBars() draws its bar only for an unset one.
    if (pump.hasPersonName())
        face.name = pump.personName;
    if (pump.hasAmount())
        face.amount = pump.getFormattedAmount();
    if (pump.hasVolume())
        face.volume = pump.getFormattedVolume();
    return face;
}

namespace {

// Whether two pumps look the same on a tile: compares the fields the tile is drawn from, so an
// unchanged pump of a live frame costs no formatting.
bool looksTheSame(const Pump& a, const Pump& b) {
    // A field that begins to influence faceOf() has to be added here. Otherwise a change in that
    // field alone makes setPump() return false and never reaches the screen.
    return a.fp == b.fp && a.idProduct == b.idProduct && a.productName == b.productName &&
           a.personName == b.personName && a.amount == b.amount && a.volume == b.volume &&
           a.tstat == b.tstat && a.pstat == b.pstat && a.status == b.status &&
           a.idGasAuthType == b.idGasAuthType;
}

} // namespace

// Compares twice: first the raw fields, which costs no formatting, then the finished faces, since
// different values can still read the same. True means that the tile looks different and needs a
// repaint.
bool PumpTile::setPump(const Pump& pump) {
    const bool unchanged = looksTheSame(pump, pump_);
    pump_ = pump;
    if (unchanged)
        return false;
    Face face = faceOf(pump);
    if (face == face_)
        return false;
    // hasProduct is an input of the geometry, and a tile gaining or losing its number needs a full
    // layout too. Other changes keep the rectangles and only renew pictures, fonts and the product
    // name.
    const bool reshaped =
        face.hasProduct != face_.hasProduct || face.number.isEmpty() != face_.number.isEmpty();
    face_ = std::move(face);
    if (reshaped)
        relayout();
    else
        prepareDrawing();
    // Comes after the layout, because fitting a text needs the current width of its row.
    applyTexts();
    return true;
}

void PumpTile::place(const QRect& area, double widthUnit, double heightUnit, const QFont& font) {
    // A tile that only moves keeps its layout, as everything inside is measured from its own
    // corner.
    const bool resized = area.size() != area_.size() || widthUnit != widthUnit_ ||
                         heightUnit != heightUnit_ || font != font_;
    area_ = area;
    widthUnit_ = widthUnit;
    heightUnit_ = heightUnit;
    font_ = font;
    if (resized)
        relayout();
}

QString PumpTile::nameText() const {
    return face_.name.value_or(QString());
}

QString PumpTile::amountText() const {
    return face_.amount.value_or(QString());
}

QString PumpTile::volumeText() const {
    return face_.volume.value_or(QString());
}

QString PumpTile::accessibleName() const {
    return isPlaceholder() ? QString() : QStringLiteral("Bomba ") + face_.number;
}

QString PumpTile::accessibleDescription() const {
    // Empty parts are taken out before joining, so a pump with only a product and a volume reads
    // as two items with a single comma between them.
    QStringList details{face_.productName, face_.name.value_or(QString()),
                        face_.amount.value_or(QString()), face_.volume.value_or(QString())};
    details.removeAll(QString());
    return details.join(QStringLiteral(", "));
}

bool PumpTile::nameOverflows() const {
    // name_ keeps its last text and measurements after the name is gone, so overflows alone could
    // report a name that is no longer shown.
    return face_.name.has_value() && name_.overflows;
}

void PumpTile::setNameScrolling(bool scrolling) {
    if (scrolling == nameScrolling_)
        return;
    nameScrolling_ = scrolling;
    if (!scrolling)
        name_.offset = 0;
}

// Moves the name one step and tells whether its row needs repainting. During the pause only the
// counter runs down and nothing is redrawn.
bool PumpTile::advanceName() {
    if (!nameScrolling_)
        return false;
    if (name_.pauseTicks > 0) {
        --name_.pauseTicks;
        return false;
    }
    name_.offset += kMarqueePixelsPerTick;
    // A lap is the text plus the blank: a 200 pixel name needs 240 pixels, which is 185 ticks of
    // 1.3 or about 6 seconds. The second copy has by then reached the start position, so going
    // back to 0 does not show.
    if (name_.offset >= name_.textWidth + kMarqueeGap) {
        name_.offset = 0;
        name_.pauseTicks = kMarqueePauseTicks;
    }
    return true;
}

QRect PumpTile::nameArea() const {
    return name_.area.translated(area_.topLeft());
}

// Works out the tile's rectangles from its size, the window units and whether there is a product.
// Plate and picture share the top row; the name row and the row with amount and volume follow
// below.
PumpTile::Geometry PumpTile::computeGeometry() const {
    Geometry g;
    const double w = area_.width();
    const double h = area_.height();
    // Five percent of the width, but no less than 8 pixels: a tile 240 wide gets 12, one 100 wide
    // gets 8.
    const double padding = std::max(kMinPadding, w * kPaddingShare);
    const double innerWidth = std::max(0.0, w - 2 * padding);
    const double innerHeight = std::max(0.0, h - 2 * padding);

    double plateWidth = kPlateWidthUnits * widthUnit_;
    double plateHeight = kPlateHeightUnits * heightUnit_;
    double outlineHeight = kOutlineHeightUnits * heightUnit_;
    double pictureHeight = kPictureHeightUnits * heightUnit_;
    double rowHeight = std::clamp(kRowHeightUnits * heightUnit_, kRowMinHeight, kRowMaxHeight);

    // A cell smaller than its content shrinks the plate and the picture rather than clip them.
    const double topHeight =
        std::max(face_.hasProduct ? outlineHeight : plateHeight, pictureHeight);
    // Example with both units at 10, which makes the plate 150 x 50, the picture 64 x 80 and a row
    // 26 high: 80 + 52 + 16 = 148 high and 150 + 8 + 64 = 222 wide. A 240 x 200 tile has 216 x 176
    // inside, so the height fits and the width sets the scale to 216 / 222 = 0.97.
    const double neededHeight = topHeight + 2 * rowHeight + 2 * kGap;
    const double neededWidth = plateWidth + kGap + pictureHeight * kPictureAspect;
    double scale = 1;
    if (neededHeight > innerHeight && neededHeight > 0)
        scale = std::min(scale, innerHeight / neededHeight);
    if (neededWidth > innerWidth && neededWidth > 0)
        scale = std::min(scale, innerWidth / neededWidth);
    scale = std::max(scale, 0.0);
    plateWidth *= scale;
    plateHeight *= scale;
    outlineHeight *= scale;
    pictureHeight *= scale;
    // Rows shrink more slowly than the plate, to keep text readable. At scale 0.5 a 26 pixel row
    // would become 13, but 22 x 0.75 = 16.5 wins. Above a scale of two thirds the lower limit is
    // the full 22.
    rowHeight = std::max(kRowMinHeight * std::min(1.0, scale * 1.5), rowHeight * scale);

    const double top = padding;
    g.plate = QRectF(padding, top, plateWidth, plateHeight);
    g.outline = QRectF(padding, top, plateWidth, outlineHeight);
    g.productStrip = QRectF(padding, top + plateHeight, plateWidth, outlineHeight - plateHeight);
    const double pictureWidth = pictureHeight * kPictureAspect;
    g.picture = QRectF(w - padding - pictureWidth, top, pictureWidth, pictureHeight);

    const double firstRowHeight =
        std::max(face_.hasProduct ? outlineHeight : plateHeight, pictureHeight);
    const double free = std::max(0.0, innerHeight - firstRowHeight - 2 * rowHeight);
    // The height left over is shared equally between three places: above the name, between the two
    // rows and below the last. With 176 inside, a top row of 80 and two rows of 26, 44 remain and
    // each gap is 14.7.
    const double gap = free / 3;
    const double nameTop = top + firstRowHeight + gap;
    const double valuesTop = nameTop + rowHeight + gap;
    const double icon = rowHeight * kIconShare;

    g.operatorIcon = QRectF(padding, nameTop + (rowHeight - icon) / 2, icon, icon);
    g.nameRow =
        QRectF(padding + icon + kGap, nameTop, std::max(0.0, innerWidth - icon - kGap), rowHeight);

    // Amount and volume get half of the inner width each, with kGap between them. Of 216 pixels
    // each half has 104; with a padding of 12 the right one starts at 124.
    const double half = (innerWidth - kGap) / 2;
    g.moneyIcon = QRectF(padding, valuesTop + (rowHeight - icon) / 2, icon, icon);
    g.amountRow = QRectF(padding + icon + kGap / 2, valuesTop,
                         std::max(0.0, half - icon - kGap / 2), rowHeight);
    const double right = padding + half + kGap;
    g.volumeIcon = QRectF(right, valuesTop + (rowHeight - icon) / 2, icon, icon);
    g.volumeRow = QRectF(right + icon + kGap / 2, valuesTop, std::max(0.0, half - icon - kGap / 2),
                         rowHeight);
    return g;
}

void PumpTile::relayout() {
    // Must run before the loop and before prepareDrawing(), as both read geometry_.
    geometry_ = computeGeometry();
    for (const auto& [line, row] :
         {std::pair{&name_, geometry_.nameRow}, std::pair{&amount_, geometry_.amountRow},
          std::pair{&volume_, geometry_.volumeRow}}) {
        const QRect area = row.toAlignedRect();
        if (area == line->area)
            continue;
        // fit() takes only the width from the area, so a row that merely moves or changes height
        // keeps its fitted size. An empty row is measured when setLineText() gives it a text.
        const bool refit = area.width() != line->area.width();
        line->area = area;
        if (refit && !line->text.isEmpty())
            fit(*line);
    }
    prepareDrawing();
}

// Collects pictures, fonts and the shortened product name for paint(). It reads face_ and
// geometry_, so it has to run again after either changes.
void PumpTile::prepareDrawing() {
    // A tile not yet placed has nothing worth preparing: its first size prepares it.
    if (isPlaceholder() || area_.width() <= 0 || area_.height() <= 0)
        return;
    const auto height = [](const QRectF& area) {
        return static_cast<int>(std::lround(area.height()));
    };
    drawing_.status = scaledPicture(face_.picture, height(geometry_.picture));
    drawing_.operatorIcon = rowIcon("operator", geometry_.operatorIcon.height());
    drawing_.moneyIcon = rowIcon("money", geometry_.moneyIcon.height());
    drawing_.volumeIcon = rowIcon("volume", geometry_.volumeIcon.height());

    drawing_.numberFont = font_;
    drawing_.numberFont.setWeight(QFont::Bold);
    // QFont accepts only pixel sizes above 0, and a tile squeezed very small could round down to
    // 0; hence the lower limit of 1 here and for the product font.
    drawing_.numberFont.setPixelSize(
        std::max(1, static_cast<int>(geometry_.plate.height() * kNumberShare)));
    drawing_.productFont = font_;
    drawing_.productFont.setWeight(QFont::Bold);
    drawing_.productFont.setPixelSize(std::clamp(
        static_cast<int>(geometry_.productStrip.height() * kProductShare), 1, kProductMaxPixels));
    drawing_.productText =
        QFontMetricsF(drawing_.productFont)
            .elidedText(face_.productName, Qt::ElideRight, geometry_.productStrip.width() - kGap);
}

void PumpTile::applyTexts() {
    setLineText(name_, face_.name);
    setLineText(amount_, face_.amount);
    setLineText(volume_, face_.volume);
}

void PumpTile::setLineText(Line& line, const std::optional<QString>& value) {
    // A row without a value keeps its last text undrawn, as a hidden label would.
    if (!value || *value == line.text)
        return;
    // Reached only by a text that differs, so an update repeating the same name neither measures
    // it again nor throws a running lap back. A new name starts at the left and rests first.
    line.text = *value;
    line.offset = 0;
    line.pauseTicks = kMarqueePauseTicks;
    fit(line);
}

// Used for measuring in fit() and for drawing in paintLine(). The two must share a font, or the
// widths found would not match what is drawn.
QFont PumpTile::lineFont(int pixelSize) const {
    QFont font = font_;
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    return font;
}

// Tries sizes from the largest down and takes the first at which the text fits the row. If a name
// is 104 wide at 16 pixels and 98 at 15, a row of 100 gets 15. When even the smallest is too wide,
// that size stays and the line counts as overflowing.
void PumpTile::fit(Line& line) const {
    const double room = line.area.width();
    line.fittedSize = line.minSize;
    for (int size = line.maxSize; size >= line.minSize; --size) {
        line.textWidth = QFontMetricsF(lineFont(size)).horizontalAdvance(line.text);
        if (line.textWidth <= room) {
            line.fittedSize = size;
            break;
        }
    }
    const QFontMetricsF metrics(lineFont(line.fittedSize));
    // Measured at the size finally chosen, since this width also sets the length of a marquee lap.
    line.textWidth = metrics.horizontalAdvance(line.text);
    line.overflows = line.textWidth > room;
    line.elided = line.overflows && line.overflow == Line::Overflow::Ellipsis
                      ? metrics.elidedText(line.text, Qt::ElideRight, room)
                      : line.text;
}

// Draws from back to front: the highlight, the plate, the pictures, the bars for absent values and
// then the texts. A placeholder or hidden tile draws nothing, not even a highlight.
void PumpTile::paint(QPainter& painter, bool pressed, bool focused) const {
    if (isPlaceholder() || !visible_)
        return;
    painter.save();
    // Moves the origin to the tile's corner, which the geometry and the rows are measured from.
    // save() and restore() keep this, the clip and the hints away from the next tile.
    painter.translate(area_.topLeft());
    const QRect own(QPoint(0, 0), area_.size());
    painter.setClipRect(own, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A tile both pressed and focused shows the pressed colour.
    if (pressed)
        painter.fillRect(own, Theme::inkPressed);
    else if (focused)
        painter.fillRect(own, Theme::inkHover);
    paintPlate(painter);
    drawPicture(painter, geometry_.picture, drawing_.status);
    paintRowIcons(painter);
    paintPlaceholderBars(painter);
    // The texts are drawn as plain labels draw them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (face_.name)
        paintLine(painter, name_);
    if (face_.amount)
        paintLine(painter, amount_);
    if (face_.volume)
        paintLine(painter, volume_);
    painter.restore();
}

void PumpTile::paintLine(QPainter& painter, const Line& line) const {
    if (line.text.isEmpty() || line.area.isEmpty())
        return;
    painter.save();
    // A row keeps to its own box, descenders and marquee alike.
    painter.setClipRect(line.area, Qt::IntersectClip);
    painter.setFont(lineFont(line.fittedSize));
    painter.setPen(Theme::text);
    const QRectF area = line.area;
    const Qt::Alignment vertical = Qt::AlignVCenter;
    if (!line.overflows) {
        painter.drawText(area, Qt::AlignLeft | vertical, line.text);
    } else if (line.overflow == Line::Overflow::Ellipsis) {
        painter.drawText(area, Qt::AlignLeft | vertical, line.elided);
    } else {
        // Two copies, so the start of the next lap follows the end of this one.
        const double lap = line.textWidth + kMarqueeGap;
        for (const double x : {-line.offset, lap - line.offset}) {
            const QRectF row(area.left() + x, area.top(), line.textWidth + 1, area.height());
            painter.drawText(row, Qt::AlignLeft | vertical | Qt::TextDontClip, line.text);
        }
    }
    painter.restore();
}

void PumpTile::paintPlate(QPainter& painter) const {
    // Never more than half the plate's height, so a plate shrunk to 16 pixels has a radius of 8
    // instead of 12.
    const double radius = std::min(kPlateRadius, geometry_.plate.height() / 2);
    if (face_.hasProduct) {
        // A pen draws half its width on either side of the path. Moving the path in by 1 pixel
        // keeps the 2 pixel outline inside its rectangle.
        const double inset = kOutlinePen / 2;
        painter.setPen(QPen(face_.colour, kOutlinePen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(geometry_.outline.adjusted(inset, inset, -inset, -inset), radius,
                                radius);
        painter.setFont(drawing_.productFont);
        painter.setPen(face_.colour);
        painter.drawText(geometry_.productStrip.adjusted(kGap / 2, 0, -kGap / 2, 0),
                         Qt::AlignCenter, drawing_.productText);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(face_.colour);
    // Painted after the outline, which begins at the same corner and is taller, so the filled
    // plate covers its upper part and the product strip shows below.
    painter.drawRoundedRect(geometry_.plate, radius, radius);

    painter.setFont(drawing_.numberFont);
    painter.setPen(Theme::white);
    painter.drawText(geometry_.plate, Qt::AlignCenter, face_.number);
}

void PumpTile::paintRowIcons(QPainter& painter) const {
    drawPicture(painter, geometry_.operatorIcon, drawing_.operatorIcon);
    drawPicture(painter, geometry_.moneyIcon, drawing_.moneyIcon);
    drawPicture(painter, geometry_.volumeIcon, drawing_.volumeIcon);
}

void PumpTile::paintPlaceholderBars(QPainter& painter) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::placeholderBar);
    const auto bar = [&painter](const QRectF& row) {
        // A row 26 high gets a bar of 11.7, centred, and half of that as radius makes its ends
        // round.
        const double height = row.height() * kBarShare;
        const QRectF shape(row.left(), row.center().y() - height / 2, row.width(), height);
        painter.drawRoundedRect(shape, height / 2, height / 2);
    };
    // Bars stand in for unset values. One that is set but empty gets no bar, and paintLine() draws
    // no text for it either, so its row stays blank beside the icon.
    if (!face_.name)
        bar(geometry_.nameRow);
    if (!face_.amount)
        bar(geometry_.amountRow);
    if (!face_.volume)
        bar(geometry_.volumeRow);
}
