#pragma once
// Text measured in millimetres, independent of any screen: the layout breaks lines with these
// figures once, and every output draws the lines it was given.

#include "platform/report/report.h"

#include <QFont>
#include <QStringList>

namespace rpt {

// The Qt font of a report font at a point size (the size drawn on a device).
QFont qtFont(const Font &font, double pointSize);

double textWidth(const Font &font, const QString &text);
double lineHeight(const Font &font);

// Breaks at the text's own line ends (empty lines kept) and, with wordWrap, between words so that
// each line fits the width; a word longer than the width stays whole.
QStringList breakLines(const Font &font, const QString &text, double width, bool wordWrap);

} // namespace rpt
