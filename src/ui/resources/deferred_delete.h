#pragma once

class QScrollArea;
class QWidget;

// Lets go of widgets that have been on screen. Screen readers, Windows UI Automation clients and
// touch keyboards read the accessibility tree from outside, and their questions reach the
// terminal through the event loop at any time; Qt's accessibility bridge may also be in the
// middle of an answer or an event about a widget when the code it called drops that widget. A
// widget deleted there and then leaves the bridge with a dangling object (a crash inside Qt),
// so a shown widget is taken off the screen at once and deleted once control is back in the
// event loop.
class DeferredDelete {
public:
    // Hides the widget now and deletes it after the current event. Null does nothing.
    static void widget(QWidget* widget);
    // Puts `replacement` in the scroll area and lets the widget it showed go as above
    // (QScrollArea::setWidget alone deletes it on the spot).
    static void replaceScrolled(QScrollArea* area, QWidget* replacement);
};
