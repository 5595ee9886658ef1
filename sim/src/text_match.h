#pragma once

#include <QString>

// How the station's searches compare texts: without letter case or accents, so "nunez" finds
// "Núñez" and "CAÑAS" finds "Cañas".
namespace text_match {

// The text case-folded, with every accent and other combining mark removed.
QString fold(const QString& text);
// Whether text contains part, compared as folded texts. An empty part is in every text.
bool contains(const QString& text, const QString& part);

} // namespace text_match
