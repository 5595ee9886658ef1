#pragma once

#include "model/pump.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QStringList>
#include <optional>

class QPainter;

// One cell of the pump monitor: the number plate in the pump's colour (with the product's
// outline and name when a product is known), the status picture, the attendant, and the amount
// and volume, each with a grey bar while unknown. A tile without a pump number is an empty,
// untappable placeholder.
//
// A tile is not a widget: the grid places it, paints it and passes it its taps, so a station of
// hundreds of pumps costs hundreds of small values, not hundreds of widgets.
class PumpTile {
public:
    PumpTile();

    // Shows the pump. Returns whether anything the tile draws changed; an unchanged pump costs
    // no repaint.
    bool setPump(const Pump& pump);
    const Pump& pump() const { return pump_; }
    bool isPlaceholder() const { return !pump_.fp.has_value(); }

    // Where the tile lies in the grid, the window's relative units, in pixels, that size the plate
    // and the picture, and the font its texts derive from.
    void place(const QRect& area, double widthUnit, double heightUnit, const QFont& font);
    QRect rect() const { return area_; }
    // Whether the grid draws the tile (a window too narrow draws every cell empty).
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // Every picture a tile may draw: each status picture of a pump and the row icons.
    static QStringList pictures();

    // The texts shown, for tests and accessibility.
    QString nameText() const;
    QString amountText() const;
    QString volumeText() const;
    QString accessibleName() const;
    QString accessibleDescription() const;

    // The attendant's name scrolls sideways when it does not fit even at its smallest size; the
    // grid drives every scrolling name from one timer.
    bool nameOverflows() const;
    void setNameScrolling(bool scrolling);
    bool isNameScrolling() const { return nameScrolling_; }
    // One step of the scrolling name; returns whether it moved.
    bool advanceName();
    // Where the name is drawn, in the grid's coordinates.
    QRect nameArea() const;

    // Paints the tile where it lies; the painter is the grid's.
    void paint(QPainter& painter, bool pressed, bool focused) const;

private:
    // What the tile draws, derived from the pump once per change.
    struct Face {
        QString number;
        bool hasProduct = false;
        QString productName;
        QColor colour;
        QString picture;
        std::optional<QString> name;
        std::optional<QString> amount;
        std::optional<QString> volume;
        bool operator==(const Face&) const = default;
    };
    // Where everything goes in the current size, in the tile's own coordinates.
    struct Geometry {
        QRectF plate;
        QRectF outline;
        QRectF productStrip;
        QRectF picture;
        QRectF operatorIcon;
        QRectF nameRow;
        QRectF moneyIcon;
        QRectF amountRow;
        QRectF volumeIcon;
        QRectF volumeRow;
    };

    // What paint() draws, made once per change of pump or size: a scrolling name repaints the
    // tile many times a second.
    struct Drawing {
        QPixmap status;
        QPixmap operatorIcon;
        QPixmap moneyIcon;
        QPixmap volumeIcon;
        QFont numberFont;
        QFont productFont;
        QString productText;
    };

    // One line of text at the largest size between a maximum and a minimum that fits its row;
    // what does not fit even at the minimum is cut with an ellipsis or scrolls as a marquee.
    struct Line {
        enum class Overflow { Ellipsis, Marquee };
        int maxSize = 0;
        int minSize = 0;
        Overflow overflow = Overflow::Ellipsis;
        QString text;
        QString elided; // what the ellipsis mode draws at the current width
        QRect area;     // in the tile's coordinates
        int fittedSize = 0;
        bool overflows = false;
        double textWidth = 0;
        double offset = 0;
        int pauseTicks = 0;
    };

    static Face faceOf(const Pump& pump);
    void prepareDrawing();
    Geometry computeGeometry() const;
    void relayout();
    void applyTexts();
    void setLineText(Line& line, const std::optional<QString>& value);
    void fit(Line& line) const;
    QFont lineFont(int pixelSize) const;
    void paintLine(QPainter& painter, const Line& line) const;
    void paintPlate(QPainter& painter) const;
    void paintRowIcons(QPainter& painter) const;
    void paintPlaceholderBars(QPainter& painter) const;

    Pump pump_;
    Face face_;
    Geometry geometry_;
    Drawing drawing_;
    QRect area_;
    QFont font_;
    double widthUnit_ = 0;
    double heightUnit_ = 0;
    bool visible_ = true;
    bool nameScrolling_ = false;
    Line name_;
    Line amount_;
    Line volume_;
};
