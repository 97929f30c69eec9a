// What a window tells assistive technology and the keyboard, derived from its layout so that no
// window has to say it itself. A window calls both whenever it is shown (tk_Window does).
//
// tk_NameControls: every control without an accessible name gets the text of the label that
// stands for it: a label whose buddy it is, the label of its form row, the label to its left in
// its grid row or box, else the label right above it (the title of a list or text field); the
// mnemonic ampersands and a closing colon are left out. A button or tool button without words
// gets its tool tip or its action's text. Controls that already have a name (from the layout's
// "accessibleName", or given by code) keep it.
//
// tk_OrderTabs: the Tab key visits the window's controls in reading order: the layouts' order
// (boxes in their direction, grids row by row, forms label then field), a tab widget's tabs before
// its pages, widgets outside a layout by position, top to bottom and left to right.
#pragma once

#include <QList>
#include <QString>

class QWidget;

void tk_NameControls(QWidget* root);
void tk_OrderTabs(QWidget* root);

// The window's widgets in reading order (the order tk_OrderTabs gives the ones that take focus).
QList<QWidget*> tk_ReadingOrder(QWidget* root);
// The name tk_NameControls would give a control (empty when nothing stands for it).
QString tk_LabelFor(const QWidget* control);
