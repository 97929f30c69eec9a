// The accessibility rules every console window keeps, checked through Qt's accessibility interface
// over a shown window (the gallery runs them over each window it opens; tests/gui/gallery fails on
// what they find):
//
//   name   every shown, enabled interactive control (buttons, check and radio boxes, line and text
//          edits, combo and spin boxes, lists and tables, sliders, the tabs of a tab bar) answers
//          assistive technology with a non-empty name
//   state  a list row that shows a bitmap also gives its state as text (a non-empty accessible
//          description)
//   tab    the focus chain through the window's shown, enabled controls that take the Tab key never
//          jumps back in reading order: from one control to the next, the next may not lie entirely
//          above the previous one unless it also lies entirely to its right (the top of the next
//          column), and may not lie entirely to its left on the same line (their heights overlapping)
//   keys   every command of a tool bar has a shortcut or is also in one of the window's menus (a
//          tool bar's buttons take no focus)
//
// Each problem is one line: "<rule>: <window>: <class> <object name>: <what>".
#pragma once

#include <QStringList>

class QWidget;

QStringList GUI_AccessProblems(QWidget* window);
