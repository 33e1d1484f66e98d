#pragma once

class QLabel;

// Makes a one-line label show its whole text in whatever face the system gives for its
// font, keeping its left edge, top and height: it grows as wide as its text, up to room
// pixels, and a text wider than that is drawn in the same face narrowed (or, where the
// face cannot be narrowed, smaller) until it fits.
void FitLabelToText(QLabel& label, int room);
