#pragma once

#include "resources/theme.h"

#include <QAbstractButton>
#include <QPixmap>
#include <functional>

class QTimer;

// A filled button with a white semibold caption that cannot be pressed twice in a row: a press
// with an action greys the button out, runs the action at once and makes the button pressable
// again after the re-enable delay (200 ms); presses in between are ignored. A press without an
// action does nothing. The confirm variant draws a picture behind its caption. Enter on the
// focused button presses it as a tap would; a held key repeats by itself and only its first
// press counts.
class DebouncedButton : public QAbstractButton {
    Q_OBJECT
public:
    static const QString kConfirmPicture;

    explicit DebouncedButton(const QString& caption, std::function<void()> action = {},
                             QWidget* parent = nullptr, int reenableMs = Theme::debounceMs);

    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool hasAction() const { return static_cast<bool>(action_); }
    // True between a press and the end of the re-enable delay.
    bool isCoolingDown() const { return coolingDown_; }
    int reenableDelay() const;

    void setBackground(const QColor& colour);
    QColor background() const { return background_; }
    void setRadius(int radius);
    void setFontSize(int pixels);
    void setCaptionAlignment(Qt::Alignment alignment);
    // A resource path; the picture is drawn across the whole width at the given height, behind
    // the caption. A missing picture draws nothing.
    void setPicture(const QString& path, int height = Theme::confirmPictureHeight);
    bool hasPicture() const { return !picture_.isNull(); }
    // Width 0 or less: as wide as the layout allows; height 0 or less: the standard height.
    void setButtonSize(QSize size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void press();
    void reenable();
    QColor fillColour() const;

    std::function<void()> action_;
    QTimer* timer_;
    QColor background_ = Theme::brand;
    QPixmap picture_;
    int pictureHeight_ = Theme::confirmPictureHeight;
    int radius_ = Theme::cardRadius;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    bool coolingDown_ = false;
};
