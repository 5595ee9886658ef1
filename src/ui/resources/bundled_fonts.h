#pragma once

#include <QString>

// The terminal draws every text in the font it carries in its resources, so it looks the same
// on Windows, Linux and Wine whatever fonts the machine has.
class BundledFonts {
public:
    static QString family();
    // Registers the regular and bold faces and makes them the application's font. Returns
    // false (and the platform's default font stays) when a face cannot be read.
    static bool install();
};
