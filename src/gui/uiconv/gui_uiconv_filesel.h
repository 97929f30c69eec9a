// The file chooser of rule and script import and export: asks for a file, checks it, asks before
// writing over an existing file, and tells its parent window the chosen name.
#pragma once

#include <QString>

class tk_Window;

class UIConv_FileSelectionParent_c {
public:
    virtual ~UIConv_FileSelectionParent_c() = default;
    // type is the box's type as given; filename the checked file.
    virtual void NotifyParentOfUserAction(int type, const QString& filename) = 0;
};

class UIConv_FileSelectionBox_c {
public:
    enum Mode { ForReading, ForWriting };

    UIConv_FileSelectionBox_c(tk_Window* parentWindow, UIConv_FileSelectionParent_c* parent, int type,
                              Mode mode, const QString& title, const QString& directory = {},
                              const QString& filter = {});

    // Asks until a name passes the checks (errors are shown in a box titled "File Selection
    // Error"; "No" to the overwrite question asks again) or the user cancels. On success the
    // parent is notified and true returned.
    bool Run();
    // The checks of one name, without asking for it; false with the message shown.
    bool CheckName(const QString& filename);

private:
    tk_Window* window_;
    UIConv_FileSelectionParent_c* parent_;
    int type_;
    Mode mode_;
    QString title_, directory_, filter_;
};
