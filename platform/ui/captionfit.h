#pragma once

class QWidget;

// Fits the captions of a window into the room its design gives them, as the printed documents fit
// their texts (ReportFonts): a text that does not fit is first condensed horizontally (down to
// 70 %), then, in a caption whose box has room for more than one line, broken into lines, then set
// smaller (down to half its size). Captions are labels, push buttons, check boxes and option
// buttons (a grid's headings fit by widening their columns, FittedTableView). A caption's room is its box; a
// label sized to its text (no design width) has the room up to the next control on its right, or to its
// container's edge.
//
// Call at the design size, before the window's geometry is captured for proportional scaling
// (ProportionalResizer does).
namespace CaptionFit {

// Every caption of window and its containers, on every page.
void fitAll(QWidget *window);

} // namespace CaptionFit
