/*
 * Draws one pump as a cell and turns taps and keys into tapped(). A pump passes through derived
 * stages: faceOf() reduces it to what is shown, computeGeometry() places that from the widget's
 * size and the window's units, and prepareDrawing() makes the pictures, fonts and shortened
 * product name, so that paintEvent() only draws stored results. setPump() stops early when nothing
 * visible differs, while a resize or new units rerun the later stages through relayout(). Name,
 * amount and volume are child widgets rather than painted text, and painted bars fill their rows
 * while a value is missing.
 */
#include "screens/pumps/pump_tile.h"

#include "resources/auto_size_text.h"
#include "resources/custom_widgets.h"
#include "resources/picture_preloader.h"
#include "resources/theme.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Plate and picture, in the window's relative units.
constexpr double kPlateWidthUnits = 15;
constexpr double kPlateHeightUnits = 5;
// The outline shares the plate's top edge; the 1.7 units it reaches further down hold the product
// name.
constexpr double kOutlineHeightUnits = 6.7;
constexpr double kPictureHeightUnits = 8;
constexpr double kPictureAspect = 240.0 / 300.0; // the status pictures' width over height
constexpr double kPlateRadius = 12;
constexpr double kOutlinePen = 2;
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

// Scaled pictures are shared by every tile: a grid of 64 pumps needs a handful of them. Only the
// scaled picture is kept: the full-size one is read as an image, which, unlike a pixmap loaded
// from a file, does not stay in the pixmap cache.
QPixmap scaledPicture(const QString& path, int height) {
    // The height is part of the key because one file can be wanted at several sizes; a resized
    // tile asks for another entry instead of stretching an old one.
    const QString key = path + QLatin1Char('@') + QString::number(height);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(PicturePreloader::imageOf(path).scaledToHeight(
        std::max(1, height), Qt::SmoothTransformation));
    // QPixmapCache may drop entries when it runs out of room. Tiles keep their own implicitly
    // shared pixmaps in drawing_, so a dropped entry costs only another scaling at the next
    // request.
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap rowIcon(const char* name, double size) {
    return scaledPicture(CustomWidgets::picturePath(QString::fromLatin1(name)),
                         static_cast<int>(std::lround(size)));
}

void drawPicture(QPainter& painter, const QRectF& area, const QPixmap& pixmap) {
    // The pixmap is drawn at its own size around the area's centre, not stretched to fit: an area
    // 30.6 high gets a picture 31 pixels high, and scaling it again would blur it.
    const QSizeF size = pixmap.size();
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
    for (const char* icon : {"operator", "money", "volume"})
        paths << CustomWidgets::picturePath(QLatin1String(icon));
    return paths;
}

PumpTile::PumpTile(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pumpTile"));
    // Keeps face_ in step with pump_ from the start, since setPump() compares new data against
    // both.
    face_ = faceOf(pump_);
}

PumpTile::Face PumpTile::faceOf(const Pump& pump) {
    Face face;
    // Without a number the other fields are ignored, so placeholders that differ only in those
    // have equal faces and cause no repaint.
    if (!pump.fp)
        return face;
    face.number = *pump.fp;
    face.hasProduct = pump.hasProduct();
    face.productName = pump.productName.value_or(QString());
    // fromRgba() keeps the alpha channel, which the QColor constructor taking a QRgb would ignore.
    face.colour = QColor::fromRgba(pump.getColor());
    face.picture = pump.getPumpImagePath();
    // Name, amount and volume stay unset rather than empty when unknown: unset is what makes
    // paintPlaceholderBars() draw a bar and showText() hide the text.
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
    // Must cover each pump field that faceOf() depends on, directly or through the pump's own
    // methods. A change in a field left out would reach pump_ but not the screen until one of the
    // listed fields changed too.
    return a.fp == b.fp && a.idProduct == b.idProduct && a.productName == b.productName &&
           a.personName == b.personName && a.amount == b.amount && a.volume == b.volume &&
           a.tstat == b.tstat && a.pstat == b.pstat && a.status == b.status &&
           a.idGasAuthType == b.idGasAuthType;
}

} // namespace

bool PumpTile::setPump(const Pump& pump) {
    const bool unchanged = looksTheSame(pump, pump_);
    // Stored before the early returns so that pump() gives the latest data, including fields the
    // tile does not draw. isPlaceholder() reads it as well, so the steps below already judge by
    // the new pump.
    pump_ = pump;
    if (unchanged)
        return false;
    Face face = faceOf(pump);
    // A second, finer test: fields can differ and still lead to the same look, such as a new
    // status with the same colour and picture.
    if (face == face_)
        return false;
    // The face reaches computeGeometry() only through hasProduct, so a new name or amount needs
    // fresh drawing data but no new layout.
    const bool reshaped =
        face.hasProduct != face_.hasProduct || face.number.isEmpty() != face_.number.isEmpty();
    face_ = std::move(face);
    setCursor(isPlaceholder() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Focus comes by keyboard only: a tap does not take it, so no focus tint stays behind on the
    // tapped tile.
    setFocusPolicy(isPlaceholder() ? Qt::NoFocus : Qt::TabFocus);
    setAccessibleName(isPlaceholder() ? QString() : QStringLiteral("Bomba ") + face_.number);
    QStringList details{face_.productName, face_.name.value_or(QString()),
                        face_.amount.value_or(QString()), face_.volume.value_or(QString())};
    // Drops the missing parts before joining, so a pump with just an amount and a volume reads as
    // those two with a single comma between them.
    details.removeAll(QString());
    setAccessibleDescription(details.join(QStringLiteral(", ")));
    if (reshaped)
        relayout();
    else
        prepareDrawing();
    // Comes after the layout because a text widget made here takes its place from geometry_.
    applyTexts();
    update();
    return true;
}

void PumpTile::setUnits(double widthUnit, double heightUnit) {
    if (widthUnit == widthUnit_ && heightUnit == heightUnit_)
        return;
    widthUnit_ = widthUnit;
    heightUnit_ = heightUnit;
    relayout();
    update();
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

bool PumpTile::isNameScrolling() const {
    return name_ && name_->isScrolling();
}

PumpTile::Geometry PumpTile::computeGeometry() const {
    Geometry g;
    const double w = width();
    const double h = height();
    // A tile 280 wide gets 14 pixels of padding; below 160 wide the minimum of 8 takes over.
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
    // The picture, at 8 units, is taller than the outline (6.7) and the plate (5), so it sets the
    // height of the top part. With a height unit of 8 that is 64, and two rows of 22 and two gaps
    // of 8 bring the need to 124.
    const double neededHeight = topHeight + 2 * rowHeight + 2 * kGap;
    const double neededWidth = plateWidth + kGap + pictureHeight * kPictureAspect;
    // One factor serves both directions, and the tighter one decides: needing 200 where 150 is
    // free gives 0.75, which keeps the picture's proportions.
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
    // Rows shrink more slowly than the rest so their text stays readable. A 26 pixel row at scale
    // 0.8 stops at 22 instead of 20.8; below a scale of two thirds the floor sinks too, so at 0.5
    // it is 16.5 rather than 13.
    rowHeight = std::max(kRowMinHeight * std::min(1.0, scale * 1.5), rowHeight * scale);

    const double top = padding;
    g.plate = QRectF(padding, top, plateWidth, plateHeight);
    g.outline = QRectF(padding, top, plateWidth, outlineHeight);
    g.productStrip = QRectF(padding, top + plateHeight, plateWidth, outlineHeight - plateHeight);
    const double pictureWidth = pictureHeight * kPictureAspect;
    g.picture = QRectF(w - padding - pictureWidth, top, pictureWidth, pictureHeight);

    const double firstRowHeight =
        std::max(face_.hasProduct ? outlineHeight : plateHeight, pictureHeight);
    // Height left over goes in equal thirds above the name, between the rows and below the values.
    // An inner height of 205 with a top part of 64 and rows of 22 leaves 97, or 32.3 each. As rows
    // shrink less than the scale, nothing may be left; the gaps are then zero, not negative.
    const double free = std::max(0.0, innerHeight - firstRowHeight - 2 * rowHeight);
    const double gap = free / 3;
    const double nameTop = top + firstRowHeight + gap;
    const double valuesTop = nameTop + rowHeight + gap;
    const double icon = rowHeight * kIconShare;

    g.operatorIcon = QRectF(padding, nameTop + (rowHeight - icon) / 2, icon, icon);
    g.nameRow =
        QRectF(padding + icon + kGap, nameTop, std::max(0.0, innerWidth - icon - kGap), rowHeight);

    // Amount and volume share the last row in equal halves: an inner width of 252 gives (252 - 8)
    // / 2 = 122 each. The icon and half a gap come off that, and the text width is held at zero
    // when a tile is too narrow for them.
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
    geometry_ = computeGeometry();
    for (const auto& [text, row] :
         {std::pair{name_, geometry_.nameRow}, std::pair{amount_, geometry_.amountRow},
          std::pair{volume_, geometry_.volumeRow}}) {
        // A row whose widget does not exist yet is skipped, as showText() places it on creation.
        // toAlignedRect() rounds outwards, so the widget is never smaller than its row.
        if (text)
            text->setGeometry(row.toAlignedRect());
    }
    prepareDrawing();
}

// Has to run after each change to face_ or geometry_, since paintEvent() uses drawing_ without
// checking whether it is current.
void PumpTile::prepareDrawing() {
    // A tile not yet placed has nothing worth preparing: its first size prepares it.
    if (isPlaceholder() || width() <= 0 || height() <= 0)
        return;
    // Inside this method, height() means this rounding of an area from here on, no longer the
    // widget's own height.
    const auto height = [](const QRectF& area) {
        return static_cast<int>(std::lround(area.height()));
    };
    drawing_.status = scaledPicture(face_.picture, height(geometry_.picture));
    drawing_.operatorIcon = rowIcon("operator", geometry_.operatorIcon.height());
    drawing_.moneyIcon = rowIcon("money", geometry_.moneyIcon.height());
    drawing_.volumeIcon = rowIcon("volume", geometry_.volumeIcon.height());

    drawing_.numberFont = font();
    drawing_.numberFont.setWeight(QFont::Bold);
    // Qt accepts only pixel sizes above zero, hence the minimum for a plate shrunk to almost
    // nothing. A plate 40 high gives 24.8, cut to 24.
    drawing_.numberFont.setPixelSize(
        std::max(1, static_cast<int>(geometry_.plate.height() * kNumberShare)));
    drawing_.productFont = font();
    drawing_.productFont.setWeight(QFont::Bold);
    drawing_.productFont.setPixelSize(std::clamp(
        static_cast<int>(geometry_.productStrip.height() * kProductShare), 1, kProductMaxPixels));
    // Measured with the font it will be painted in, so the font is set up first. The width gives
    // up one kGap because paintPlate() insets the strip by half a gap on each side.
    drawing_.productText =
        QFontMetricsF(drawing_.productFont)
            .elidedText(face_.productName, Qt::ElideRight, geometry_.productStrip.width() - kGap);
}

void PumpTile::applyTexts() {
    showText(name_, face_.name, geometry_.nameRow, TextKind::Name);
    showText(amount_, face_.amount, geometry_.amountRow, TextKind::Amount);
    showText(volume_, face_.volume, geometry_.volumeRow, TextKind::Volume);
}

// The pointer comes by reference so that a widget made here lands in name_, amount_ or volume_.
// Once made it is kept, and only hidden when the value goes away.
void PumpTile::showText(AutoSizeText*& text, const std::optional<QString>& value, const QRectF& row,
                        TextKind kind) {
    if (!text) {
        // Most pumps are idle most of the time and show bars, not texts: a row gets its text
        // widget the first time it has something to show.
        if (!value)
            return;
        text = makeText(kind);
        text->setGeometry(row.toAlignedRect());
    }
    text->setText(value.value_or(QString()));
    text->setVisible(value.has_value());
}

AutoSizeText* PumpTile::makeText(TextKind kind) {
    AutoSizeText* text = nullptr;
    switch (kind) {
    // Names get just one pixel of leeway, 16 down to 15, before they scroll; amounts and volumes
    // may go down to 13 and then end in an ellipsis.
    case TextKind::Name:
        text =
            new AutoSizeText(kNameMaxPixels, kNameMinPixels, AutoSizeText::Overflow::Marquee, this);
        text->setObjectName(QStringLiteral("pumpAttendant"));
        break;
    case TextKind::Amount:
    case TextKind::Volume:
        text = new AutoSizeText(kAmountMaxPixels, kAmountMinPixels,
                                AutoSizeText::Overflow::Ellipsis, this);
        text->setObjectName(kind == TextKind::Amount ? QStringLiteral("pumpAmount")
                                                     : QStringLiteral("pumpVolume"));
        break;
    }
    return text;
}

void PumpTile::paintEvent(QPaintEvent*) {
    // Also keeps drawing_ from being used for a placeholder, for which prepareDrawing() leaves it
    // untouched.
    if (isPlaceholder())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The tint goes down first so that everything else lies on top of it, and a press takes
    // precedence over the focus.
    if (pressed_)
        painter.fillRect(rect(), Theme::inkPressed);
    else if (hasFocus())
        painter.fillRect(rect(), Theme::inkHover);
    paintPlate(painter);
    drawPicture(painter, geometry_.picture, drawing_.status);
    paintRowIcons(painter);
    paintPlaceholderBars(painter);
}

void PumpTile::paintPlate(QPainter& painter) const {
    // Half the plate's height is the most the corners can take: a plate 40 high keeps 12, one 20
    // high gets 10. The outline uses the same radius so that its upper corners follow the plate's.
    const double radius = std::min(kPlateRadius, geometry_.plate.height() / 2);
    if (face_.hasProduct) {
        // A pen is centred on its path, so moving the path in by half the pen's width keeps the
        // whole stroke within the outline's area.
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
    // The filled plate comes after the outline and covers the upper part of it, leaving the frame
    // visible around the product strip below.
    painter.setPen(Qt::NoPen);
    painter.setBrush(face_.colour);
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
        // A row 22 high gets a bar 9.9 high, and rounding by half of that gives it semicircular
        // ends.
        const double height = row.height() * kBarShare;
        const QRectF shape(row.left(), row.center().y() - height / 2, row.width(), height);
        painter.drawRoundedRect(shape, height / 2, height / 2);
    };
    // Bars depend on the value being unset, the very condition under which showText() hides the
    // text, so a row does not show both.
    if (!face_.name)
        bar(geometry_.nameRow);
    if (!face_.amount)
        bar(geometry_.amountRow);
    if (!face_.volume)
        bar(geometry_.volumeRow);
}

void PumpTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No update() is needed here, as Qt repaints a resized widget by itself.
    relayout();
}

void PumpTile::mousePressEvent(QMouseEvent* event) {
    // The base class ignores the press, which lets Qt offer it to the parent widget.
    if (isPlaceholder() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The event stays accepted, so Qt sends the matching release to this tile even when the
    // pointer has left it; mouseReleaseEvent() needs that to clear the flag.
    pressed_ = true;
    update();
}

void PumpTile::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the test below, so letting go outside the tile removes the tint without a
    // tap. The placeholder test is repeated because setPump() may have taken the number away
    // between press and release.
    pressed_ = false;
    update();
    if (!isPlaceholder() && rect().contains(event->position().toPoint()))
        emit tapped();
}

void PumpTile::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (!isPlaceholder() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        emit tapped();
        return;
    }
    // Other keys go to the base class, which ignores them so that they travel on to the parent.
    QWidget::keyPressEvent(event);
}
