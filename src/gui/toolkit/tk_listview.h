// The view of every console list. A row's text is laid out in fixed character columns (the
// layout tests and copying see); when the list has columns, the view shows each column's slice
// of that text as a real column under a header: aligned at any width and scroll position,
// resizable, elided with a tool tip when cut, names in the UI font and figures (times) in a
// fixed-pitch font of the same size. Without columns it is a plain list view.
//
// Columns come from the layout (a "columns" property on the list, see ParseColumns) or from code
// (SetColumns). Layouts name their lists as QListView; the toolkit builds them as tk_ListView.
#pragma once

#include <QListView>
#include <QString>
#include <QStringList>
#include <QVector>

class QHeaderView;
class QStandardItemModel;

struct tk_ListColumn {
    QString title;
    int start = 0; // first character of the column in the row text
    int width = 0; // characters; the last column runs to the end of the text
    Qt::Alignment align = Qt::AlignLeft;
    bool figures = false; // times and numbers: fixed-pitch digits
    // The column's fixed vocabulary (state words, types), when it has one: the column is never
    // narrower than the widest of them.
    QStringList words;
};

// "Title:start:width[:flags]|..." with flags l (left, the default), c (centred), r (right) and
// t (figures). An empty text gives no columns; a malformed one gives none and an error.
QVector<tk_ListColumn> tk_ParseListColumns(const QString& text, QString* error = nullptr);

class tk_ListView : public QListView {
public:
    explicit tk_ListView(QWidget* parent = nullptr);
    ~tk_ListView() override;

    void SetColumns(const QVector<tk_ListColumn>& columns);
    // The fixed vocabulary of a column (see tk_ListColumn::words); false when there is no such column.
    bool SetColumnWords(int column, const QStringList& words);
    const QVector<tk_ListColumn>& Columns() const { return columns_; }
    bool HasColumns() const { return !columns_.isEmpty(); }
    QHeaderView* Header() const { return header_; }

    // The text of one column of a row (trimmed); the whole text without columns.
    QString CellText(const QString& rowText, int column) const;
    // The column under a viewport x position, -1 when none.
    int ColumnAt(int x) const;

    // Fonts of the cells: the UI font for words, a fixed-pitch font of the same size for figures.
    QFont WordFont() const;
    QFont FigureFont() const;
    QFont CellFont(int column) const;
    // The state bitmap of a row: the view's icon size when one is set, else the height of the
    // text. Painted never taller than its row.
    QSize RowIconSize() const;
    // Pixels a cell's text has in its column (the state bitmap taken off the first column's).
    int CellRoom(int column, bool withIcon) const;

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent* e) override;
    // Changed rows repaint together, at most every kRepaintMs, and only when some are on screen:
    // a storm of status changes costs a few repaints a second, not one per change.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    int TextHeight() const; // the taller of the word and figure fonts
    void ApplyColumns();
    void FitHeader();
    void SectionsChanged();

    QVector<tk_ListColumn> columns_;
    QHeaderView* header_ = nullptr;
    QStandardItemModel* headerModel_ = nullptr;
    class Delegate;
    Delegate* delegate_ = nullptr;
    bool applying_ = false;
    bool repaintPending_ = false;

public:
    static constexpr int kRepaintMs = 50;
};
