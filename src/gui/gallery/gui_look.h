// The look rules every console window keeps, checked over a shown window's widget tree (the
// gallery runs them over each window it opens; tests/gui/gallery fails on what they find):
//
//   font     a list, tree or table shows its rows in the application's font, and the title right
//            above it in the application's family and size (bold allowed); the lists named in
//            GUI_LookFixedPitchLists() keep a fixed-pitch font on purpose
//   icon     a bitmap painted in a list's row is never taller than the row
//   header   a list whose rows hold several columns shows them under a visible header
//   words    a column is at least as wide as the longest word of its fixed vocabulary (its
//            declared words, and every cell of a word or two shown in a column other than the
//            free-text last one)
//   mnemonic no two menu titles, buttons, tabs or labelled fields of one window, and no two items
//            of one menu, share a mnemonic
//   size     a window fits a 1024x768 screen
//
// Each problem is one line: "<rule>: <object>: <what>".
#pragma once

#include <QStringList>

class QWidget;

QStringList GUI_LookProblems(QWidget* window);

// Lists that show fixed-pitch text on purpose (by object name).
const QStringList& GUI_LookFixedPitchLists();
