// The console's help: the installed HTML pages (<help root>/*.html) shown in a viewer window of
// the console's own (no browser needed), with back, forward, contents and a search over every
// page. A topic is a page name ("index", "rg_console") or the name of a window's layout
// (BID_...): each window's section in the pages carries its layout name as an anchor, so F1 in
// any window opens the section about that window.
#pragma once

#include <QList>
#include <QStringList>
#include <QString>
#include <QUrl>

class QTextBrowser;
class QWidget;

void tk_HelpSetRoot(const QString& directory);
QString tk_HelpRoot();

// The page (and anchor) a topic opens: <root>/<topic>.html, else the page holding an anchor of
// that name, else <root>/index.html. Empty when no help is installed.
QUrl tk_HelpResolve(const QString& topic);

// Opens the viewer at the topic (raising it when open). False when no help is installed.
bool tk_HelpShow(const QString& topic);

struct tk_HelpHit {
    QString page;  // file name within the root
    QString title; // the page's <title>
    int score = 0; // occurrences of the words on the page
};
// Pages that contain every word of the query (case-insensitive), most occurrences first.
QList<tk_HelpHit> tk_HelpSearch(const QString& query);

// Every page of the root with its title, links and anchors, for checks of the help itself.
struct tk_HelpPage {
    QString file;
    QString title;
    QStringList links;   // href values as written
    QStringList anchors; // id and name values
};
QList<tk_HelpPage> tk_HelpPages();

// The open viewer, or null (for tests).
QWidget* tk_HelpViewerWindow();
QTextBrowser* tk_HelpViewerBrowser();
