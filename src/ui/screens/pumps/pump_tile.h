#pragma once

#include "model/pump.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <optional>

class AutoSizeText;

// One cell of the pump monitor: the number plate in the pump's colour (with the product's
// outline and name when a product is known), the status picture, the attendant, and the amount
// and volume, each with a grey bar while unknown. A tile without a pump number is an empty,
// untappable placeholder.
class PumpTile : public QWidget {
    Q_OBJECT
public:
    explicit PumpTile(QWidget* parent = nullptr);

    // Shows the pump. Returns whether anything the tile draws changed; an unchanged pump costs
    // no repaint.
    bool setPump(const Pump& pump);
    const Pump& pump() const { return pump_; }
    bool isPlaceholder() const { return !pump_.fp.has_value(); }

    // The window's relative units, in pixels, that size the plate and the picture.
    void setUnits(double widthUnit, double heightUnit);

    // Every picture a tile may draw: each status picture of a pump and the row icons.
    static QStringList pictures();

    // The texts shown, for tests and accessibility.
    QString nameText() const;
    QString amountText() const;
    QString volumeText() const;
    bool isNameScrolling() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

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
    // Where everything goes in the current size.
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

    // What paintEvent draws, made once per change of pump or size: a scrolling name repaints
    // the tile many times a second.
    struct Drawing {
        QPixmap status;
        QPixmap operatorIcon;
        QPixmap moneyIcon;
        QPixmap volumeIcon;
        QFont numberFont;
        QFont productFont;
        QString productText;
    };

    enum class TextKind { Name, Amount, Volume };

    static Face faceOf(const Pump& pump);
    void prepareDrawing();
    Geometry computeGeometry() const;
    void relayout();
    void applyTexts();
    // Shows the value in the row's text (made when first needed), or hides the text.
    void showText(AutoSizeText*& text, const std::optional<QString>& value, const QRectF& row,
                  TextKind kind);
    AutoSizeText* makeText(TextKind kind);
    void paintPlate(QPainter& painter) const;
    void paintRowIcons(QPainter& painter) const;
    void paintPlaceholderBars(QPainter& painter) const;

    Pump pump_;
    Face face_;
    Geometry geometry_;
    Drawing drawing_;
    double widthUnit_ = 0;
    double heightUnit_ = 0;
    bool pressed_ = false;
    // Made the first time they have something to show.
    AutoSizeText* name_ = nullptr;
    AutoSizeText* amount_ = nullptr;
    AutoSizeText* volume_ = nullptr;
};
