#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QTimer;

// One line of text that takes the largest font size between a maximum and a minimum that lets
// it fit its width. Text that does not fit even at the minimum is either cut with an ellipsis
// or scrolled sideways as a marquee. The marquee's timer runs only while the text overflows and
// the widget is visible, so a screen full of short names costs no timers.
class AutoSizeText : public QWidget {
    Q_OBJECT
public:
    enum class Overflow { Ellipsis, Marquee };

    AutoSizeText(int maxPixelSize, int minPixelSize, Overflow overflow, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setColour(const QColor& colour);
    void setWeight(QFont::Weight weight);

    // The font size the text is drawn at, for the current width.
    int fittedPixelSize() const { return fittedSize_; }
    // Whether the text is wider than the widget even at the minimum size.
    bool overflows() const { return overflows_; }
    bool isScrolling() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fit();
    void updateMarquee();
    void advanceMarquee();
    QFont fontAt(int pixelSize) const;

    QString text_;
    QString elided_; // what the ellipsis mode draws at the current width
    QColor colour_;
    QFont::Weight weight_ = QFont::Normal;
    int maxSize_;
    int minSize_;
    Overflow overflow_;
    int fittedSize_;
    bool overflows_ = false;
    double textWidth_ = 0;
    double offset_ = 0;
    int pauseTicks_ = 0;
    QTimer* marquee_;
};
